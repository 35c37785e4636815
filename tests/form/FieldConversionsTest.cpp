/*
 * Pins down the conversions between a QSO form's texts and its values: call area, number, and date
 * with time. Tables of inputs and expected results drive the checks, either as a parameterized
 * suite or as a loop inside one test. Text goes to a value and back through paired functions, so
 * several tests feed the output of one into the other. The clock tests pass in a fixed time and
 * look at texts changed in place, which keeps results independent of when they run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "form/FieldConversions.h"

// How a failed comparison shows the two texts (found beside the type, in the global namespace).
static void PrintTo(const CDateTimeTexts& texts, std::ostream* os) {
    *os << '"' << texts.date << "\" \"" << texts.time << '"';
}

namespace {

// GoogleTest accepts ASCII letters, digits and underscores in these names and needs them unique
// within a suite, so a row's name must keep to that.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

// ---- Call area -----------------------------------------------------------------------------

struct CallAreaCase {
    const char* name;
    const char* call;
    const char* suffix;
    // Expected digit, or -1 when no area can be told. Zero is a real area ("JH0" gives 0), so it
    // can't stand for "none".
    int area;
};

// Without this, GoogleTest would print the raw bytes of the struct, which are mostly pointers and
// say nothing about the row.
void PrintTo(const CallAreaCase& c, std::ostream* os) { *os << c.name; }

class CallArea : public testing::TestWithParam<CallAreaCase> {};

TEST_P(CallArea, OfCallAndSuffix) {
    const CallAreaCase& c = GetParam();
    EXPECT_EQ(GetCallArea(c.call, c.suffix), c.area);
}

// A digit at the start of the suffix decides before the call is looked at, so "W1AW" with "0"
// gives 0. Otherwise the third character counts: for JA, JD to JS and 7J it is the area itself,
// while 7K to 7N with 1 to 4 all give area 1, so "7M3ABC" is 1 and not 3. Letter case is ignored,
// but full-width letters don't match.
INSTANTIATE_TEST_SUITE_P(
    Calls, CallArea,
    testing::Values(
        CallAreaCase{"JaPrefix", "JA1ABC", "", 1},
        CallAreaCase{"LowerCaseJaPrefix", "ja3xyz", "", 3},
        CallAreaCase{"JbIsNoPrefix", "JB1ABC", "", -1},
        CallAreaCase{"JcIsNoPrefix", "JC1ABC", "", -1},
        CallAreaCase{"JdIsFirstOfRange", "JD1ABC", "", 1},
        CallAreaCase{"JsIsLastOfRange", "JS6ABC", "", 6},
        CallAreaCase{"JtIsPastTheRange", "JT1ABC", "", -1},
        CallAreaCase{"JaWithoutDigit", "JAXABC", "", -1},
        CallAreaCase{"ThreeBytesAreEnough", "JH0", "", 0}, CallAreaCase{"SevenJ", "7J3AAA", "", 3},
        CallAreaCase{"LowerCaseSevenJ", "7j3aaa", "", 3},
        CallAreaCase{"SevenJWithoutDigit", "7JAAAA", "", -1},
        CallAreaCase{"SevenK", "7K2ABC", "", 1}, CallAreaCase{"SevenL", "7L1ABC", "", 1},
        CallAreaCase{"SevenM", "7M3ABC", "", 1}, CallAreaCase{"SevenN", "7N4ZZZ", "", 1},
        CallAreaCase{"SevenKFive", "7K5ABC", "", -1}, CallAreaCase{"SevenKZero", "7K0ABC", "", -1},
        CallAreaCase{"SevenOIsPastTheRange", "7O1ABC", "", -1},
        CallAreaCase{"SevenAIsNoPrefix", "7A1ABC", "", -1}, CallAreaCase{"TwoBytes", "JA", "", -1},
        CallAreaCase{"EmptyCall", "", "", -1}, CallAreaCase{"ForeignCall", "W1AW", "", -1},
        CallAreaCase{"FullWidthLetters", "ＪＡ１ＡＢＣ", "", -1},
        CallAreaCase{"DigitSuffixWins", "JA1ABC", "6", 6},
        CallAreaCase{"DigitSuffixOnAnyCall", "W1AW", "0", 0},
        CallAreaCase{"DigitSuffixOnShortCall", "JA", "2", 2},
        CallAreaCase{"FirstCharacterOfSuffixCounts", "JA1ABC", "6/P", 6},
        CallAreaCase{"LetterSuffixLeavesTheCall", "JA1ABC", "P", 1},
        CallAreaCase{"LetterThenDigitSuffix", "JA1ABC", "M6", 1}),
    CaseName<CallAreaCase>);

// ---- No. -----------------------------------------------------------------------------------

TEST(QsoNumber, TextToNumber) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // Leading blanks and a sign are accepted, and reading stops at the first character that
    // doesn't fit, so "1 2" gives 1. Text without a number gives 0. Values out of range stick to
    // the nearest limit: "2147483648" must give kMax, not wrap round to kMin.
    const struct {
        const char* text;
        std::int32_t no;
    } cases[] = {
        {"", 0},
        {"12", 12},
        {"  42", 42},
        {"12abc", 12},
        {"abc", 0},
        {"-3", -3},
        {"+7", 7},
        {"-", 0},
        {"1 2", 1},
        {"2147483647", kMax},
        {"2147483648", kMax},
        {"-2147483648", kMin},
        {"-2147483649", kMin},
        {"99999999999999999999999", kMax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseQsoNumber(c.text), c.no);
    }
}

TEST(QsoNumber, NumberToText) {
    // Zero stands for "no number" and shows as an empty text, which parses back to 0.
    EXPECT_EQ(FormatQsoNumber(0), "");
    EXPECT_EQ(FormatQsoNumber(12), "12");
    EXPECT_EQ(FormatQsoNumber(-3), "-3");
    EXPECT_EQ(ParseQsoNumber(FormatQsoNumber(2147483647)), 2147483647);
}

// ---- Date and time -------------------------------------------------------------------------

TEST(QsoDate, NoDateShowsEmptyTexts) {
    const CDateTimeTexts empty;
    EXPECT_EQ(FormatQsoDate(COrvDateTime()), empty);  // exactly zero, though valid
    EXPECT_EQ(FormatQsoDate(COrvDateTime::Invalid()), empty);
    EXPECT_EQ(FormatQsoDate(COrvDateTime::Null()), empty);
    // The stored number is not zero here, so the status alone has to make the texts empty.
    EXPECT_EQ(FormatQsoDate(COrvDateTime(45000.5, COrvDateTime::invalid)), empty);
}

TEST(QsoDate, ShowsDateAndMinutesOnly) {
    EXPECT_EQ(FormatQsoDate(COrvDateTime(2023, 4, 5, 6, 7, 8)),
              (CDateTimeTexts{"2023-04-05", "06:07"}));
    // Seconds are cut, not rounded into the minute.
    EXPECT_EQ(FormatQsoDate(COrvDateTime(2023, 12, 31, 23, 59, 59)),
              (CDateTimeTexts{"2023-12-31", "23:59"}));
    // Midnight of the epoch's next day is not zero.
    EXPECT_EQ(FormatQsoDate(COrvDateTime(1899, 12, 31)), (CDateTimeTexts{"1899-12-31", "00:00"}));
}

TEST(QsoDate, TextsToDate) {
    EXPECT_EQ(DateFromTexts("2023-04-05", "06:07"), COrvDateTime(2023, 4, 5, 6, 7));
    EXPECT_EQ(DateFromTexts(CDateTimeTexts{"2000-02-29", "23:59"}),
              COrvDateTime(2000, 2, 29, 23, 59));
    // One bad part is enough to make the whole result invalid, even beside a good one. Values past
    // the end are refused, not carried over: "2023-02-30" doesn't become 2 March, nor "24:00" the
    // next midnight.
    const struct {
        const char* date;
        const char* time;
    } invalid[] = {
        {"", ""},
        {"abc", ""},
        {"2023-02-30", "10:00"},
        {"2023-13-01", "10:00"},
        {"2023-04-05", "24:00"},
        {"2023-04-05", "12:60"},
        {"2023-04-05", "x"},
    };
    for (const auto& c : invalid) {
        SCOPED_TRACE(std::string(c.date) + " " + c.time);
        EXPECT_FALSE(DateFromTexts(c.date, c.time).IsValid());
    }
}

TEST(QsoDate, RoundTripThroughTheTexts) {
    // None of these has seconds, because the texts stop at the minute and a value with seconds
    // couldn't come back equal.
    const COrvDateTime values[] = {
        COrvDateTime(2023, 4, 5, 6, 7),  COrvDateTime(1999, 12, 31, 23, 59),
        COrvDateTime(2000, 1, 1, 0, 0),  COrvDateTime(2024, 2, 29, 12, 30),
        COrvDateTime(1950, 6, 15, 9, 1), COrvDateTime(9999, 12, 31, 23, 59),
    };
    for (const COrvDateTime& value : values) {
        // An invalid value would format as empty texts, so the round trip would prove nothing
        // about it.
        ASSERT_TRUE(value.IsValid());
        const CDateTimeTexts texts = FormatQsoDate(value);
        SCOPED_TRACE(texts.date + " " + texts.time);
        const COrvDateTime back = DateFromTexts(texts);
        EXPECT_EQ(back, value);
        EXPECT_EQ(FormatQsoDate(back), texts);
    }
}

TEST(QsoDate, InvalidDateMessage) {
    EXPECT_STREQ(kInvalidDateMessage,
                 "日付/時刻が不正です｡\n\n受け入れられる書式\n\n日付: YYYY-MM-DD\n時刻: HH:MM\n");
}

// ---- Filling from the clock ----------------------------------------------------------------

class ClockFill : public testing::Test {
protected:
    // The five seconds are there on purpose: they must not show up in the filled texts.
    const COrvDateTime m_now{2024, 1, 2, 3, 4, 5};
};

// Date and time are judged separately, and just by being empty. A single blank or "abc" counts as
// present and stays, and the return value tells whether anything was filled.
TEST_F(ClockFill, EnterInCallFillsOnlyEmptyTexts) {
    const struct {
        const char* name;
        CDateTimeTexts before;
        CDateTimeTexts after;
        bool changed;
    } cases[] = {
        {"BothEmpty", {"", ""}, {"2024-01-02", "03:04"}, true},
        {"DatePresentFillsOnlyTime", {"2023-12-31", ""}, {"2023-12-31", "03:04"}, true},
        {"TimePresentFillsOnlyDate", {"", "22:10"}, {"2024-01-02", "22:10"}, true},
        {"BothPresentStay", {"2023-12-31", "22:10"}, {"2023-12-31", "22:10"}, false},
        {"InvalidTextsStay", {"abc", " "}, {"abc", " "}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDateTimeTexts texts = c.before;
        EXPECT_EQ(FillEmptyDateTime(texts, m_now), c.changed);
        EXPECT_EQ(texts, c.after);
    }
}

TEST_F(ClockFill, DownReplacesBoth) {
    const CDateTimeTexts befores[] = {{"2023-12-31", "22:10"}, {"", "22:10"}, {"", ""}, {"x", "y"}};
    for (const CDateTimeTexts& before : befores) {
        CDateTimeTexts texts = before;
        OverwriteDateTime(texts, m_now);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ(texts, (CDateTimeTexts{"2024-01-02", "03:04"})) << testing::PrintToString(before);
    }
}

TEST_F(ClockFill, FilledTextsParseAsTheClockToTheMinute) {
    CDateTimeTexts texts;
    ASSERT_TRUE(FillEmptyDateTime(texts, m_now));
    // 03:04:05 on the clock comes back as 03:04:00.
    EXPECT_EQ(DateFromTexts(texts), COrvDateTime(2024, 1, 2, 3, 4));
}

}  // namespace
