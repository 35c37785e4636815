/*
 * Decodes single records and text entries held in memory, without files. CRecordBytes sets the raw
 * fields, View wraps them in a CThlRecord, and the getters are compared with the expected text or
 * date. CThlTexts is built from the bytes of one entry: three length bytes, then the three texts
 * back to back. Tables of named cases cover the frequency and the date, where a single bit changes
 * how a field is read, as well as reports, blanks and cut entries.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "import/ThlRecord.h"
#include "support/ThlFiles.h"
#include "util/OrvDateTime.h"

namespace {

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

using namespace std::string_literals;
using thl_test::CRecordBytes;

CThlRecord View(const CRecordBytes& r) { return CThlRecord(r.bytes); }

// Bit 7 of the fourth byte selects the encoding. When set, the first three bytes are a number, low
// byte first, the lowest three bits of the fourth give the position of the point, and K starts at
// bit 3: 0xA3 means point at 3 and K 4. When clear, the four bytes are characters, padded with
// blanks to seven.
struct FreqCase {
    const char* name;
    std::array<unsigned char, 4> bytes;
    const char* text;
};

class ThlFreq : public ::testing::TestWithParam<FreqCase> {};

TEST_P(ThlFreq, DecodesBothEncodingsIntoSevenCharacters) {
    CRecordBytes r;
    r.Freq(GetParam().bytes);
    const std::string freq = View(r).GetFreq();
    EXPECT_EQ(freq, GetParam().text);
    EXPECT_EQ(freq.size(), 7u);
    // As a C string too: nothing was written over the terminator.
    EXPECT_STREQ(freq.c_str(), GetParam().text);
}

// The point replaces the digit at its position: 0x156A6C is 1403500, which becomes 14.3500 with
// the point at 2, and then its trailing zeros turn into blanks. With K 0 the scan runs from
// position 6 no further than 4, so 4300000 without a point keeps 4300; with K 4 it ends at 5. A
// digit other than 0 stops it earlier.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThlFreq,
    ::testing::Values(
        // 1403500, point at 2, zeros dropped from the end up to the first other digit
        FreqCase{"FourteenMegahertz", {0x6C, 0x6A, 0x15, 0x82}, "14.35  "},
        // 70050: the scan passes the blanks and stops after position 4
        FreqCase{"SevenMegahertz", {0xA2, 0x11, 0x01, 0x81}, "7.05   "},
        // 4300000, K 4: positions 6 and 5 become blanks
        FreqCase{"FourThirtyKeepsOneDecimal", {0xE0, 0x9C, 0x41, 0xA3}, "430.0  "},
        // 4300000, K 5: only position 6
        FreqCase{"KFiveBlanksTheLastPlace", {0xE0, 0x9C, 0x41, 0xAB}, "430.00 "},
        // 4300000, K 6: every digit stays
        FreqCase{"KSixKeepsEveryDigit", {0xE0, 0x9C, 0x41, 0xB3}, "430.000"},
        // 1091250, K 0: the scan stops at the 5 in position 5
        FreqCase{"ScanStopsAtTheFirstOtherDigit", {0xB2, 0xA6, 0x10, 0x81}, "1.9125 "},
        // 16777215 has eight digits: the first seven remain
        FreqCase{"EightDigitsCutToSeven", {0xFF, 0xFF, 0xFF, 0xB1}, "1.77721"},
        // 4300000, point at 7: past the seven places, so no point
        FreqCase{"PointPastTheSevenPlacesIsLeftOut", {0xE0, 0x9C, 0x41, 0x87}, "4300   "},
        FreqCase{"OldEncodingAsCharacters", {'4', '3', '0', ' '}, "430    "},
        FreqCase{"OldEncodingNulBytesAreBlanks", {'7', 0, 0, 0}, "7      "}),
    CaseName<FreqCase>);

// The character stored after the number shows up only if it is neither NUL nor a space: 59
// followed by '9' gives 599, 59 followed by a space gives 59.
struct ReportCase {
    const char* name;
    unsigned char value;
    unsigned char extra;
    const char* text;
};

class ThlReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ThlReport, WritesTheNumberAndTheCharacterAfterIt) {
    const ReportCase& c = GetParam();
    CRecordBytes r;
    // The other report is set to 1, so a getter that reads its neighbour's bytes shows at once.
    // The second half repeats the check with the two offsets exchanged.
    r.Report(50, c.value, c.extra).Report(52, 1, ' ');
    EXPECT_EQ(View(r).GetHis(), c.text);
    EXPECT_EQ(View(r).GetMy(), "1");
    r.Report(52, c.value, c.extra).Report(50, 1, ' ');
    EXPECT_EQ(View(r).GetMy(), c.text);
    EXPECT_EQ(View(r).GetHis(), "1");
}

INSTANTIATE_TEST_SUITE_P(Cases, ThlReport,
                         ::testing::Values(ReportCase{"OneDigitAndSpace", 5, ' ', "5"},
                                           ReportCase{"FiftyNineAndSpace", 59, ' ', "59"},
                                           ReportCase{"FiftyNineAndNine", 59, '9', "599"},
                                           ReportCase{"NulIsNotAppended", 59, 0, "59"},
                                           ReportCase{"LargestByte", 255, 'A', "255A"},
                                           ReportCase{"Zero", 0, ' ', "0"}),
                         CaseName<ReportCase>);

// Bit 7 of the year byte chooses the century: 0x81 is 2000 + 1, while 99 is 1900 + 99. Bit 7 of
// the minute byte is a flag as well and does not count towards the minute, so 0x9E is minute 30 in
// UTC.
struct DateCase {
    const char* name;
    std::array<unsigned char, 5> bytes;  // year, month, day, hour, minute byte
    int year, month, day, hour, minute;  // month 0: invalid
};

class ThlDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(ThlDate, GivesTheDateAndTimeInJapan) {
    const DateCase& c = GetParam();
    CRecordBytes r;
    r.Date(c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3], c.bytes[4]);
    const COrvDateTime date = View(r).GetDateTime();
    if (c.month == 0) {
        EXPECT_EQ(date.GetStatus(), COrvDateTime::invalid);
    } else {
        EXPECT_EQ(date, COrvDateTime(c.year, c.month, c.day, c.hour, c.minute, 0));
    }
}

// UTC cases add nine hours and carry into day, month and year: 23:59 on 31 December 1999 becomes
// 08:59 on 1 January 2000. The parts must be checked before that shift, because 0x80 | 60 has to
// fail as minute 60 and not roll over into the next hour.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThlDate,
    ::testing::Values(
        DateCase{"YearWithBitSevenIn2000s", {0x81, 5, 3, 10, 20}, 2001, 5, 3, 10, 20},
        DateCase{"YearWithoutBitSevenIn1900s", {99, 12, 31, 23, 59}, 1999, 12, 31, 23, 59},
        DateCase{"YearByteZero", {0, 1, 1, 0, 0}, 1900, 1, 1, 0, 0},
        DateCase{"LeapDay", {0x80, 2, 29, 6, 0}, 2000, 2, 29, 6, 0},
        // bit 7 of the minute byte: the time is UTC, nine hours behind Japan
        DateCase{"UtcMinuteByte", {0x81, 5, 3, 10, 0x9E}, 2001, 5, 3, 19, 30},
        DateCase{"UtcIntoTheNextDay", {0x81, 5, 3, 15, 0x80}, 2001, 5, 4, 0, 0},
        DateCase{"UtcIntoTheNextYear", {99, 12, 31, 23, 0xBB}, 2000, 1, 1, 8, 59},
        DateCase{"UtcOntoALeapDay", {0x8C, 2, 28, 20, 0x80}, 2012, 2, 29, 5, 0},
        DateCase{"UtcPastFebruaryOfAPlainYear", {0x8D, 2, 28, 20, 0x80}, 2013, 3, 1, 5, 0},
        DateCase{"MonthZero", {0x81, 0, 3, 10, 0}, 0, 0, 0, 0, 0},
        DateCase{"MonthThirteen", {0x81, 13, 3, 10, 0}, 0, 0, 0, 0, 0},
        DateCase{"DayZero", {0x81, 5, 0, 10, 0}, 0, 0, 0, 0, 0},
        DateCase{"DayThirtyTwo", {0x81, 5, 32, 10, 0}, 0, 0, 0, 0, 0},
        DateCase{"FebruaryThirtieth", {0x81, 2, 30, 10, 0}, 0, 0, 0, 0, 0},
        DateCase{"HourTwentyFour", {0x81, 5, 3, 24, 0}, 0, 0, 0, 0, 0},
        DateCase{"MinuteSixty", {0x81, 5, 3, 10, 60}, 0, 0, 0, 0, 0},
        DateCase{"UtcMinuteSixty", {0x81, 5, 3, 10, 0x80 | 60}, 0, 0, 0, 0, 0},
        DateCase{"AllBytesHigh", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 0, 0, 0, 0}),
    CaseName<DateCase>);

// Literals that hold a NUL carry the s suffix. From a plain literal the string would end at the
// first NUL, and the bytes after it would not reach the record.
struct TextCase {
    const char* name;
    std::string bytes;  // the seven bytes of the call-sign field
    std::string text;
};

class ThlTextField : public ::testing::TestWithParam<TextCase> {};

TEST_P(ThlTextField, EndsAtNulAndLosesBlanksAtBothEnds) {
    CRecordBytes r;
    r.Call(GetParam().bytes);
    EXPECT_EQ(View(r).GetCall(), GetParam().text);
}

// Trimming takes ASCII blanks only. A byte that forms no CP932 character becomes U+FFFD and the
// text goes on after it, so A, FF, B gives three characters. That literal is split because B is a
// hexadecimal digit and would otherwise be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThlTextField,
    ::testing::Values(TextCase{"TrailingSpace", "JA1ABC ", "JA1ABC"},
                      TextCase{"TrailingNul", "JA1ABC\0"s, "JA1ABC"},
                      TextCase{"TextAfterNulIsNotRead", "JA1\0XYZ"s, "JA1"},
                      TextCase{"LeadingBlanks", " \tJA1AB", "JA1AB"},
                      TextCase{"EveryKindOfBlank", " \t\r\n\v\f ", ""},
                      TextCase{"AllNul", std::string(7, '\0'), ""},
                      // 山 and a full-width space (81 40): the space is a character, not a blank
                      TextCase{"FullWidthSpaceStays", "\x8E\x52\x81\x40   ", "山　"},
                      // 8E 20 is no pair: the lead byte stands alone and the blank goes
                      TextCase{"LeadByteBeforeABlankStandsAlone", "AB\x8E    ", "AB\uFFFD"},
                      TextCase{"HalfWidthKana", "\xB1\xB2\xB3    ", "ｱｲｳ"},
                      TextCase{"NotCp932",
                               "A\xFF"
                               "B    ",
                               "A\uFFFDB"}),
    CaseName<TextCase>);

// The values differ from field to field, so a getter that reads from the wrong place cannot pass
// by chance.
TEST(ThlRecord, DecodesEveryTextFieldFromItsPlace) {
    CRecordBytes r;
    r.Call("7K1XYZ").Portable("2").Code("100101").Locator("PM95UQ").Mode("A3J");
    r.Name("\x8E\x52\x93\x63\x91\xBE\x98\x59").Qsl("J", "*", "R");  // 山田太郎
    const CThlRecord record = View(r);
    EXPECT_EQ(record.GetCall(), "7K1XYZ");
    EXPECT_EQ(record.GetPortable(), "2");
    EXPECT_EQ(record.GetCode(), "100101");
    EXPECT_EQ(record.GetLocator(), "PM95UQ");
    EXPECT_EQ(record.GetMode(), "A3J");
    EXPECT_EQ(record.GetName(), "山田太郎");
    EXPECT_EQ(record.GetQsl(), "J");
    EXPECT_EQ(record.GetSend(), "*");
    EXPECT_EQ(record.GetRcv(), "R");
}

// A byte other than a space counts as deleted, NUL and 0xFF included, so a damaged state byte does
// not pass for a live record. int{state} prints the byte as a number when a case fails.
TEST(ThlRecord, OnlyASpaceInTheStateByteMarksALiveRecord) {
    CRecordBytes r;
    EXPECT_FALSE(View(r.State(' ')).IsDeleted());
    for (const unsigned char state : {'*', '\0', '\xFF', 'D'})
        EXPECT_TRUE(View(r.State(state)).IsDeleted()) << int{state};
}

// The getters can be called on a default-constructed record. The frequency keeps its width of
// seven characters, here blanks, and a text offset of 0 means that there is no entry to look up.
TEST(ThlRecord, NoRecordIsDeletedAndEmpty) {
    const CThlRecord none;
    EXPECT_TRUE(none.IsDeleted());
    EXPECT_EQ(none.GetCall(), "");
    EXPECT_EQ(none.GetFreq(), "       ");
    EXPECT_EQ(none.GetDateTime().GetStatus(), COrvDateTime::invalid);
    EXPECT_EQ(none.GetTextOffset(), 0u);
}

// Copies by length and does not stop at a NUL, which the entries with NULs inside their texts
// need.
std::vector<unsigned char> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Unlike the text fields of a record, these texts are not trimmed: the blank on each side of the
// QTH stays.
TEST(ThlTexts, ConvertsCp932AndKeepsBlanks) {
    // 東京都 in CP932, with a blank each side; ﾃｽﾄ in half-width katakana.
    const auto entry =
        Bytes(thl_test::TextEntry(" \x93\x8C\x8B\x9E\x93\x73 ", "\xC3\xBD\xC4", "R2"));
    const CThlTexts texts(entry);
    EXPECT_EQ(texts.GetQth(), " 東京都 ");
    EXPECT_EQ(texts.GetRem1(), "ﾃｽﾄ");
    EXPECT_EQ(texts.GetRem2(), "R2");
}

// The letters after the three length bytes belong to no text, so they must not show up.
TEST(ThlTexts, ZeroLengthsGiveThreeEmptyTexts) {
    const auto entry = Bytes("\0\0\0ABCDEF"s);
    const CThlTexts texts(entry);
    EXPECT_EQ(texts.GetQth(), "");
    EXPECT_EQ(texts.GetRem1(), "");
    EXPECT_EQ(texts.GetRem2(), "");
}

// The next text starts after the full stored length, not after the NUL. The first has length 5 and
// yields AB, and EF is still found at byte 3 + 5 = 8.
TEST(ThlTexts, NulEndsATextButNotTheOnesAfterIt) {
    const auto entry = Bytes(thl_test::TextEntry("AB\0CD"s, "EF", "G\0"s));
    const CThlTexts texts(entry);
    EXPECT_EQ(texts.GetQth(), "AB");
    EXPECT_EQ(texts.GetRem1(), "EF");
    EXPECT_EQ(texts.GetRem2(), "G");
}

// The whole entry has 3 length bytes + 3 + 4 + 4 = 14 bytes. Keeping 8 leaves 3 + 3 + 2, so the
// QTH is complete, the first remark is RE and the second is empty. With only one length byte
// present, the three texts are empty.
struct CutCase {
    const char* name;
    std::size_t keep;  // bytes of the entry before the end of the file
    const char* qth;
    const char* rem1;
    const char* rem2;
};

class ThlTextsCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(ThlTextsCut, EndOfTheFileCutsTheTexts) {
    const std::string whole = thl_test::TextEntry("QTH", "REM1", "REM2");
    // A copy of exactly the bytes kept, so that a read past them is caught by the sanitizer.
    const std::vector<unsigned char> entry(whole.begin(),
                                           whole.begin() + static_cast<long>(GetParam().keep));
    const CThlTexts texts(entry);
    EXPECT_EQ(texts.GetQth(), GetParam().qth);
    EXPECT_EQ(texts.GetRem1(), GetParam().rem1);
    EXPECT_EQ(texts.GetRem2(), GetParam().rem2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThlTextsCut,
    ::testing::Values(CutCase{"Nothing", 0, "", "", ""}, CutCase{"OneLength", 1, "", "", ""},
                      CutCase{"InsideTheQth", 5, "QT", "", ""},
                      CutCase{"InsideTheFirstRemark", 8, "QTH", "RE", ""},
                      CutCase{"InsideTheSecondRemark", 12, "QTH", "REM1", "RE"},
                      CutCase{"Whole", 14, "QTH", "REM1", "REM2"}),
    CaseName<CutCase>);

// The result equals that of an entry with zero lengths, so a caller need not treat a record
// without texts as a special case.
TEST(ThlTexts, NoEntryGivesThreeEmptyTexts) {
    const CThlTexts texts;
    EXPECT_EQ(texts.GetQth(), "");
    EXPECT_EQ(texts.GetRem1(), "");
    EXPECT_EQ(texts.GetRem2(), "");
}

}  // namespace
