#pragma once

#include <optional>
#include <string_view>
#include <vector>

// The entry form's painted background (its settings are the document's, section "Bgcolor"):
// the rectangles PaintBackground fills and their colours, the colours of the form's controls
// over it, and the background dialog's values. Everything a window needs to paint it, without
// the window, so that the bands can be checked pixel for pixel.

enum BackgroundType : int {
    backgroundNone = 0,
    backgroundSolid = 1,
    backgroundTopToBottom = 2,
    backgroundLeftToRight = 3,
    backgroundBitmap = 4,  // not offered by the dialog; painted as nothing
};

// A colour as its three components, each 0 to 255 when it comes from a stored colour.
struct CRgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const CRgb&, const CRgb&) = default;
};

// A stored colour, red + 256 × green + 65536 × blue, as its components: each one byte of it.
CRgb ColorComponents(int color);
// The stored colour of three components, each taken modulo 256 (300 gives 44, -1 gives 255, as
// the byte of a Windows RGB value).
int ColorOfComponents(const CRgb& rgb);

inline constexpr int kBackgroundBands = 64;

// One filled rectangle: x from left to right and y from top to bottom, the right and bottom
// edges exclusive; empty when left == right or top == bottom.
struct CBackgroundFill {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    CRgb color;
    bool IsEmpty() const { return left >= right || top >= bottom; }
    friend bool operator==(const CBackgroundFill&, const CBackgroundFill&) = default;
};

// Whether the window's standard background erase runs: type 0 only. Every other type counts the
// erase as done, also a type outside 1 to 3, which paints nothing.
bool IsStandardBackground(int type);

// What PaintBackground fills in a client area of width × height pixels, in order: nothing for
// type 0 and for types outside 1 to 3; the whole area in the start colour for type 1; the 64
// bands for types 2 (top to bottom) and 3 (left to right), band k from trunc(k × size / 64) to
// trunc((k + 1) × size / 64) in start + trunc(k × (end − start) / 64) of each component, empty
// bands included.
std::vector<CBackgroundFill> BackgroundFills(int type, int startColor, int endColor, int width,
                                             int height);

// How a control of the form is coloured when it asks.
enum class FormControlColors {
    standard,         // the toolkit's own colours
    blackOnWhite,     // black text on white, enabled or not
    lockedRow,        // dark text on light grey: a stored row's field that takes no typing
    darkBlueOnPaint,  // dark blue text, no background of its own: the painted one shows through
};
// For control 1000 to 1027 of the form, or any other number (0) for a label: No. keeps the
// standard colours, the 17 ring fields are black on white whatever the type, or dark on light
// grey while a stored row locks them, labels and check boxes are dark blue over any type but 0.
FormControlColors FormControlColorsOf(int control, int backgroundType, bool locked = false);
inline constexpr CRgb kFormLabelColor{0, 0, 127};
// The contrast of two colours as the readability guidelines take it (WCAG 2): 1 for the same
// colour to 21 for black on white.
double ContrastRatio(const CRgb& a, const CRgb& b);
// Whether text of one colour reads on the other: a ratio of 4.5 at least.
bool TextReads(const CRgb& text, const CRgb& ground);
// A locked field's text and background: apart from the white of a field that takes typing, and
// as readable (a contrast ratio of about 12.8:1).
inline constexpr CRgb kLockedFieldText{0x20, 0x20, 0x20};
inline constexpr CRgb kLockedFieldBase{0xE4, 0xE4, 0xE4};

// Whether the background dialog draws its labels and radio buttons in black over its preview,
// without a background of their own: for any type but 0.
bool DialogStaticsOverPaint(int type);

// The background dialog's six component boxes: each must hold an integer (white space around it
// allowed, a sign allowed, no thousands separators), as a dialog's data exchange reads an int;
// nullopt for any other text, or one beyond the range of an int.
std::optional<int> ParseDialogInt(std::string_view text);
// The message the data exchange refuses such a text with.
inline constexpr const char* kNotAnIntegerMessage = "整数を入力してください。";
