#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "form/Bands.h"
#include "support/TempDir.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/Recordset.h"
#include "toolkit/db/dialect/AccessSql.h"

namespace {

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

struct PatternCase {
    const char* name;
    std::optional<std::string> text;
    std::optional<std::string> pattern;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class BandPattern : public testing::TestWithParam<PatternCase> {};

TEST_P(BandPattern, OfFrequencyText) {
    const PatternCase& c = GetParam();
    const std::optional<std::string_view> text =
        c.text ? std::optional<std::string_view>(*c.text) : std::nullopt;
    EXPECT_EQ(GetBandPattern(text), c.pattern);
}

const std::optional<std::string> kNone;

INSTANTIATE_TEST_SUITE_P(
    ReadingTheText, BandPattern,
    testing::Values(
        PatternCase{"NoTextAtAll", std::nullopt, kNone}, PatternCase{"EmptyText", "", kNone},
        PatternCase{"Letters", "abc", kNone}, PatternCase{"Zero", "0", kNone},
        PatternCase{"ZeroWithDecimals", "0.000", kNone}, PatternCase{"NegativeZero", "-0", kNone},
        PatternCase{"OnlyBlanks", "   ", kNone}, PatternCase{"OnlyAPoint", ".", kNone},
        PatternCase{"OnlyASign", "-", kNone}, PatternCase{"SignThenPoint", "+.", kNone},
        PatternCase{"LettersBeforeDigits", "abc7", kNone},
        PatternCase{"InfinityWordIsNoNumber", "inf", kNone},
        PatternCase{"NanWordIsNoNumber", "nan", kNone},
        PatternCase{"HexReadsItsLeadingZero", "0x10", kNone},
        PatternCase{"FullWidthDigitIsNoNumber", "７", kNone},
        PatternCase{"UnderflowIsZero", "1e-999", kNone},
        PatternCase{"LongFractionUnderflowIsZero", "0." + std::string(400, '0') + "1", kNone},
        PatternCase{"BelowTopBand", "1.8", "1.9%"},
        PatternCase{"NegativeIsLowestBand", "-3", "1.9%"}, PatternCase{"PointFirst", ".5", "1.9%"},
        PatternCase{"SignAndPointFirst", "-.5", "1.9%"},
        PatternCase{"DigitsAfterBlankEndTheNumber", "1 4", "1.9%"},
        PatternCase{"NegativeOverflow", "-1e999", "1.9%"}, PatternCase{"Exactly3p5", "3.5", "3.5%"},
        PatternCase{"Exactly3p7", "3.7", "3.[78]%"},
        PatternCase{"InsideEightyMetres", "3.8", "3.[78]%"},
        PatternCase{"TrailingPoint", "5.", "3.[78]%"}, PatternCase{"WholeSeven", "7", "7.%"},
        PatternCase{"CommaEndsTheNumber", "7,025", "7.%"},
        PatternCase{"LeadingBlanksSkipped", "   7.025", "7.%"},
        PatternCase{"LeadingTabSkipped", "\t7.025", "7.%"},
        PatternCase{"PlusSign", "+7.025", "7.%"}, PatternCase{"UnitAfter", "7MHz", "7.%"},
        PatternCase{"ExponentWithoutDigitsIgnored", "7e", "7.%"},
        PatternCase{"ExponentSignWithoutDigitsIgnored", "7e+", "7.%"},
        PatternCase{"ZeroExponent", "7e0", "7.%"},
        PatternCase{"SecondPointEndsTheNumber", "14..2", "14.%"},
        PatternCase{"ExponentMultiplies", "7e1", "5[0-3].%"},
        PatternCase{"SixMetres", "50.2", "5[0-3].%"},
        PatternCase{"TwoMetres", "145.00", "14[45].%"},
        PatternCase{"ExponentWithDecimals", "1.44e2", "14[45].%"},
        PatternCase{"Seventy", "433", "43%"}, PatternCase{"TwentyThree", "1295", "12%"},
        PatternCase{"UpperCaseExponent", "1E4", "10[012]%"},
        PatternCase{"TenGigahertz", "10000", "10[012]%"},
        PatternCase{"Overflow", "1e999", "10[012]%"},
        PatternCase{"LongIntegerOverflow", "1" + std::string(400, '0'), "10[012]%"}),
    CaseName<PatternCase>);

// Each row's lower bound as text: the largest text below it still in the row before, the
// bound itself in its own row.
INSTANTIATE_TEST_SUITE_P(
    RowBoundaries, BandPattern,
    testing::Values(
        PatternCase{"Below3p5", "3.4999", "1.9%"}, PatternCase{"At3p5", "3.5", "3.5%"},
        PatternCase{"Below3p7", "3.6999", "3.5%"}, PatternCase{"At3p7", "3.7", "3.[78]%"},
        PatternCase{"Below7", "6.9999", "3.[78]%"}, PatternCase{"At7", "7", "7.%"},
        PatternCase{"Below10", "9.9999", "7.%"}, PatternCase{"At10", "10", "10.%"},
        PatternCase{"Below14", "13.9999", "10.%"}, PatternCase{"At14", "14", "14.%"},
        PatternCase{"Below18", "17.9999", "14.%"}, PatternCase{"At18", "18", "18.%"},
        PatternCase{"Below21", "20.9999", "18.%"}, PatternCase{"At21", "21", "21.%"},
        PatternCase{"Below24", "23.9999", "21.%"}, PatternCase{"At24", "24", "24.%"},
        PatternCase{"Below28", "27.9999", "24.%"}, PatternCase{"At28", "28", "2[89].%"},
        PatternCase{"Below50", "49.9999", "2[89].%"}, PatternCase{"At50", "50", "5[0-3].%"},
        PatternCase{"Below144", "143.9999", "5[0-3].%"}, PatternCase{"At144", "144", "14[45].%"},
        PatternCase{"Below430", "429.9999", "14[45].%"}, PatternCase{"At430", "430", "43%"},
        PatternCase{"Below1200", "1199.9999", "43%"}, PatternCase{"At1200", "1200", "12%"},
        PatternCase{"Below2400", "2399.9999", "12%"}, PatternCase{"At2400", "2400", "24[0-4]%"},
        PatternCase{"Below5600", "5599.9999", "24[0-4]%"}, PatternCase{"At5600", "5600", "5[678]%"},
        PatternCase{"Below10000", "9999.9999", "5[678]%"},
        PatternCase{"At10000", "10000", "10[012]%"}),
    CaseName<PatternCase>);

TEST(BandIndex, EveryBoundaryStartsTheNextRow) {
    const double bounds[] = {3.5, 3.7, 7,   10,  14,   18,   21,   24,
                             28,  50,  144, 430, 1200, 2400, 5600, 10000};
    int row = 1;
    for (const double bound : bounds) {
        SCOPED_TRACE(bound);
        EXPECT_EQ(GetBandIndex(std::nextafter(bound, 0.0)), row);
        EXPECT_EQ(GetBandIndex(bound), row + 1);
        ++row;
    }
    EXPECT_EQ(row, 17);
}

TEST(BandIndex, ZeroNegativeAndNonFiniteValues) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(GetBandIndex(0.0), 0);
    EXPECT_EQ(GetBandIndex(-0.0), 0);
    EXPECT_EQ(GetBandIndex(std::numeric_limits<double>::denorm_min()), 1);
    EXPECT_EQ(GetBandIndex(-7.0), 1);
    EXPECT_EQ(GetBandIndex(-inf), 1);
    EXPECT_EQ(GetBandIndex(inf), 17);
    EXPECT_EQ(GetBandIndex(std::numeric_limits<double>::quiet_NaN()), 0);
}

// The patterns select stored frequency texts by their leading characters, through the LIKE
// the program's own database layer runs.
class FreqColumn : public CRecordset {
public:
    using CRecordset::CRecordset;
    std::string freq;

protected:
    void DoFieldExchange(CFieldExchange& fx) override { fx.Text("[FREQ]", freq); }
};

class BandPatternInDatabase : public testing::Test {
protected:
    void SetUp() override {
        m_db.OpenEx("ODBC;Driver={SQLite3};Database=" + m_dir.File("t.db") + ";");
        m_db.ExecuteSQL("CREATE TABLE [t] ([FREQ] varchar(255))");
        for (const char* freq :
             {"7", "7.025", "70.5", "144", "144.5", "145.00", "14.2", "430", "433.0", "1295"}) {
            m_db.ExecuteSQL(std::string("INSERT INTO [t] VALUES ('") + freq + "')");
        }
    }

    std::vector<std::string> Selected(const std::string& pattern) {
        FreqColumn rs(&m_db);
        rs.Open(CRecordset::dynaset,
                "SELECT * FROM [t] WHERE [FREQ] LIKE '" + pattern + "' ORDER BY [FREQ]");
        std::vector<std::string> texts;
        for (; !rs.IsEOF(); rs.MoveNext()) texts.push_back(rs.freq);
        return texts;
    }

    CTempDir m_dir;
    CDatabase m_db;
};

TEST_F(BandPatternInDatabase, SelectsByLeadingCharacters) {
    const std::optional<std::string> forty = GetBandPattern("7");
    const std::optional<std::string> two = GetBandPattern("144");
    const std::optional<std::string> seventy = GetBandPattern("430");
    ASSERT_TRUE(forty && two && seventy);
    // A whole number without a point is not matched by its own band's pattern.
    EXPECT_EQ(Selected(*forty), std::vector<std::string>{"7.025"});
    EXPECT_EQ(Selected(*two), (std::vector<std::string>{"144.5", "145.00"}));
    EXPECT_EQ(Selected(*seventy), (std::vector<std::string>{"430", "433.0"}));
}

}  // namespace

// The band of a stored text is the band whose pattern selects it, which need not be the band of
// its number: the award tables count a QSO where the form's status finds it.
TEST(StoredBandIndex, IsTheBandWhosePatternSelectsTheText) {
    const struct {
        const char* text;
        int band;
    } cases[] = {
        {"7.025", 4},  {"7", 0},       {"7.", 4},     {"144.10", 12}, {"144", 0},
        {"430", 13},   {"1295.0", 14}, {"10.125", 5}, {"10250", 17},  {"3.8", 3},
        {"1.9125", 1}, {"", 0},        {"abc", 0},    {"50.2", 11},   {"28.5", 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetStoredBandIndex(c.text), c.band) << c.text;
        // The first four characters decide, as the award pass reads them.
        EXPECT_EQ(GetStoredBandIndex(std::string(c.text).substr(0, 4)), c.band) << c.text;
        if (c.band != 0) {
            EXPECT_TRUE(SqlLikeMatch(*GetBandPatternOfIndex(c.band), c.text)) << c.text;
        }
    }
    EXPECT_EQ(GetBandName(4), "7");
    EXPECT_EQ(GetBandName(17), "10G");
    EXPECT_EQ(GetBandName(0), "");
    EXPECT_FALSE(GetBandPatternOfIndex(18));
}
