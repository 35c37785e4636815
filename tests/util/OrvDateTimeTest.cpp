/*
 * Checks COrvDateTime, a date and time kept as a day count from 1899-12-30 together with a valid,
 * null or invalid status. Tables of named rows feed parameterised suites: calendar parts go in
 * through Make, come back as text through PartsOf, and are compared with day counts or texts
 * written out in the rows. Longer loops walk the minutes of chosen days and the days of chosen
 * years, using a separate small calendar so that the class is not checked against its own
 * arithmetic. The plain tests cover status, range, equality, the local clock and adding hours. The
 * tests share constant tables but no changing state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "util/OrvDateTime.h"

namespace {

// Plain parts with no checking, so a row can also hold values that must be refused, such as month
// 13 or hour -1. Rows fill it by position, so the order of the fields matters.
struct Civil {
    int year, month, day, hour, minute, second;
};

// Two values are compared through this text, so equal text has to mean equal parts. A value
// without parts, whose getters give -1, comes out as "-001--1--1 -1:-1:-1" and cannot match a real
// date.
std::string Describe(const Civil& c) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day,
                  c.hour, c.minute, c.second);
    return text;
}

// The parts as one text, so that a mismatch shows the whole value at once.
std::string PartsOf(const COrvDateTime& value) {
    // Uses the getters and not Format, so a mistake in Format cannot hide a wrong part; tests that
    // care about both check them separately.
    return Describe({value.GetYear(), value.GetMonth(), value.GetDay(), value.GetHour(),
                     value.GetMinute(), value.GetSecond()});
}

// Passes the parts on unchecked: deciding whether they form a date is left to the constructor,
// which the out-of-range test relies on.
COrvDateTime Make(const Civil& c) {
    return COrvDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second);
}

// Names each instantiated case after the name field of its row.
struct CaseName {
    // A template, so one functor serves each row type that has a name field. GoogleTest needs
    // these names to be unique within a suite and made of letters, digits or underscores, which a
    // new row must respect.
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
        return row.param.name;
    }
};

// The test's own calendar, written independently of the class, to walk day by day.
int TestDaysInMonth(int year, int month) {
    // Century years are leap years only when 400 divides them: 2000 has a February 29th, while
    // 1900 and 2100 do not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, since it indexes the table without a check; NextDay keeps it in
    // that range.
    return days[month - 1];
}

// Carries day into month and month into year, so 1899-12-31 becomes 1900-01-01. The time of day is
// left as it is. The starting date must be a real one.
void NextDay(Civil& c) {
    if (++c.day > TestDaysInMonth(c.year, c.month)) {
        c.day = 1;
        if (++c.month > 12) {
            c.month = 1;
            ++c.year;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Known dates, both ways.

struct KnownCase {
    const char* name;
    Civil civil;
    // Expected count with the time as its fraction. Before the epoch the fraction still counts
    // forward into the day, but is written with the minus sign of the day.
    double days;
};

// The rows below zero show the sign rule: 1899-12-29 is day -1, and 06:00 is a quarter of a day,
// which gives -1.25 and not -0.75. The last second of a day is 86399/86400, and 23:59 is
// 1439/1440. Both ends of the valid range, years 100 and 9999, are included.
const KnownCase kKnownCases[] = {
    {"Epoch", {1899, 12, 30, 0, 0, 0}, 0.0},
    {"DayAfterEpoch", {1899, 12, 31, 0, 0, 0}, 1.0},
    {"NewYear1900", {1900, 1, 1, 0, 0, 0}, 2.0},
    {"March1900AfterNoLeapDay", {1900, 3, 1, 0, 0, 0}, 61.0},
    {"NewYear2000", {2000, 1, 1, 0, 0, 0}, 36526.0},
    {"LeapDay2000Noon", {2000, 2, 29, 12, 0, 0}, 36585.5},
    {"EpochNoon", {1899, 12, 30, 12, 0, 0}, 0.5},
    {"DayBeforeEpochMorning", {1899, 12, 29, 6, 0, 0}, -1.25},
    {"DayBeforeEpochEvening", {1899, 12, 29, 18, 0, 0}, -1.75},
    {"NewYear1800Noon", {1800, 1, 1, 12, 0, 0}, -36522.5},
    {"FirstValidDay", {100, 1, 1, 0, 0, 0}, -657434.0},
    {"FirstValidDayNoon", {100, 1, 1, 12, 0, 0}, -657434.5},
    {"LastValidSecond", {9999, 12, 31, 23, 59, 59}, 2958465.0 + 86399.0 / 86400.0},
    {"NewYearsEve2024", {2024, 12, 31, 23, 59, 0}, 45657.0 + 1439.0 / 1440.0},
};

class KnownDateTest : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownDateTest, PartsGiveTheDayCount) {
    const KnownCase& c = GetParam();
    const COrvDateTime value = Make(c.civil);
    EXPECT_EQ(value.GetStatus(), COrvDateTime::valid);
    // Allows a few units in the last place, because the class may reach a fraction such as
    // 86399/86400 by other steps than the row does.
    EXPECT_DOUBLE_EQ(value.GetDays(), c.days);
}

TEST_P(KnownDateTest, DayCountGivesTheParts) {
    const KnownCase& c = GetParam();
    const COrvDateTime value(c.days);
    EXPECT_EQ(value.GetStatus(), COrvDateTime::valid);
    EXPECT_EQ(PartsOf(value), Describe(c.civil));
}

// The row name ends up in the test name, as in
// OrvDateTime/KnownDateTest.PartsGiveTheDayCount/Epoch, so one row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(OrvDateTime, KnownDateTest, ::testing::ValuesIn(kKnownCases), CaseName());

// ---------------------------------------------------------------------------------------------
// Reading back rounds the whole instant to the nearest second.

struct RoundingCase {
    const char* name;
    double days;
    const char* expected;
};

// An offset of 1e-9 days is about 0.09 milliseconds, so 10:30 must survive it on either side.
// 86399.6 seconds round to 86400, a full day, and the carry has to reach the date and even the
// year. At -1.9999999999 the day is -1 and its fraction rounds up to a whole day, which gives day
// 0. At -0.25 the whole part is 0, so it reads as 06:00 on the epoch day.
const RoundingCase kRoundingCases[] = {
    {"JustBelowHalfPastTen", 45296.0 + 37800.0 / 86400.0 - 1e-9, "2024-01-05 10:30:00"},
    {"JustAboveHalfPastTen", 45296.0 + 37800.0 / 86400.0 + 1e-9, "2024-01-05 10:30:00"},
    {"LastHalfSecondCarriesIntoNextDay", 45296.0 + 86399.6 / 86400.0, "2024-01-06 00:00:00"},
    {"LastHalfSecondCarriesIntoNewYear", 45657.0 + 86399.6 / 86400.0, "2025-01-01 00:00:00"},
    {"BeforeEpochJustBeforeSix", -1.25 + 1e-9, "1899-12-29 06:00:00"},
    {"BeforeEpochJustAfterSix", -1.25 - 1e-9, "1899-12-29 06:00:00"},
    {"BeforeEpochCarriesIntoEpoch", -1.9999999999, "1899-12-30 00:00:00"},
    {"BetweenMinusOneAndZeroReadsAsEpochDay", -0.25, "1899-12-30 06:00:00"},
    {"JustBelowEpoch", -1e-9, "1899-12-30 00:00:00"},
};

class RoundingTest : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(RoundingTest, ReadsTheNearestSecond) {
    const RoundingCase& c = GetParam();
    const COrvDateTime value(c.days);
    EXPECT_EQ(PartsOf(value), c.expected);
    // Format has to round just as the getters do; otherwise a value close to midnight could show
    // one date in text and another in its parts.
    EXPECT_EQ(value.Format("%Y-%m-%d %H:%M:%S"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(OrvDateTime, RoundingTest, ::testing::ValuesIn(kRoundingCases),
                         CaseName());

// ---------------------------------------------------------------------------------------------
// Round trips over every minute of a day and every day of a few years.

struct DayCase {
    const char* name;
    // The time fields are placeholders here, as the test overwrites hour and minute on each pass.
    Civil date;
    // Day count at midnight, negative for days before the epoch.
    double wholeDays;
};

const DayCase kMinuteDays[] = {
    {"Ordinary", {2024, 3, 15, 0, 0, 0}, 45366.0},
    {"Epoch", {1899, 12, 30, 0, 0, 0}, 0.0},
    {"DayBeforeEpoch", {1899, 12, 29, 0, 0, 0}, -1.0},
    {"FirstValidDay", {100, 1, 1, 0, 0, 0}, -657434.0},
    {"LastValidDay", {9999, 12, 31, 0, 0, 0}, 2958465.0},
};

class EveryMinuteTest : public ::testing::TestWithParam<DayCase> {};

TEST_P(EveryMinuteTest, RoundTrips) {
    const DayCase& c = GetParam();
    for (int minuteOfDay = 0; minuteOfDay < 24 * 60; ++minuteOfDay) {
        Civil civil = c.date;
        civil.hour = minuteOfDay / 60;
        civil.minute = minuteOfDay % 60;
        // Adds the current minute to any failure message, since the loop runs 1440 times under a
        // single test name.
        SCOPED_TRACE(Describe(civil));

        const COrvDateTime value = Make(civil);
        // Stops the test at the first invalid value, because the checks that follow only make
        // sense for a real date.
        ASSERT_TRUE(value.IsValid());
        // The whole part names the day; the fraction counts forward into it on both sides of
        // the epoch.
        EXPECT_EQ(std::trunc(value.GetDays()), c.wholeDays);
        // The absolute value removes the sign difference: 06:00 on day -1 is -1.25, and |-1.25 +
        // 1| = 0.25 = 360/1440. Near day 2958465 neighbouring doubles lie about 4.7e-10 apart, so
        // the tolerance cannot be made much tighter.
        EXPECT_NEAR(std::fabs(value.GetDays() - c.wholeDays), minuteOfDay / 1440.0, 1e-9);

        // Only the day count is carried over, so this shows that the double alone is enough to
        // recover the minute after rounding.
        const COrvDateTime back(value.GetDays());
        EXPECT_EQ(PartsOf(back), Describe(civil));

        char hm[8];
        std::snprintf(hm, sizeof hm, "%02d:%02d", civil.hour, civil.minute);
        EXPECT_EQ(value.Format("%H:%M"), hm);
        // The text leaves out the seconds, which are zero here, so parsing it must lead back to an
        // equal value.
        EXPECT_EQ(COrvDateTime::Parse(value.Format("%Y-%m-%d %H:%M")), value);
    }
}

INSTANTIATE_TEST_SUITE_P(OrvDateTime, EveryMinuteTest, ::testing::ValuesIn(kMinuteDays),
                         CaseName());

struct YearsCase {
    const char* name;
    int firstYear;
    double firstDays;  // day count of January 1st of firstYear
    int lastYear;
    double daysAfter;  // day count of January 1st after lastYear
};

// The outer counts follow from the year lengths: 1899-01-01 lies 363 days before the epoch, and
// three common years later, on 1902-01-01, the count is -363 + 3 * 365 = 732. Across 1999 to 2001
// the sum is 365 + 366 + 365 = 1096, from 36161 to 37257.
const YearsCase kYearRanges[] = {
    {"AroundEpochAndNoLeap1900", 1899, -363.0, 1901, 732.0},
    {"AroundLeap2000", 1999, 36161.0, 2001, 37257.0},
    {"AroundNoLeap2100", 2099, 72686.0, 2100, 73416.0},
    {"FirstValidYears", 100, -657434.0, 101, -656704.0},
    {"LastValidYears", 9998, 2957736.0, 9999, 2958466.0},
};

class EveryDayTest : public ::testing::TestWithParam<YearsCase> {};

TEST_P(EveryDayTest, RoundTrips) {
    const YearsCase& c = GetParam();
    Civil civil{c.firstYear, 1, 1, 0, 0, 0};
    double expectedDays = c.firstDays;
    // The date and the count must move together, one day at a time. For the last range NextDay
    // steps to year 10000, but the condition ends the loop before that date is built.
    for (; civil.year <= c.lastYear; NextDay(civil), expectedDays += 1.0) {
        SCOPED_TRACE(Describe(civil));
        const COrvDateTime value = Make(civil);
        ASSERT_TRUE(value.IsValid());
        // An exact comparison works because midnight counts are whole numbers, which a double of
        // this size holds without rounding.
        EXPECT_EQ(value.GetDays(), expectedDays);
        EXPECT_EQ(PartsOf(COrvDateTime(expectedDays)), Describe(civil));
        EXPECT_EQ(COrvDateTime::Parse(value.Format("%Y-%m-%d")), value);
        // Noon of the day, which sits on the other side of the whole number before the epoch.
        Civil noon = civil;
        // Noon of 1899-12-29 is -1.5 and noon of 1899-12-30 is 0.5, so reading the day by rounding
        // down would go wrong before the epoch.
        noon.hour = 12;
        EXPECT_EQ(PartsOf(COrvDateTime(Make(noon).GetDays())), Describe(noon));
    }
    // Checks the walk itself: if the test's calendar had one day too many or too few, the count
    // would miss the January 1st after the range.
    EXPECT_EQ(expectedDays, c.daysAfter);
}

INSTANTIATE_TEST_SUITE_P(OrvDateTime, EveryDayTest, ::testing::ValuesIn(kYearRanges), CaseName());

// ---------------------------------------------------------------------------------------------
// Formatting.

struct FormatCase {
    const char* name;
    Civil civil;
    const char* format;
    const char* expected;
};

// The weekday and the day of the year are not among the parts, so Format must work them out:
// February 29th is day 31 + 29 = 60. A doubled percent sign has to give a plain one and leave the
// following Y as text. The year 100 is padded to four digits, the width Parse also asks for.
const FormatCase kFormatCases[] = {
    {"FormDate", {2024, 1, 5, 7, 5, 9}, "%Y-%m-%d", "2024-01-05"},
    {"FormTime", {2024, 1, 5, 7, 5, 9}, "%H:%M", "07:05"},
    {"ShortYearAndTime", {2024, 1, 5, 7, 5, 9}, "%y-%m-%d %H:%M", "24-01-05 07:05"},
    {"FullWithSeconds", {2024, 1, 5, 7, 5, 9}, "%Y-%m-%d %H:%M:%S", "2024-01-05 07:05:09"},
    {"ShortYearOfCenturyStart", {2000, 2, 29, 23, 59, 0}, "%y-%m-%d %H:%M", "00-02-29 23:59"},
    {"BeforeEpoch", {1899, 12, 29, 6, 0, 0}, "%Y-%m-%d %H:%M:%S", "1899-12-29 06:00:00"},
    {"ThreeDigitYearPadded", {100, 1, 1, 0, 0, 0}, "%Y-%m-%d", "0100-01-01"},
    {"LastValidSecond", {9999, 12, 31, 23, 59, 59}, "%Y-%m-%d %H:%M:%S", "9999-12-31 23:59:59"},
    {"WeekdayAndDayOfYear", {2000, 2, 29, 0, 0, 0}, "%a %j", "Tue 060"},
    {"WeekdayBeforeEpoch", {1899, 12, 29, 0, 0, 0}, "%a %j", "Fri 363"},
    {"EscapedPercentIsNotTheYear", {2024, 1, 5, 0, 0, 0}, "%%Y=%Y", "%Y=2024"},
    {"PlainText", {2024, 1, 5, 0, 0, 0}, "QSO", "QSO"},
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, WritesTheText) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(Make(c.civil).Format(c.format), c.expected);
}

INSTANTIATE_TEST_SUITE_P(OrvDateTime, FormatTest, ::testing::ValuesIn(kFormatCases), CaseName());

// Both an empty and a null format must give empty text even though the value is valid, so empty
// text alone does not prove a missing date.
TEST(OrvDateTimeFormat, EmptyOrMissingFormatGivesEmptyText) {
    const COrvDateTime value(2024, 1, 5);
    EXPECT_EQ(value.Format(""), "");
    EXPECT_EQ(value.Format(nullptr), "");
}

TEST(OrvDateTimeFormat, LongResultIsNotCut) {
    std::string format;
    std::string expected;
    // Each round adds 11 characters to the expected text, 2200 in the end, so a result cut to a
    // modest fixed buffer would fail.
    for (int i = 0; i < 200; ++i) {
        format += "%Y-%m-%d ";
        expected += "2024-01-05 ";
    }
    EXPECT_EQ(COrvDateTime(2024, 1, 5).Format(format.c_str()), expected);
}

// ---------------------------------------------------------------------------------------------
// Parsing what the operator types and what imports bring.

struct AcceptCase {
    const char* name;
    const char* text;
    Civil expected;
};

// Together the rows set the accepted form: a four-digit year, one or two digits for the other
// parts, the same separator twice, and blanks or tabs around the text and before the time. The
// seconds or the whole time may be left out and then count as zero.
const AcceptCase kAcceptCases[] = {
    {"FormDateAndTime", "2024-01-05 10:30", {2024, 1, 5, 10, 30, 0}},
    {"OneDigitMonthDayAndOldYear", "1900-1-1 00:00", {1900, 1, 1, 0, 0, 0}},
    {"SlashesWithSeconds", "2024/12/31 23:59:59", {2024, 12, 31, 23, 59, 59}},
    {"DateAloneIsMidnight", "2024-1-5", {2024, 1, 5, 0, 0, 0}},
    {"BlanksAroundAndOneDigitHour", " 2024-01-05 7:05 ", {2024, 1, 5, 7, 5, 0}},
    {"DateWithEmptyTimeFromTheForm", "2024-01-05 ", {2024, 1, 5, 0, 0, 0}},
    {"SeveralBlanksBeforeTime", "2024-01-05   10:30", {2024, 1, 5, 10, 30, 0}},
    {"TabsAsBlanks", "\t2024-01-05\t10:30\t", {2024, 1, 5, 10, 30, 0}},
    {"OneDigitMinuteAndSecond", "2024-01-05 7:5:9", {2024, 1, 5, 7, 5, 9}},
    {"LeapDay2000", "2000-02-29 12:00", {2000, 2, 29, 12, 0, 0}},
    {"LeapDay2024", "2024-02-29", {2024, 2, 29, 0, 0, 0}},
    {"BeforeEpoch", "1899-12-29 06:00", {1899, 12, 29, 6, 0, 0}},
    {"FirstValidDay", "0100-01-01", {100, 1, 1, 0, 0, 0}},
    {"LastValidSecond", "9999-12-31 23:59:59", {9999, 12, 31, 23, 59, 59}},
};

class ParseAcceptTest : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(ParseAcceptTest, GivesTheDateAndTime) {
    const AcceptCase& c = GetParam();
    const COrvDateTime value = COrvDateTime::Parse(c.text);
    EXPECT_EQ(value.GetStatus(), COrvDateTime::valid);
    EXPECT_EQ(PartsOf(value), Describe(c.expected));
    // Equality goes further than the text above: it also covers the status and the day count, so a
    // parsed value matches one built from parts.
    EXPECT_EQ(value, Make(c.expected));
}

INSTANTIATE_TEST_SUITE_P(OrvDateTime, ParseAcceptTest, ::testing::ValuesIn(kAcceptCases),
                         CaseName());

struct RefuseCase {
    const char* name;
    const char* text;
};

// Some rows have the right form but an impossible value, such as February 30th or hour 24; others
// have a wrong form, such as mixed separators, a five-digit year or an hour without minutes.
// "0099-12-31" has four year digits yet lies before year 100. Text left over after a complete date
// or time also refuses the whole input, so nothing is accepted in part.
const RefuseCase kRefuseCases[] = {
    {"Empty", ""},
    {"OnlyBlanks", "   "},
    {"TimeAlone", " 10:30"},
    {"February30th", "2001-02-30"},
    {"Month13", "2001-13-01"},
    {"Month0", "2001-00-10"},
    {"Day0", "2001-01-00"},
    {"Day32", "2001-01-32"},
    {"LeapDayOfCommonYear", "2001-02-29"},
    {"LeapDayOf1900", "1900-02-29"},
    {"Hour24", "2024-01-05 24:00"},
    {"Minute60", "2024-01-05 23:60"},
    {"Second60", "2024-01-05 23:59:60"},
    {"GarbageAfterTime", "2024-01-05 10:30x"},
    {"GarbageAfterDate", "2024-01-05x"},
    {"WordsAfterTime", "2024-01-05 10:30 PM"},
    {"MixedSeparators", "2001-02/03"},
    {"MixedSeparatorsOtherWay", "2001/02-03"},
    {"DotSeparators", "2001.02.03"},
    {"TwoDigitYear", "24-01-05"},
    {"ThreeDigitYear", "999-01-05"},
    {"FiveDigitYear", "02024-01-05"},
    {"ThreeDigitMonth", "2024-001-05"},
    {"ThreeDigitDay", "2024-01-005"},
    {"ThreeDigitMinute", "2024-01-05 10:300"},
    {"YearBeforeRange", "0099-12-31"},
    {"MissingDay", "2024-01"},
    {"DoubleSeparator", "2024--01-05"},
    {"HourWithoutMinute", "2024-01-05 10"},
    {"ColonWithoutMinute", "2024-01-05 10:"},
    {"ColonWithoutSecond", "2024-01-05 10:30:"},
    {"FourTimeParts", "2024-01-05 10:30:00:00"},
    {"NegativeHour", "2024-01-05 -1:30"},
    {"IsoT", "2024-01-05T10:30"},
    {"FullWidthDigits", "\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x94-01-05"},
};

class ParseRefuseTest : public ::testing::TestWithParam<RefuseCase> {};

// A refused text must also leave a day count of zero, so no half-read date remains behind the
// invalid status.
TEST_P(ParseRefuseTest, GivesZeroAndInvalid) {
    const COrvDateTime value = COrvDateTime::Parse(GetParam().text);
    EXPECT_EQ(value.GetStatus(), COrvDateTime::invalid);
    EXPECT_EQ(value.GetDays(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(OrvDateTime, ParseRefuseTest, ::testing::ValuesIn(kRefuseCases),
                         CaseName());

TEST(OrvDateTimeParse, TextIsNotReadPastItsEnd) {
    // The view ends before the time; what follows in memory must not be taken.
    const std::string text = "2024-01-05 10:30";
    // Ten characters are exactly "2024-01-05". Reading on into the string would find 10:30 and
    // give a different value.
    EXPECT_EQ(COrvDateTime::Parse(std::string_view(text).substr(0, 10)), COrvDateTime(2024, 1, 5));
    // Six characters are "2024-0", which has no day. The missing characters do follow in memory,
    // so a parser that ignored the length of the view would accept it.
    EXPECT_EQ(COrvDateTime::Parse(std::string_view(text).substr(0, 6)), COrvDateTime::Invalid());
}

// ---------------------------------------------------------------------------------------------
// Status, range and equality.

TEST(OrvDateTimeStatus, DefaultIsTheValidEpoch) {
    const COrvDateTime value;
    EXPECT_EQ(value.GetStatus(), COrvDateTime::valid);
    EXPECT_EQ(value.GetDays(), 0.0);
    EXPECT_EQ(value.Format("%Y-%m-%d %H:%M:%S"), "1899-12-30 00:00:00");
}

TEST(OrvDateTimeStatus, NullAndInvalidHaveNoPartsAndNoText) {
    struct Case {
        const char* name;
        COrvDateTime value;
        COrvDateTime::DateTimeStatus status;
    };
    // The last two rows carry the day count of 2000-01-01, to show that the status alone hides the
    // parts, whatever the count is.
    const Case cases[] = {
        {"Null", COrvDateTime::Null(), COrvDateTime::null},
        {"Invalid", COrvDateTime::Invalid(), COrvDateTime::invalid},
        {"NullWithADate", COrvDateTime(36526.0, COrvDateTime::null), COrvDateTime::null},
        {"InvalidWithADate", COrvDateTime(36526.0, COrvDateTime::invalid), COrvDateTime::invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.GetStatus(), c.status);
        EXPECT_FALSE(c.value.IsValid());
        const std::vector<int> parts = {c.value.GetYear(),   c.value.GetMonth(),
                                        c.value.GetDay(),    c.value.GetHour(),
                                        c.value.GetMinute(), c.value.GetSecond()};
        // The getters give -1 and not 0, because 0 is a real hour, minute and second.
        EXPECT_EQ(parts, std::vector<int>(6, -1));
        for (const char* format : {"%Y-%m-%d", "%H:%M", "%y-%m-%d %H:%M", "%Y-%m-%d %H:%M:%S"}) {
            EXPECT_EQ(c.value.Format(format), "") << format;
        }
    }
}

// The status hides the day count without erasing it. Count 36526 given with null stays inside, and
// switching the status to valid brings 2000-01-01 back.
TEST(OrvDateTimeStatus, SetStatusValidShowsTheKeptDays) {
    COrvDateTime value(36526.0, COrvDateTime::null);
    value.SetStatus(COrvDateTime::valid);
    EXPECT_EQ(value.Format("%Y-%m-%d %H:%M:%S"), "2000-01-01 00:00:00");
}

TEST(OrvDateTimeStatus, OutOfRangePartsAreInvalid) {
    // Most rows lie one step outside a limit, such as year 99 or 10000, hour 24 or April 31st,
    // where a comparison that is off by one would show.
    const struct {
        const char* name;
        Civil civil;
    } cases[] = {
        {"YearBeforeRange", {99, 12, 31, 23, 59, 59}},
        {"YearAfterRange", {10000, 1, 1, 0, 0, 0}},
        {"Month13", {2024, 13, 1, 0, 0, 0}},
        {"Month0", {2024, 0, 1, 0, 0, 0}},
        {"February30th", {2024, 2, 30, 0, 0, 0}},
        {"LeapDayOfCommonYear", {2023, 2, 29, 0, 0, 0}},
        {"April31st", {2024, 4, 31, 0, 0, 0}},
        {"Day0", {2024, 1, 0, 0, 0, 0}},
        {"Hour24", {2024, 1, 5, 24, 0, 0}},
        {"NegativeHour", {2024, 1, 5, -1, 0, 0}},
        {"Minute60", {2024, 1, 5, 23, 60, 0}},
        {"Second60", {2024, 1, 5, 23, 59, 60}},
        {"NegativeSecond", {2024, 1, 5, 0, 0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Make(c.civil), COrvDateTime::Invalid());

        // Starts from a valid date so that a failed SetDateTime has something to clear: the old
        // date must not survive, neither in the status nor in the count.
        COrvDateTime value(2024, 1, 5, 10, 30, 0);
        EXPECT_FALSE(value.SetDateTime(c.civil.year, c.civil.month, c.civil.day, c.civil.hour,
                                       c.civil.minute, c.civil.second));
        EXPECT_EQ(value.GetStatus(), COrvDateTime::invalid);
        EXPECT_EQ(value.GetDays(), 0.0);
    }
}

// The invalid status must not stick: a successful call replaces both the status and the count,
// here with 36585 for the day and 0.5 for noon.
TEST(OrvDateTimeStatus, SetDateTimeMakesAnInvalidValueValid) {
    COrvDateTime value = COrvDateTime::Invalid();
    EXPECT_TRUE(value.SetDateTime(2000, 2, 29, 12, 0, 0));
    EXPECT_EQ(value, COrvDateTime(36585.5));
}

TEST(OrvDateTimeStatus, DayCountsOutsideTheRangeAreInvalid) {
    // The limits apply after rounding to the second. 2958465 + 86399.6/86400 is still below
    // 2958466, but it rounds to midnight of 10000-01-01 and is refused. The huge values, infinity
    // and NaN do not fit an integer day number, so they must be sorted out before any conversion
    // to one.
    const struct {
        const char* name;
        double days;
    } cases[] = {
        {"DayBeforeFirstValidDay", -657435.0},
        {"DayAfterLastValidDay", 2958466.0},
        {"LastSecondRoundsIntoYear10000", 2958465.0 + 86399.6 / 86400.0},
        {"Huge", 1e300},
        {"HugeNegative", -1e300},
        {"Infinity", std::numeric_limits<double>::infinity()},
        {"NotANumber", std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const COrvDateTime value(c.days);
        EXPECT_EQ(value.GetStatus(), COrvDateTime::invalid);
        EXPECT_EQ(value.GetYear(), -1);
        EXPECT_EQ(value.Format("%Y-%m-%d"), "");
        // As a plain double, NaN is not equal to itself, so this row fails if the class keeps the
        // NaN and simply compares counts.
        EXPECT_EQ(value, value);
    }
}

TEST(OrvDateTimeEquality, ComparesDaysAndStatus) {
    EXPECT_EQ(COrvDateTime(2000, 2, 29, 12, 0, 0), COrvDateTime(36585.5));
    EXPECT_EQ(COrvDateTime::Parse("2000/2/29 12:00"), COrvDateTime(2000, 2, 29, 12));
    EXPECT_EQ(COrvDateTime(), COrvDateTime(1899, 12, 30));
    // Equality needs both the count and the status to match: here the count is the same and only
    // the status differs. For the same reason Null differs from the default value, which is the
    // valid epoch.
    EXPECT_NE(COrvDateTime(36585.5), COrvDateTime(36585.5, COrvDateTime::null));
    EXPECT_NE(COrvDateTime::Null(), COrvDateTime::Invalid());
    EXPECT_NE(COrvDateTime::Null(), COrvDateTime());
    EXPECT_NE(COrvDateTime(2000, 2, 29, 12, 0, 0), COrvDateTime(2000, 2, 29, 12, 0, 1));
    // The same day count a day apart on the two sides of the epoch.
    EXPECT_NE(COrvDateTime(1899, 12, 29, 6), COrvDateTime(1899, 12, 30, 6));
}

TEST(OrvDateTimeNow, ReadsTheLocalClockToTheSecond) {
    // The C library counts years from 1900 and months from 0, so both are shifted. It can report
    // second 60 for a leap second, which the constructor refuses, so that is held at 59.
    const auto local = [](std::time_t t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        return COrvDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                            tm.tm_sec > 59 ? 59 : tm.tm_sec);
    };
    // The order of the three readings matters: Now must lie between the two clock reads. If the
    // second changes once in between, it equals one of them, so the check accepts either.
    const COrvDateTime before = local(std::time(nullptr));
    const COrvDateTime now = COrvDateTime::Now();
    const COrvDateTime after = local(std::time(nullptr));

    ASSERT_TRUE(now.IsValid());
    EXPECT_TRUE(now == before || now == after)
        << now.Format("%Y-%m-%d %H:%M:%S") << " not between " << before.Format("%Y-%m-%d %H:%M:%S")
        << " and " << after.Format("%Y-%m-%d %H:%M:%S");
}

}  // namespace

// Hours added across midnight, month, year and leap day ends, in both directions; the result
// equals the same date built from its parts, as a stored row reads back.
TEST(OrvDateTimeAddHours, CrossesDayEndsBothWays) {
    struct Case {
        COrvDateTime from;
        int hours;
        COrvDateTime to;
    };
    // Nine hours are 0.375 days. The row from 1899-12-29 20:00 starts at about -1.8333, and
    // plainly adding 0.375 would give -1.4583, which reads as 11:00 on the same day; the right
    // answer is 05:00 on the epoch day. The -49 row goes back two days and one more hour, to 23:00
    // on December 29th.
    const Case cases[] = {
        {COrvDateTime(2024, 5, 1, 10, 30, 15), 9, COrvDateTime(2024, 5, 1, 19, 30, 15)},
        {COrvDateTime(2024, 5, 1, 15, 0, 0), 9, COrvDateTime(2024, 5, 2, 0, 0, 0)},
        {COrvDateTime(2023, 12, 31, 23, 59, 59), 9, COrvDateTime(2024, 1, 1, 8, 59, 59)},
        {COrvDateTime(2024, 2, 28, 20, 0, 0), 9, COrvDateTime(2024, 2, 29, 5, 0, 0)},
        {COrvDateTime(2024, 3, 1, 8, 59, 0), -9, COrvDateTime(2024, 2, 29, 23, 59, 0)},
        {COrvDateTime(2024, 1, 1, 0, 0, 0), -9, COrvDateTime(2023, 12, 31, 15, 0, 0)},
        {COrvDateTime(2024, 1, 1, 0, 0, 0), -49, COrvDateTime(2023, 12, 29, 23, 0, 0)},
        {COrvDateTime(2024, 1, 1, 0, 0, 0), 48, COrvDateTime(2024, 1, 3, 0, 0, 0)},
        {COrvDateTime(1899, 12, 29, 20, 0, 0), 9, COrvDateTime(1899, 12, 30, 5, 0, 0)},
    };
    for (const Case& c : cases) {
        const COrvDateTime to = c.from.AddHours(c.hours);
        EXPECT_EQ(to, c.to) << c.from.Format("%Y-%m-%d %H:%M:%S") << " + " << c.hours << " = "
                            << to.Format("%Y-%m-%d %H:%M:%S");
    }
    // Without a valid date there is nothing to add to, so null stays null and invalid does not
    // become valid.
    EXPECT_EQ(COrvDateTime::Null().AddHours(9), COrvDateTime::Null());
    EXPECT_FALSE(COrvDateTime::Invalid().AddHours(9).IsValid());
    // Nine hours after 20:00 on the last valid day falls in year 10000, outside the range, so the
    // result has to be refused.
    EXPECT_FALSE(COrvDateTime(9999, 12, 31, 20, 0, 0).AddHours(9).IsValid());
}
