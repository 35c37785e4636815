#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "form/Background.h"
#include "form/FormRules.h"

namespace {

constexpr int kBlack = 0;
constexpr int kWhite = 16777215;

CRgb Gray(int level) { return {level, level, level}; }

// ---- Colours -------------------------------------------------------------------------------

TEST(BackgroundColors, AStoredColourIsThreeBytes) {
    EXPECT_EQ(ColorComponents(16750899), (CRgb{51, 153, 255}));  // the default start colour
    EXPECT_EQ(ColorComponents(kWhite), Gray(255));
    // A value set outside the program: each component is still one byte of it.
    EXPECT_EQ(ColorComponents(-1), Gray(255));
    EXPECT_EQ(ColorComponents(0x01020304), (CRgb{4, 3, 2}));
}

TEST(BackgroundColors, ComponentsAreTakenModulo256) {
    EXPECT_EQ(ColorOfComponents({51, 153, 255}), 16750899);
    EXPECT_EQ(ColorOfComponents({300, 0, 0}), 44);
    EXPECT_EQ(ColorOfComponents({0, 300, 0}), 44 * 256);
    EXPECT_EQ(ColorOfComponents({0, 0, 300}), 44 * 65536);
    EXPECT_EQ(ColorOfComponents({256, 512, -1}), 255 * 65536);
    EXPECT_EQ(ColorOfComponents({-256, -255, 0}), 256);
}

TEST(BackgroundColors, TheDialogsBoxesHoldIntegers) {
    EXPECT_EQ(ParseDialogInt("0"), 0);
    EXPECT_EQ(ParseDialogInt("300"), 300);
    EXPECT_EQ(ParseDialogInt("  12 "), 12);
    EXPECT_EQ(ParseDialogInt("-5"), -5);
    EXPECT_EQ(ParseDialogInt("+7"), 7);
    EXPECT_EQ(ParseDialogInt("2147483647"), 2147483647);
    for (const char* text : {"", "  ", "abc", "12a", "1 2", "1,000", "+-1", "2147483648", "0x10"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseDialogInt(text));
    }
}

// ---- Bands ---------------------------------------------------------------------------------

// The colour of each pixel row (type 2) or column (type 3), from the fills in their order.
std::vector<CRgb> Strip(int type, int start, int end, int width, int height) {
    const int size = type == backgroundTopToBottom ? height : width;
    std::vector<CRgb> strip(static_cast<std::size_t>(size), CRgb{-1, -1, -1});
    for (const CBackgroundFill& fill : BackgroundFills(type, start, end, width, height)) {
        const int from = type == backgroundTopToBottom ? fill.top : fill.left;
        const int to = type == backgroundTopToBottom ? fill.bottom : fill.right;
        for (int i = from; i < to; ++i) strip[static_cast<std::size_t>(i)] = fill.color;
    }
    return strip;
}

TEST(BackgroundColors, ContrastIsTheReadabilityRatio) {
    struct Case {
        CRgb text, ground;
        double ratio;
        bool reads;
    };
    for (const Case& c : {
             Case{{0, 0, 0}, {255, 255, 255}, 21.0, true},
             Case{{255, 255, 255}, {0, 0, 0}, 21.0, true},
             Case{{0x77, 0x77, 0x77}, {0x77, 0x77, 0x77}, 1.0, false},
             Case{kLockedFieldText, kLockedFieldBase, 12.81, true},
             // The form's labels on a light face, and on the face of a dark desktop theme.
             Case{kFormLabelColor, {0xEF, 0xEF, 0xEF}, 13.98, true},
             Case{kFormLabelColor, {0x3C, 0x3C, 0x3C}, 1.46, false},
             Case{{0x76, 0x76, 0x76}, {255, 255, 255}, 4.54, true},
             Case{{0x77, 0x77, 0x77}, {255, 255, 255}, 4.48, false},
         }) {
        EXPECT_NEAR(ContrastRatio(c.text, c.ground), c.ratio, 0.01);
        EXPECT_EQ(TextReads(c.text, c.ground), c.reads);
    }
}

TEST(BackgroundBands, TheWorkedExampleTopToBottom) {
    const std::vector<CBackgroundFill> fills =
        BackgroundFills(backgroundTopToBottom, kBlack, kWhite, 300, 640);
    ASSERT_EQ(fills.size(), 64u);
    EXPECT_EQ(fills[0], (CBackgroundFill{0, 0, 300, 10, Gray(0)}));
    EXPECT_EQ(fills[1], (CBackgroundFill{0, 10, 300, 20, Gray(3)}));
    EXPECT_EQ(fills[63], (CBackgroundFill{0, 630, 300, 640, Gray(251)}));
    // Every row is painted, band k rows 10k to 10k + 9 in 255k/64.
    const std::vector<CRgb> rows = Strip(backgroundTopToBottom, kBlack, kWhite, 300, 640);
    for (int y = 0; y < 640; ++y) EXPECT_EQ(rows[y], Gray(y / 10 * 255 / 64)) << y;

    const std::vector<CBackgroundFill> back =
        BackgroundFills(backgroundTopToBottom, kWhite, kBlack, 300, 640);
    EXPECT_EQ(back[0].color, Gray(255));
    EXPECT_EQ(back[1].color, Gray(252));  // 255 + trunc(-255 / 64) = 255 - 3
    EXPECT_EQ(back[63].color, Gray(4));   // 255 + trunc(-16065 / 64) = 255 - 251
}

TEST(BackgroundBands, ComponentsGoTheirOwnWays) {
    // From (51, 153, 255) to (255, 0, 100): red up, green and blue down, each truncated toward
    // zero.
    const int end = ColorOfComponents({255, 0, 100});
    const std::vector<CBackgroundFill> fills =
        BackgroundFills(backgroundLeftToRight, 16750899, end, 640, 20);
    EXPECT_EQ(fills[1].color, (CRgb{51 + 3, 153 - 2, 255 - 2}));
    EXPECT_EQ(fills[63].color, (CRgb{51 + 200, 153 - 150, 255 - 152}));
    EXPECT_EQ(fills[63], (CBackgroundFill{630, 0, 640, 20, fills[63].color}));
}

TEST(BackgroundBands, AHundredPixelFormHasBandsOfOneOrTwoRows) {
    const std::vector<CBackgroundFill> fills =
        BackgroundFills(backgroundTopToBottom, kBlack, kWhite, 50, 100);
    ASSERT_EQ(fills.size(), 64u);
    int oneRow = 0;
    int twoRows = 0;
    for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(fills[k].top, 100 * k / 64) << k;
        EXPECT_EQ(fills[k].bottom, 100 * (k + 1) / 64) << k;
        const int rows = fills[k].bottom - fills[k].top;
        EXPECT_TRUE(rows == 1 || rows == 2) << k;
        (rows == 1 ? oneRow : twoRows) += 1;
    }
    EXPECT_EQ(oneRow, 28);
    EXPECT_EQ(twoRows, 36);
    EXPECT_EQ(fills[0].top, 0);
    EXPECT_EQ(fills[63].bottom, 100);
}

TEST(BackgroundBands, AThirtyPixelFormLeavesThirtyFourBandsEmpty) {
    const std::vector<CBackgroundFill> fills =
        BackgroundFills(backgroundLeftToRight, kBlack, kWhite, 30, 80);
    ASSERT_EQ(fills.size(), 64u);
    int empty = 0;
    for (const CBackgroundFill& fill : fills) empty += fill.IsEmpty() ? 1 : 0;
    EXPECT_EQ(empty, 34);
    // Each column belongs to exactly one band: the last band that starts at it.
    const std::vector<CRgb> columns = Strip(backgroundLeftToRight, kBlack, kWhite, 30, 80);
    for (int x = 0; x < 30; ++x) {
        int band = 63;
        while (30 * band / 64 > x) --band;
        EXPECT_EQ(columns[x], Gray(band * 255 / 64)) << x;
    }
}

TEST(BackgroundBands, EqualColoursGiveAUniformArea) {
    for (const int type : {backgroundTopToBottom, backgroundLeftToRight}) {
        std::set<int> colors;
        for (const CBackgroundFill& fill : BackgroundFills(type, 16750899, 16750899, 97, 53))
            colors.insert(ColorOfComponents(fill.color));
        EXPECT_EQ(colors, std::set<int>{16750899}) << type;
    }
}

TEST(BackgroundBands, SolidNoneAndUnknownTypes) {
    EXPECT_EQ(BackgroundFills(backgroundSolid, 16750899, kWhite, 40, 30),
              (std::vector<CBackgroundFill>{{0, 0, 40, 30, CRgb{51, 153, 255}}}));
    EXPECT_TRUE(BackgroundFills(backgroundNone, 16750899, kWhite, 40, 30).empty());
    EXPECT_TRUE(BackgroundFills(backgroundBitmap, 16750899, kWhite, 40, 30).empty());
    EXPECT_TRUE(BackgroundFills(-1, 16750899, kWhite, 40, 30).empty());
    EXPECT_TRUE(IsStandardBackground(backgroundNone));
    for (const int type : {1, 2, 3, 4, 99, -1}) EXPECT_FALSE(IsStandardBackground(type)) << type;
    // A window of no size paints empty bands only.
    for (const CBackgroundFill& fill : BackgroundFills(backgroundTopToBottom, 0, kWhite, 0, 0))
        EXPECT_TRUE(fill.IsEmpty());
}

// ---- Control colours -----------------------------------------------------------------------

TEST(BackgroundControlColors, FieldsLabelsAndNo) {
    for (const int type : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(FormControlColorsOf(ctlNo, type), FormControlColors::standard);
        for (int control = ctlCall; control <= ctlRcv; ++control) {
            EXPECT_EQ(FormControlColorsOf(control, type), FormControlColors::blackOnWhite);
            EXPECT_EQ(FormControlColorsOf(control, type, true), FormControlColors::lockedRow);
        }
        EXPECT_EQ(FormControlColorsOf(ctlNo, type, true), FormControlColors::standard);
        EXPECT_EQ(FormControlColorsOf(0, type, true), FormControlColorsOf(0, type));
        const FormControlColors other =
            type == 0 ? FormControlColors::standard : FormControlColors::darkBlueOnPaint;
        EXPECT_EQ(FormControlColorsOf(0, type), other);  // a label
        EXPECT_EQ(FormControlColorsOf(ctlSearch1, type), other);
        EXPECT_EQ(FormControlColorsOf(ctlSearch5, type), other);
        EXPECT_EQ(DialogStaticsOverPaint(type), type != 0);
    }
    EXPECT_EQ(kFormLabelColor, (CRgb{0, 0, 127}));
}

}  // namespace
