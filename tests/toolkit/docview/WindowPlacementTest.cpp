/*
 * Checks the arithmetic that carries a window's rectangle from one session to the next. A stored
 * rectangle is in device pixels; restoring fits it to the screens now present and gives it in
 * device and logical pixels, and storing turns the logical one back, so the two must undo each
 * other. The settler tests cover the step after that, in which the outer rectangle becomes a
 * client area once the frame's widths are known. The last tests take the same numbers through an
 * ini file, where defaults come from the work area.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "toolkit/docview/WindowPlacement.h"
#include "util/OrvProfile.h"

// googletest finds this overload through the argument's type, which is why it stands outside the
// unnamed namespace below. Failed comparisons then show readable numbers.
void PrintTo(const CScreenRect& rect, std::ostream* out) {
    *out << "(" << rect.left << ", " << rect.top << ", " << rect.width << " x " << rect.height
         << ")";
}

namespace {

// With no work area given, the whole screen counts as usable.
CScreenInfo Screen(CScreenRect geometry, double scale = 1.0) { return {geometry, geometry, scale}; }

CScreenInfo Screen(CScreenRect geometry, CScreenRect workArea, double scale) {
    return {geometry, workArea, scale};
}

// The desktop of the reports: 1600 x 1000 device pixels.
const std::vector<CScreenInfo> kOneScreen{Screen({0, 0, 1600, 1000})};
// A panel takes the top 30 pixels, so the work area starts at 30 and is 1000 - 30 = 970 high.
const std::vector<CScreenInfo> kTopPanel{Screen({0, 0, 1600, 1000}, {0, 30, 1600, 970}, 1.0)};
// The second screen begins at x = 1600, where the first ends, and reaches down to 1024 instead of
// 1000.
const std::vector<CScreenInfo> kTwoScreens{Screen({0, 0, 1600, 1000}),
                                           Screen({1600, 0, 1280, 1024})};
// The same 1600 x 1000 at twice the scale: 800 x 500 logical pixels.
const std::vector<CScreenInfo> kScaledTwice{Screen({0, 0, 800, 500}, 2.0)};
// A screen at scale 1 and, right of it, one at scale 2 (1600 x 1000 device pixels).
const std::vector<CScreenInfo> kMixedScales{Screen({0, 0, 1600, 1000}),
                                            Screen({1600, 0, 800, 500}, 2.0)};

struct RestoreCase {
    std::string name;
    std::vector<CScreenInfo> screens;
    // In device pixels, as an earlier session left it; it need not fit the screens listed above.
    CScreenRect stored;
    CScreenRect device;   // where it comes back, device pixels
    CScreenRect logical;  // and in the windowing system's pixels
    // Index into screens, counted from 0.
    int screen;
};

class WindowPlacementRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(WindowPlacementRestore, ComesBackOnAScreenWithTitleAndStatusBar) {
    const RestoreCase& c = GetParam();
    const CRestoredPlacement placed = RestoreWindowPlacement(c.stored, c.screens);
    EXPECT_EQ(placed.device, c.device);
    EXPECT_EQ(placed.logical, c.logical);
    EXPECT_EQ(placed.screen, c.screen);
}

// Expected values follow from two steps: the size is cut to the work area, then the position is
// moved just far enough to fit. A window at top 700 and 600 high would end at 1300, so it rises to
// 1000 - 600 = 400. At left 1500 and 800 wide it goes to 1600 - 800 = 800. A small window such as
// 500 x 600 is not enlarged.
std::vector<RestoreCase> RestoreCases() {
    // The screen is chosen by the larger share: a window from 1300 to 2300 has 300 pixels on the
    // first screen and 700 on the second, so it moves to 1600. With no overlap the nearest screen
    // takes it. On a scaled screen only the distance from its own corner is divided: 1700 on the
    // screen at 1600 with scale 2 becomes 1600 + 100 / 2 = 1650.
    return {
        {"FittingStaysWhereItWas",
         kOneScreen,
         {40, 30, 800, 600},
         {40, 30, 800, 600},
         {40, 30, 800, 600},
         0},
        {"TheWholeWorkAreaStaysTheWholeWorkArea",
         kOneScreen,
         {0, 0, 1600, 1000},
         {0, 0, 1600, 1000},
         {0, 0, 1600, 1000},
         0},
        {"LargerThanTheWorkAreaShrinksToIt",
         kOneScreen,
         {0, 0, 1604, 1050},
         {0, 0, 1600, 1000},
         {0, 0, 1600, 1000},
         0},
        {"TitleBarAboveTheScreenComesDown",
         kOneScreen,
         {-1, -20, 800, 600},
         {0, 0, 800, 600},
         {0, 0, 800, 600},
         0},
        {"StatusBarBelowTheScreenComesUp",
         kOneScreen,
         {100, 700, 800, 600},
         {100, 400, 800, 600},
         {100, 400, 800, 600},
         0},
        {"OffToTheRightComesBack",
         kOneScreen,
         {1500, 10, 800, 600},
         {800, 10, 800, 600},
         {800, 10, 800, 600},
         0},
        {"AbovePanelMovesBelowIt",
         kTopPanel,
         {0, 0, 1600, 1000},
         {0, 30, 1600, 970},
         {0, 30, 1600, 970},
         0},
        {"SmallerThanUsableIsKeptAsItIs",
         kOneScreen,
         {0, 0, 500, 600},
         {0, 0, 500, 600},
         {0, 0, 500, 600},
         0},
        {"OnTheSecondScreenStaysThere",
         kTwoScreens,
         {1700, 100, 1000, 800},
         {1700, 100, 1000, 800},
         {1700, 100, 1000, 800},
         1},
        {"MostlyOnTheSecondScreenMovesOntoIt",
         kTwoScreens,
         {1300, 100, 1000, 800},
         {1600, 100, 1000, 800},
         {1600, 100, 1000, 800},
         1},
        {"SecondScreenGoneMovesToTheNearest",
         kOneScreen,
         {1700, 100, 1000, 800},
         {600, 100, 1000, 800},
         {600, 100, 1000, 800},
         0},
        {"FarBelowEveryScreenComesToTheNearest",
         kTwoScreens,
         {2000, 5000, 400, 500},
         {2000, 524, 400, 500},
         {2000, 524, 400, 500},
         1},
        {"DevicePixelsAtScaleTwo",
         kScaledTwice,
         {100, 50, 1000, 800},
         {100, 50, 1000, 800},
         {50, 25, 500, 400},
         0},
        {"SavedAtScaleOneOpensAtScaleTwoAsTheSameScreen",
         kScaledTwice,
         {0, 0, 1600, 1000},
         {0, 0, 1600, 1000},
         {0, 0, 800, 500},
         0},
        {"ScaleTwoScreenBesideAScaleOneScreen",
         kMixedScales,
         {1700, 100, 1200, 800},
         {1700, 100, 1200, 800},
         {1650, 50, 600, 400},
         1},
    };
}

// The name becomes part of the test's name, so googletest needs it unique within the table and
// made of letters, digits or underscores, without spaces.
std::string RestoreName(const ::testing::TestParamInfo<RestoreCase>& info) {
    return info.param.name;
}

// ValuesIn copies the cases, so the temporary vector need not outlive this statement.
INSTANTIATE_TEST_SUITE_P(Placements, WindowPlacementRestore, ::testing::ValuesIn(RestoreCases()),
                         RestoreName);

TEST(WindowPlacement, StoresDevicePixelsOfTheScreenItIsOn) {
    EXPECT_EQ(StoredWindowPlacement({10, 20, 800, 500}, kOneScreen),
              (CScreenRect{10, 20, 800, 500}));
    // The screen's corner is at 0, so position and size simply double.
    EXPECT_EQ(StoredWindowPlacement({10, 20, 800, 500}, kScaledTwice),
              (CScreenRect{20, 40, 1600, 1000}));
    // Only the offset from the screen's left edge is scaled: 1600 + (1650 - 1600) x 2 = 1700.
    // Doubling the whole coordinate would give 3300.
    EXPECT_EQ(StoredWindowPlacement({1650, 50, 600, 400}, kMixedScales),
              (CScreenRect{1700, 100, 1200, 800}));
    // Mostly on the first screen: its scale, though a part lies on the second.
    EXPECT_EQ(StoredWindowPlacement({1000, 0, 700, 400}, kMixedScales),
              (CScreenRect{1000, 0, 700, 400}));
}

TEST(WindowPlacement, WhatIsStoredComesBackUnchanged) {
    // Each rectangle already fits its screen, and those at scale 2 have even offsets and sizes, so
    // halving and doubling lose nothing and exact equality can be asked.
    struct Case {
        const std::vector<CScreenInfo>* screens;
        CScreenRect stored;
    } cases[] = {{&kOneScreen, {0, 0, 1600, 1000}},       {&kOneScreen, {70, 50, 700, 520}},
                 {&kScaledTwice, {0, 0, 1600, 1000}},     {&kScaledTwice, {40, 20, 1200, 900}},
                 {&kMixedScales, {1700, 100, 1200, 800}}, {&kTwoScreens, {1650, 10, 1200, 1000}}};
    for (const Case& c : cases) {
        const CRestoredPlacement placed = RestoreWindowPlacement(c.stored, *c.screens);
        EXPECT_EQ(placed.device, c.stored);
        // Three sessions in a row: the window never grows or wanders.
        CScreenRect session = c.stored;
        // Each round feeds the logical result back into storing, so an error of a single pixel
        // would add up instead of passing unnoticed.
        for (int i = 0; i < 3; ++i)
            session = StoredWindowPlacement(RestoreWindowPlacement(session, *c.screens).logical,
                                            *c.screens);
        EXPECT_EQ(session, c.stored);
    }
}

TEST(WindowPlacement, ClientAreaIsTheOuterRectangleLessTheFrame) {
    // Frame widths are given as left, top, right, bottom: 1600 - 1 - 1 = 1598 wide and 1000 - 20 -
    // 5 = 975 high.
    EXPECT_EQ(ClientRectOf({0, 0, 1600, 1000}, {1, 20, 1, 5}), (CScreenRect{1, 20, 1598, 975}));
    EXPECT_EQ(ClientRectOf({40, 30, 800, 600}, {}), (CScreenRect{40, 30, 800, 600}));
    // The frame is larger than the window: 10 - 8 - 8 would be -6, and the size stops at 1
    // instead.
    EXPECT_EQ(ClientRectOf({0, 0, 10, 10}, {8, 8, 8, 8}), (CScreenRect{8, 8, 1, 1}));
}

TEST(PlacementSettler, AFrameThatComesLateSizesTheClientAreaOnce) {
    CPlacementSettler settler({0, 0, 1600, 1000});
    // Until a frame is known, the client area is the whole outer rectangle.
    EXPECT_EQ(settler.FirstClientRect(), (CScreenRect{0, 0, 1600, 1000}));
    // Shown, not yet framed: the window keeps what it has.
    EXPECT_EQ(settler.FrameSeen({}), std::nullopt);
    // An empty frame may be reported repeatedly without ending the wait.
    EXPECT_EQ(settler.FrameSeen({}), std::nullopt);
    EXPECT_TRUE(settler.Settling());
    // Framed: the client area inside the same outer rectangle.
    EXPECT_EQ(settler.FrameSeen({1, 20, 1, 5}), (CScreenRect{1, 20, 1598, 975}));
    // The first frame with widths gives its rectangle once and ends the settling.
    EXPECT_FALSE(settler.Settling());
    // Afterwards the operator moves and resizes; a new frame (a theme change) changes nothing.
    EXPECT_EQ(settler.FrameSeen({1, 20, 1, 5}), std::nullopt);
    EXPECT_EQ(settler.FrameSeen({4, 24, 4, 4}), std::nullopt);
}

TEST(PlacementSettler, AFrameThereAtOnceIsTakenAtOnce) {
    CPlacementSettler settler({40, 30, 700, 520});
    // Settling needs no empty report beforehand: 700 - 2 - 2 = 696 and 520 - 2 - 2 = 516, moved in
    // by 2 from 40, 30.
    EXPECT_EQ(settler.FrameSeen({2, 2, 2, 2}), (CScreenRect{42, 32, 696, 516}));
    EXPECT_FALSE(settler.Settling());
}

TEST(PlacementSettler, WithoutAFrameTheWaitEnds) {
    CPlacementSettler settler({0, 0, 800, 600});
    EXPECT_EQ(settler.FrameSeen({}), std::nullopt);
    // Ends the wait without yielding a rectangle, for a window that never gets a frame.
    settler.Stop();
    EXPECT_FALSE(settler.Settling());
    // A frame after the wait: the window is the operator's by then.
    EXPECT_EQ(settler.FrameSeen({1, 20, 1, 5}), std::nullopt);
}

// Both limits are themselves allowed, and falling short in one direction is enough: 500 x 600 is
// too small by its width alone.
TEST(WindowPlacement, SmallestUsableSizeIs576By450) {
    struct Case {
        int width, height;
        bool tooSmall;
    } cases[] = {{576, 450, false},
                 {575, 450, true},
                 {576, 449, true},
                 {500, 600, true},
                 {1600, 1000, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsTooSmallForUse({0, 0, c.width, c.height}), c.tooSmall)
            << c.width << " x " << c.height;
}

TEST(WindowPlacement, FreshInstallationIsTheWorkAreaAtTheCorner) {
    CTempDir dir;
    // Nothing has written this file, so all four values are defaults. The size is the work area in
    // device pixels, 800 x 500 at scale 2 giving 1600 x 1000.
    const COrvProfile profile(dir.File("Korvane.ini"));
    EXPECT_EQ(ReadWindowPlacement(profile, kTopPanel), (CScreenRect{0, 0, 1600, 970}));
    EXPECT_EQ(ReadWindowPlacement(profile, kScaledTwice), (CScreenRect{0, 0, 1600, 1000}));
    // At the corner: the move onto the work area is the restore's.
    EXPECT_EQ(RestoreWindowPlacement(ReadWindowPlacement(profile, kTopPanel), kTopPanel).device,
              (CScreenRect{0, 30, 1600, 970}));
}

TEST(WindowPlacement, WritesTheFourKeysAndReadsThemBack) {
    CTempDir dir;
    {
        // The inner scope destroys this profile before the file is opened again, so the checks
        // below read through a new object.
        COrvProfile profile(dir.File("Korvane.ini"));
        // An entry of another section, which writing the placement must leave alone.
        profile.WriteString("Recent File List", "File1", "JA1ABC.krv");
        WriteWindowPlacement(profile, {-8, 12, 1000, 700});
    }
    const COrvProfile profile(dir.File("Korvane.ini"));
    // Reading returns -8 as stored; pulling the window onto the screen is left to restoring.
    EXPECT_EQ(ReadWindowPlacement(profile, kOneScreen), (CScreenRect{-8, 12, 1000, 700}));
    EXPECT_EQ(profile.GetString("Recent File List", "File1", ""), "JA1ABC.krv");
    // The raw text pins the section and key names, which a round trip alone would not notice
    // changing.
    const std::string text = dir.ReadBytes("Korvane.ini");
    EXPECT_NE(text.find("[Window]"), std::string::npos) << text;
    EXPECT_NE(text.find("Left=-8"), std::string::npos) << text;
    EXPECT_NE(text.find("Height=700"), std::string::npos) << text;
}

TEST(WindowPlacement, MissingKeysTakeTheDefaultsOneByOne) {
    CTempDir dir;
    dir.WriteBytes("Korvane.ini", "[Window]\r\nLeft=30\r\nWidth=900\r\n");
    const COrvProfile profile(dir.File("Korvane.ini"));
    // Left and Width come from the file; Top falls back to 0 and Height to the work area's 970,
    // each independently of the others.
    EXPECT_EQ(ReadWindowPlacement(profile, kTopPanel), (CScreenRect{30, 0, 900, 970}));
}

}  // namespace
