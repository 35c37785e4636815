#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/AdifModes.h"

namespace {

// Texts of one mode, every way a log holds it, and a text of another mode beside them.
struct SameModeCase {
    std::vector<const char*> texts;
    const char* other;
};

class AdifModeKeys : public testing::TestWithParam<SameModeCase> {};

TEST_P(AdifModeKeys, EverySpellingOfAModeIsOneModeAndOthersAreNot) {
    const std::string key = AdifModeKey(GetParam().texts.front());
    ASSERT_FALSE(key.empty());
    for (const char* text : GetParam().texts) EXPECT_EQ(AdifModeKey(text), key) << text;
    EXPECT_NE(AdifModeKey(GetParam().other), key) << GetParam().other;
}

INSTANTIATE_TEST_SUITE_P(
    AdifModes, AdifModeKeys,
    testing::Values(SameModeCase{{"CW", "A1", "A1A", "cw", " a1 "}, "A3J"},
                    SameModeCase{{"SSB", "A3J", "J3E", "USB", "LSB"}, "A3"},
                    SameModeCase{{"FM", "F3", "F3E"}, "FT8"}, SameModeCase{{"AM", "A3"}, "A3J"},
                    SameModeCase{{"RTTY", "F1B"}, "PSK31"}, SameModeCase{{"FT4"}, "FT8"},
                    SameModeCase{{"PSK31", "BPSK31"}, "PSK63"}, SameModeCase{{"XYZ"}, "XY"}));

TEST(AdifModes, AnEmptyModeHasNoKey) {
    EXPECT_EQ(AdifModeKey(""), "");
    EXPECT_EQ(AdifModeKey("  "), "");
}

TEST(AdifModes, OnlyThePlainSpellingsAreSpeltAgain) {
    const struct {
        const char* text;
        const char* adif;
        const char* designator;
    } cases[] = {
        {"CW", "CW", "A1"},    {"A1", "CW", "A1"}, {"SSB", "SSB", "A3J"}, {"A3J", "SSB", "A3J"},
        {"F3", "FM", "F3"},    {"AM", "AM", "A3"}, {"FT8", "FT8", "FT8"}, {"FT4", "FT4", "FT4"},
        {"J3E", "J3E", "J3E"}, {"cw", "cw", "cw"}, {"USB", "USB", "USB"}, {"XYZ", "XYZ", "XYZ"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AdifRespellMode(c.text, ModeSpelling::adif), c.adif) << c.text;
        EXPECT_EQ(AdifRespellMode(c.text, ModeSpelling::designator), c.designator) << c.text;
    }
}

TEST(AdifModes, TheSpellingOfAModeIsKnownOnlyWhereTheTwoDiffer) {
    EXPECT_EQ(AdifModeSpellingOf("CW"), ModeSpelling::adif);
    EXPECT_EQ(AdifModeSpellingOf("USB"), ModeSpelling::adif);
    EXPECT_EQ(AdifModeSpellingOf("A3J"), ModeSpelling::designator);
    EXPECT_EQ(AdifModeSpellingOf("J3E"), ModeSpelling::designator);
    EXPECT_EQ(AdifModeSpellingOf("F1B"), ModeSpelling::designator);
    EXPECT_EQ(AdifModeSpellingOf("FT8"), std::nullopt);
    EXPECT_EQ(AdifModeSpellingOf("RTTY"), std::nullopt);
    EXPECT_EQ(AdifModeSpellingOf("XYZ"), std::nullopt);
}

CModeSpellingCount Count(std::vector<std::pair<const char*, long>> modes) {
    CModeSpellingCount count;
    for (const auto& [mode, rows] : modes) count.Add(mode, rows);
    return count;
}

TEST(AdifModes, ThePresetIsTheSpellingOfMostRowsThenOfTheHistoryThenTheDesignators) {
    const CModeSpellingCount designators = Count({{"A3J", 1}, {"F3", 1}, {"A1", 1}});
    const CModeSpellingCount names = Count({{"SSB", 1}, {"CW", 1}});
    const struct {
        const char* name;
        CModeSpellingCount rows;
        CModeSpellingCount history;
        ModeSpelling preset;
    } cases[] = {
        {"most rows in ADIF names", Count({{"CW", 13542}, {"A1", 682}, {"FT8", 50000}}),
         designators, ModeSpelling::adif},
        {"most rows in designators", Count({{"A3J", 3}, {"SSB", 2}}), names,
         ModeSpelling::designator},
        {"an empty log, the new log's history", {}, designators, ModeSpelling::designator},
        {"an empty log, a history of names", {}, names, ModeSpelling::adif},
        {"FT8 alone, the history", Count({{"FT8", 100}, {"JT65", 3}}), names, ModeSpelling::adif},
        {"even, the history", Count({{"CW", 2}, {"A1", 2}}), names, ModeSpelling::adif},
        {"nothing to go by", {}, {}, ModeSpelling::designator},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdifPresetSpelling(c.rows, c.history), c.preset) << c.name;
}

}  // namespace
