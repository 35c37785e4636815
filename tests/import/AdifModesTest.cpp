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

namespace {

TEST(AdifModes, HamlibsModesAreTheLogsModesInEitherSpelling) {
    const struct {
        const char* hamlib;
        const char* designator;
        const char* adif;
    } cases[] = {
        {"USB", "A3J", "SSB"},    {"LSB", "A3J", "SSB"},    {"ECSSUSB", "A3J", "SSB"},
        {"CW", "A1", "CW"},       {"CWR", "A1", "CW"},      {"FM", "F3", "FM"},
        {"WFM", "F3", "FM"},      {"FMN", "F3", "FM"},      {"AM", "A3", "AM"},
        {"SAM", "A3", "AM"},      {"RTTY", "RTTY", "RTTY"}, {"RTTYR", "RTTY", "RTTY"},
        {"PKTUSB", "FT8", "FT8"}, {"PKTLSB", "FT8", "FT8"}, {"PKTFM", "FT8", "FT8"},
        {"C4FM", "C4FM", "C4FM"}, {"usb", "A3J", "SSB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AdifModeFromRig(c.hamlib, ModeSpelling::designator), c.designator) << c.hamlib;
        EXPECT_EQ(AdifModeFromRig(c.hamlib, ModeSpelling::adif), c.adif) << c.hamlib;
        // Both spellings are one mode of the table: the same key as ADIF's own name of it.
        EXPECT_EQ(AdifModeKey(*AdifModeFromRig(c.hamlib, ModeSpelling::designator)),
                  AdifModeKey(c.adif))
            << c.hamlib;
    }
}

TEST(AdifModes, ARadiosDataModeKeepsTheDataModeTheLogHolds) {
    const struct {
        const char* current;
        const char* written;
    } cases[] = {
        {"FT4", "FT4"},
        {"PSK31", "PSK31"},
        {"RTTY", "RTTY"},
        {"JS8", "JS8"},
        {"ft8", "FT8"},
        // Not a data mode: the data mode most run over a data sideband.
        {"", "FT8"},
        {"A3J", "FT8"},
        {"CW", "FT8"},
        {"C4FM", "FT8"},
        {"XYZ", "FT8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdifModeFromRig("PKTUSB", ModeSpelling::designator, c.current), c.written)
            << c.current;
    // Any other mode of the radio is its own whatever the field holds.
    EXPECT_EQ(AdifModeFromRig("USB", ModeSpelling::designator, "FT8"), "A3J");
}

TEST(AdifModes, AHamlibModeTheLogHasNoTextForLeavesTheFieldAlone) {
    for (const char* mode : {"", "NONE", "FAX", "SPEC", "DSB", "PSK31x"})
        EXPECT_FALSE(AdifModeFromRig(mode, ModeSpelling::designator, "A1").has_value()) << mode;
}

}  // namespace
