#include "toolkit/docview/WindowPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "util/OrvProfile.h"

namespace {

constexpr const char* kWindowSection = "Window";

int Scaled(int length, double factor) { return static_cast<int>(std::lround(length * factor)); }

// A rectangle of a screen taken from logical to device pixels (factor: its scale) or back
// (factor: one over it), keeping the screen's top left corner where it is.
CScreenRect Rescaled(const CScreenRect& rect, const CScreenRect& screen, double factor) {
    return {screen.left + Scaled(rect.left - screen.left, factor),
            screen.top + Scaled(rect.top - screen.top, factor), Scaled(rect.width, factor),
            Scaled(rect.height, factor)};
}

double Scale(const CScreenInfo& screen) { return screen.scale > 0 ? screen.scale : 1.0; }

CScreenRect DeviceRect(const CScreenRect& rect, const CScreenInfo& screen) {
    return Rescaled(rect, screen.geometry, Scale(screen));
}

CScreenRect LogicalRect(const CScreenRect& rect, const CScreenInfo& screen) {
    return Rescaled(rect, screen.geometry, 1.0 / Scale(screen));
}

std::int64_t Overlap(const CScreenRect& a, const CScreenRect& b) {
    const std::int64_t width = std::min(a.Right(), b.Right()) - std::max(a.left, b.left);
    const std::int64_t height = std::min(a.Bottom(), b.Bottom()) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// The square of the gap between two rectangles; 0 when they touch or overlap.
std::int64_t GapSquared(const CScreenRect& a, const CScreenRect& b) {
    const std::int64_t dx = std::max({0, b.left - a.Right(), a.left - b.Right()});
    const std::int64_t dy = std::max({0, b.top - a.Bottom(), a.top - b.Bottom()});
    return dx * dx + dy * dy;
}

// The screen holding most of the rectangle, else the nearest; area(i): screen i's rectangle in
// the rectangle's kind of pixel.
template <typename Area>
int ScreenOf(const CScreenRect& rect, std::size_t count, Area area) {
    int best = 0;
    std::int64_t bestOverlap = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t overlap = Overlap(rect, area(i));
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = static_cast<int>(i);
        }
    }
    if (bestOverlap > 0) return best;
    std::int64_t bestGap = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t gap = GapSquared(rect, area(i));
        if (gap < bestGap) {
            bestGap = gap;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Along one axis: the length no longer than the room, the start inside it.
void FitInto(int& start, int& length, int roomStart, int roomLength) {
    length = std::min(length, roomLength);
    start = std::clamp(start, roomStart, roomStart + roomLength - length);
}

}  // namespace

CScreenRect ReadWindowPlacement(const COrvProfile& profile,
                                const std::vector<CScreenInfo>& screens) {
    CScreenRect area{0, 0, 1024, 768};
    if (!screens.empty()) area = DeviceRect(screens.front().workArea, screens.front());
    return {profile.GetInt(kWindowSection, "Left", 0), profile.GetInt(kWindowSection, "Top", 0),
            profile.GetInt(kWindowSection, "Width", area.width),
            profile.GetInt(kWindowSection, "Height", area.height)};
}

void WriteWindowPlacement(COrvProfile& profile, const CScreenRect& outer) {
    COrvProfileUpdate update(profile);
    profile.WriteInt(kWindowSection, "Left", outer.left);
    profile.WriteInt(kWindowSection, "Top", outer.top);
    profile.WriteInt(kWindowSection, "Width", outer.width);
    profile.WriteInt(kWindowSection, "Height", outer.height);
    update.Commit();
}

CRestoredPlacement RestoreWindowPlacement(const CScreenRect& stored,
                                          const std::vector<CScreenInfo>& screens) {
    if (screens.empty()) return {stored, stored, 0};
    CRestoredPlacement placed;
    placed.screen = ScreenOf(stored, screens.size(), [&](std::size_t i) {
        return DeviceRect(screens[i].geometry, screens[i]);
    });
    const CScreenInfo& screen = screens[static_cast<std::size_t>(placed.screen)];
    const CScreenRect work = DeviceRect(screen.workArea, screen);
    placed.device = stored;
    placed.device.width = std::max(placed.device.width, 1);
    placed.device.height = std::max(placed.device.height, 1);
    FitInto(placed.device.left, placed.device.width, work.left, work.width);
    FitInto(placed.device.top, placed.device.height, work.top, work.height);
    placed.logical = LogicalRect(placed.device, screen);
    return placed;
}

CScreenRect StoredWindowPlacement(const CScreenRect& outerLogical,
                                  const std::vector<CScreenInfo>& screens) {
    if (screens.empty()) return outerLogical;
    const int index =
        ScreenOf(outerLogical, screens.size(), [&](std::size_t i) { return screens[i].geometry; });
    return DeviceRect(outerLogical, screens[static_cast<std::size_t>(index)]);
}

bool IsTooSmallForUse(const CScreenRect& outer) {
    return outer.width < kMinWindowWidth || outer.height < kMinWindowHeight;
}

CScreenRect ClientRectOf(const CScreenRect& outer, const CFrameMargins& frame) {
    return {outer.left + frame.left, outer.top + frame.top,
            std::max(1, outer.width - frame.left - frame.right),
            std::max(1, outer.height - frame.top - frame.bottom)};
}

std::optional<CScreenRect> CPlacementSettler::FrameSeen(const CFrameMargins& frame) {
    if (!m_settling || frame == m_applied) return std::nullopt;
    m_applied = frame;
    if (frame != CFrameMargins{}) m_settling = false;
    return ClientRectOf(m_outer, frame);
}
