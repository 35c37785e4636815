#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// Converts dialog units of a dialog font to pixels, so that a dialog laid out in units keeps its
// shape whatever the face and size the font resolves to: x units are a quarter of the font's
// average character width, y units an eighth of its height.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);

    int X(int units) const;
    int Y(int units) const;
    QSize Size(int cx, int cy) const;
    QRect Rect(int x, int y, int cx, int cy) const;

    // Puts a control of the dialog at a template position given in units.
    void Place(QWidget* control, int x, int y, int cx, int cy) const;

    int BaseWidth() const { return m_baseWidth; }
    int BaseHeight() const { return m_baseHeight; }

private:
    int m_baseWidth;
    int m_baseHeight;
};

// A dialog font by the name and point size its template gives ("MS Pｺﾞｼｯｸ", 9), sized so that
// its dialog units come out as the face gives them on Windows at 96 dots per inch: a TrueType
// face at the pixel height of its point size, FixedSys in its one cell of 8 × 15 pixels whatever
// the size asked for (so the 282 units of the entry form are 564 pixels wide, as there).
QFont DialogFont(const char* family, int pointSize);

// The pixel size at which the face that the family name resolves to here has dialog units
// nearest baseWidth × baseHeight, the width first (it decides whether a form fits).
int PixelSizeForBaseUnits(const QString& family, int baseWidth, int baseHeight);

// Maps the Windows font names that dialogs and settings files carry to an installed Japanese
// face of their pitch (InstalledJapaneseFace): the proportional ones ("ＭＳ Ｐゴシック", "MS
// Pｺﾞｼｯｸ") to IPAPGothic or Noto Sans CJK JP, the fixed-pitch ones ("ＭＳ ゴシック",
// "FixedSys") to IPAGothic or Noto Sans Mono CJK JP; without it fontconfig picks whatever face
// it likes, often one of the wrong pitch or with no Japanese glyphs. Call once after the
// application object exists.
void RegisterFontSubstitutions();

// Lets the faces named stand for all that is installed (a desktop without IPAGothic, say) and
// maps the Windows names again; std::nullopt goes back to what is installed. For tests.
void SetJapaneseFacesInstalled(std::optional<QStringList> faces);

// The installed face for one pitch: IPAGothic, else Noto Sans Mono CJK JP for fixed pitch;
// IPAPGothic, else Noto Sans CJK JP for proportional; else any face with Japanese glyphs of
// that pitch (measured, not as fontconfig calls it), else the known face of the other pitch,
// else any Japanese face; empty when none is installed.
QString InstalledJapaneseFace(bool proportional);

// Which kind of Windows Japanese face a name is, however it is spelt: full- or half-width
// letters and kana, either width of space, any case ("ＭＳ　ゴシック", "ms gothic").
enum class WindowsFaceKind { none, fixedPitch, proportional };
WindowsFaceKind WindowsFaceKindOf(const QString& name);

// Maps that spelling of a Windows face, when it is one, as RegisterFontSubstitutions maps the
// usual ones, so that a font made from the name draws with the installed face of its pitch.
// Every font the program makes from a name of a template or settings file goes through here.
void MapWindowsFace(const QString& name);
