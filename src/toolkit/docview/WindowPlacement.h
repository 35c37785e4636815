#pragma once

#include <optional>
#include <vector>

class COrvProfile;

// A rectangle on the desktop: its top left corner and its size.
struct CScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int Right() const { return left + width; }  // the first column past it
    int Bottom() const { return top + height; }
    bool operator==(const CScreenRect&) const = default;
};

// One screen as the windowing system reports it, in its logical pixels, and how many device
// pixels make one logical pixel there. The screen's top left corner is the same point in both
// kinds of pixel; the rest of the screen scales away from it.
struct CScreenInfo {
    CScreenRect geometry;  // the whole screen
    CScreenRect workArea;  // the screen less its panels and task bars
    double scale = 1.0;
};

// What the window manager's frame adds on each side of a window's client area.
struct CFrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const CFrameMargins&) const = default;
};

// The smallest window the program is meant for; a smaller one asks before it opens.
inline constexpr int kMinWindowWidth = 576;
inline constexpr int kMinWindowHeight = 450;

// The placement "Korvane.ini" keeps in section "Window": "Left", "Top", "Width" and "Height",
// the window's outer rectangle (frame included) in device pixels. Missing keys read as 0, 0
// and the size of the first screen's work area; screens: the first one is the primary screen.
CScreenRect ReadWindowPlacement(const COrvProfile& profile,
                                const std::vector<CScreenInfo>& screens);
// Writes the four keys at once. Throws what the profile throws when the file cannot be written.
void WriteWindowPlacement(COrvProfile& profile, const CScreenRect& outer);

// Where a stored outer rectangle comes back.
struct CRestoredPlacement {
    CScreenRect device;   // the stored rectangle moved, and if need be shrunk, onto its screen
    CScreenRect logical;  // the same in logical pixels, for the windowing system
    int screen = 0;       // the index of that screen
};

// The screen a stored rectangle (device pixels) lies on: the one that holds most of it, else
// the nearest (a screen that is gone leaves its windows to the next one). The rectangle is
// shrunk to that screen's work area where it is larger and moved into it, so that the title bar
// and the status bar are both on the screen.
CRestoredPlacement RestoreWindowPlacement(const CScreenRect& stored,
                                          const std::vector<CScreenInfo>& screens);
// The outer rectangle to store for one in logical pixels: in device pixels of the screen that
// holds most of it.
CScreenRect StoredWindowPlacement(const CScreenRect& outerLogical,
                                  const std::vector<CScreenInfo>& screens);

// Whether a window of that size asks "デスクトップが狭すぎます" before it opens.
bool IsTooSmallForUse(const CScreenRect& outer);

// The client rectangle that a window with that frame needs for that outer rectangle.
CScreenRect ClientRectOf(const CScreenRect& outer, const CFrameMargins& frame);

// Gives a restored window its outer rectangle while the window manager frames it: a window
// manager frames a window some time after it is shown, and until then the frame reads as none.
// The client area is sized again for each new frame seen, until one is there or the wait ends;
// afterwards the window is the operator's to move.
class CPlacementSettler {
public:
    explicit CPlacementSettler(const CScreenRect& outer) : m_outer(outer) {}

    // The client rectangle before the window has a frame.
    CScreenRect FirstClientRect() const { return m_outer; }
    // The window's frame as it reads now: the client rectangle to give the window, or nullopt
    // when it keeps the one it has.
    std::optional<CScreenRect> FrameSeen(const CFrameMargins& frame);
    // The wait is over: no frame came (a window manager without frames, or none at all).
    void Stop() { m_settling = false; }
    bool Settling() const { return m_settling; }

private:
    CScreenRect m_outer;
    CFrameMargins m_applied;
    bool m_settling = true;
};
