#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "codes/CodeSet.h"
#include "form/QsoStatus.h"
#include "store/KorvaneSet.h"
#include "support/LogNumbers.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/dialect/AccessSql.h"

namespace {

// The status of a computation whose every query ran.
QsoStatus RanWhole(const CQsoStatusResult& result) {
    EXPECT_EQ(result.failure, "");
    return result.status;
}

const char* const kCall = "JA1ABC";

// One logged QSO; an empty text is stored as NULL, as the form stores it.
struct Logged {
    const char* code;
    const char* mode;
    const char* freq;
    const char* qsl;
    const char* send;
    const char* rcv;
};

class QsoStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.OpenEx("Driver=SQLite3;Database=" + dir.File("Korvane.db") + ";");
        db.ExecuteSQL(CKorvaneSet::CreateTableStatement(kCall));
        CKorvaneSet::EnsureIndexes(db, kCall);
    }

    void Log(const std::vector<Logged>& qsos) {
        CKorvaneSet log(&db);
        log.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement(kCall));
        for (const Logged& q : qsos) {
            CQsoRecord r;
            r.CALL = "JA1XYZ";
            r.CODE = q.code;
            r.MODE = q.mode;
            r.FREQ = q.freq;
            r.QSL = q.qsl;
            r.SEND = q.send;
            r.RCV = q.rcv;
            log.AddRecord(r, CKorvaneSet::NextNumber(db, kCall));
        }
    }

    // The NO of every row the condition selects, in ascending order.
    std::vector<int> Selected(const std::string& condition) {
        return LogNumbersWhere(db, kCall, condition);
    }

    CTempDir dir;
    CScriptedUi ui;
    CDatabase db;
};

TEST(QsoStatusText, NamesTheFourKindsAndNothingElse) {
    std::vector<std::string> texts;
    for (int kind = -1; kind <= 5; ++kind) texts.emplace_back(QsoStatusText(kind));
    EXPECT_EQ(texts, (std::vector<std::string>{"", "", "1ST", "QSO", "Wkd", "Cfm", ""}));
    EXPECT_EQ(QsoStatusText(QsoStatus::confirmed), "Cfm");
    EXPECT_EQ(QsoStatusText(QsoStatus::none), "");
}

TEST(QsoStatusCondition, NarrowsByTheCodeIndexWhereTheCodeAllowsIt) {
    EXPECT_EQ(QsoStatusCondition("1001", "CW", std::string("7.%")),
              "[CODE]>='1001' and [CODE]<'1001{' and ([CODE]='1001' or [CODE] like '1001[A-Z]') "
              "and [MODE]='CW' and  [FREQ] like '7.%'");
    EXPECT_EQ(QsoStatusCondition("o'1", "", std::nullopt),
              "[CODE]>='O''1' and [CODE]<'o''1{' and ([CODE]='o''1' or [CODE] like 'o''1[A-Z]')");
    EXPECT_EQ(QsoStatusCondition("10%", "A'1", std::string()),
              "[CODE]>='10%' and [CODE]<'10%{' and ([CODE]='10%' or [CODE] like '10[%][A-Z]') and "
              "[MODE]='A''1'");
    EXPECT_EQ(QsoStatusCondition("_[1", "", std::nullopt),
              "[CODE]>='_[1' and [CODE]<'_[1{' and ([CODE]='_[1' or [CODE] like '[_][[]1[A-Z]')");
    EXPECT_EQ(QsoStatusCondition("", "", std::nullopt), "([CODE]='' or [CODE] like '[A-Z]')");
}

TEST_F(QsoStatusTest, TheNarrowedConditionSelectsTheRowsOfThePlainOne) {
    const char* const stored[] = {"1001",  "1001A", "1001z", "1001AB", "10011",   "100",
                                  "1002A", "1001[", "1001{", "1001 ",  "1001a",   "10%1A",
                                  "O'1B",  "o'1",   "1001@", "A1001",  "１００１"};
    std::vector<Logged> qsos;
    for (const char* code : stored) qsos.push_back({code, "CW", "7.025", "J", "S", "R"});
    Log(qsos);
    for (const char* code :
         {"1001", "1001a", "1001A", "100", "O'1", "10%", "10_1", "1001 ", "@", "", "１００１"}) {
        SCOPED_TRACE(code);
        const std::string quoted = SqlQuoteText(code);
        // The code's own wildcards match only themselves.
        std::string plainCode;
        for (const char* c = code; *c != 0; ++c)
            plainCode += *c == '%' ? "[%]" : *c == '_' ? "[_]" : std::string(1, *c);
        plainCode += "[A-Z]";
        const std::string plain = "([CODE]=" + quoted + " or [CODE] like " +
                                  SqlQuoteText(plainCode) + ") and [MODE]='CW'";
        EXPECT_EQ(Selected(QsoStatusCondition(code, "CW", std::nullopt)), Selected(plain));
    }
    EXPECT_EQ(Selected(QsoStatusCondition("1001", "", std::nullopt)),
              (std::vector<int>{1, 2, 3, 11}));
}

// LIKE wildcards typed into Code are characters of the code, not patterns that widen the
// status to other codes.
TEST_F(QsoStatusTest, WildcardsInTheCodeMatchOnlyThemselves) {
    Log({{"1001A", "CW", "7.025", "J", "S", "R"},
         {"10002B", "CW", "7.025", "J", "S", "R"},
         {"X0002A", "CW", "7.025", "J", "S", "R"},
         {"%", "CW", "7.025", "J", "S", "R"},
         {"_0002", "CW", "7.025", "J", "S", "R"},
         {"1000[0-9]", "CW", "7.025", "J", "S", "R"},
         {"%B", "CW", "7.025", "J", "S", "R"}});
    struct Case {
        const char* code;
        std::vector<int> rows;
    };
    for (const Case& c : {Case{"%", {4, 7}}, Case{"_0002", {5}}, Case{"1000[0-9]", {6}},
                          Case{"[", {}}, Case{"1000_", {}}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Selected(QsoStatusCondition(c.code, "CW", std::nullopt)), c.rows);
        EXPECT_EQ(RanWhole(ComputeQsoStatus(db, kCall, c.code, "CW", std::nullopt)),
                  c.rows.empty() ? QsoStatus::first : QsoStatus::confirmed);
    }
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(QsoStatusTest, AnOwnCallWithABracketStillNamesItsTable) {
    const std::string call = "JA1]Q";
    db.ExecuteSQL(CKorvaneSet::CreateTableStatement(call));
    CKorvaneSet log(&db);
    log.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement(call));
    CQsoRecord r;
    r.CALL = "JA1XYZ";
    r.CODE = "1001";
    r.MODE = "CW";
    log.AddRecord(r, 1);
    EXPECT_EQ(RanWhole(ComputeQsoStatus(db, call, "1001", "CW", std::nullopt)), QsoStatus::qso);
    EXPECT_TRUE(ui.asked.empty());
}

struct StatusCase {
    const char* name;
    std::vector<Logged> log;
    const char* code;
    const char* mode;
    const char* freq;
    QsoStatus expected;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class QsoStatusCases : public QsoStatusTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(QsoStatusCases, ComputeTheStatusOfTheRecord) {
    const StatusCase& c = GetParam();
    Log(c.log);
    CQsoRecord record;
    record.CODE = c.code;
    record.MODE = c.mode;
    record.FREQ = c.freq;
    EXPECT_EQ(RanWhole(ComputeQsoStatus(db, kCall, record)), c.expected);
    EXPECT_TRUE(ui.asked.empty());
}

INSTANTIATE_TEST_SUITE_P(
    QsoStatus, QsoStatusCases,
    ::testing::Values(StatusCase{"AnEmptyLogIsFirst", {}, "1001", "CW", "7.025", QsoStatus::first},
                      StatusCase{"QslNIsOnlyAQso",
                                 {{"1001", "CW", "7.003", "N", "S", "R"}},
                                 "1001",
                                 "CW",
                                 "7.025",
                                 QsoStatus::qso},
                      StatusCase{"SentButNotReceivedIsWorked",
                                 {{"1001", "CW", "7.003", "J", "Y", "N"}},
                                 "1001",
                                 "CW",
                                 "7.025",
                                 QsoStatus::worked},
                      StatusCase{"ReceivedIsConfirmed",
                                 {{"1001", "CW", "7.003", "J", "Y", "Y"}},
                                 "1001",
                                 "CW",
                                 "7.025",
                                 QsoStatus::confirmed},
                      StatusCase{"ANullRcvIsWorked",
                                 {{"1001", "CW", "7.003", "J", "Y", ""}},
                                 "1001",
                                 "CW",
                                 "7.025",
                                 QsoStatus::worked},
                      StatusCase{"ABlankRcvIsWorked",
                                 {{"1001", "CW", "7.003", "J", "Y", " "}},
                                 "1001",
                                 "CW",
                                 "7.025",
                                 QsoStatus::worked},
                      StatusCase{"ANullQslIsOnlyAQso",
                                 {{"1001", "CW", "7.003", "", "Y", "Y"}},
                                 "1001",
                                 "CW",
                                 "7.025",
                                 QsoStatus::qso},
                      StatusCase{"ANullSendIsOnlyAQso",
                                 {{"1001", "CW", "7.003", "J", "", "Y"}},
                                 "1001",
                                 "CW",
                                 "7.025",
                                 QsoStatus::qso},
                      StatusCase{"SendNIsOnlyAQso",
                                 {{"1001", "CW", "7.003", "J", "N", "Y"}},
                                 "1001",
                                 "CW",
                                 "7.025",
                                 QsoStatus::qso},
                      StatusCase{"TheBestQsoCounts",
                                 {{"1001", "CW", "7.003", "N", "N", "N"},
                                  {"1001", "CW", "7.010", "J", "S", "N"},
                                  {"1001", "CW", "7.020", "J", "S", "R"}},
                                 "1001",
                                 "CW",
                                 "7.025",
                                 QsoStatus::confirmed},
                      StatusCase{"AConfirmationMustBeOnOneQso",
                                 {{"1001", "CW", "7.003", "J", "S", "N"},
                                  {"1001", "CW", "7.010", "", "", "R"}},
                                 "1001",
                                 "CW",
                                 "7.025",
                                 QsoStatus::worked},
                      StatusCase{"ACodeWithALetterSuffixCounts",
                                 {{"1001K", "CW", "7.003", "J", "S", "R"}},
                                 "1001",
                                 "CW",
                                 "7.025",
                                 QsoStatus::confirmed},
                      StatusCase{"ALowerCaseSuffixCountsAsLikeIgnoresCase",
                                 {{"1001k", "CW", "7.003", "J", "S", "N"}},
                                 "1001",
                                 "CW",
                                 "7.025",
                                 QsoStatus::worked},
                      StatusCase{"TwoLettersOrADigitDoNotCount",
                                 {{"1001KA", "CW", "7.003", "J", "S", "R"},
                                  {"10011", "CW", "7.003", "J", "S", "R"},
                                  {"100", "CW", "7.003", "J", "S", "R"}},
                                 "1001",
                                 "CW",
                                 "7.025",
                                 QsoStatus::first},
                      StatusCase{"AnotherModeDoesNotCount",
                                 {{"1001", "SSB", "7.003", "J", "S", "R"}},
                                 "1001",
                                 "CW",
                                 "7.025",
                                 QsoStatus::first},
                      StatusCase{"AnEmptyModeTakesEveryMode",
                                 {{"1001", "SSB", "7.003", "J", "S", "R"}},
                                 "1001",
                                 "",
                                 "7.025",
                                 QsoStatus::confirmed},
                      StatusCase{"AnotherBandDoesNotCount",
                                 {{"1001", "CW", "14.050", "J", "S", "R"}},
                                 "1001",
                                 "CW",
                                 "7.025",
                                 QsoStatus::first},
                      StatusCase{"TheBandPatternMatchesTheStoredText",
                                 {{"1001", "CW", "7", "J", "S", "R"}},
                                 "1001",
                                 "CW",
                                 "7.025",
                                 QsoStatus::first},
                      StatusCase{"AFrequencyWithoutANumberTakesEveryBand",
                                 {{"1001", "CW", "14.050", "J", "S", "R"}},
                                 "1001",
                                 "CW",
                                 "abc",
                                 QsoStatus::confirmed},
                      StatusCase{"ACodeWithAQuote",
                                 {{"10'1", "CW", "7.003", "J", "S", "R"}},
                                 "10'1",
                                 "CW",
                                 "7.025",
                                 QsoStatus::confirmed},
                      StatusCase{"AModeWithAQuote",
                                 {{"1001", "C'W", "7.003", "J", "S", "N"}},
                                 "1001",
                                 "C'W",
                                 "7.025",
                                 QsoStatus::worked}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(QsoStatusTest, TheBandPatternIsTakenAsGiven) {
    Log({{"1001", "CW", "7.003", "J", "S", "R"}, {"1001", "FM", "145.00", "J", "S", "N"}});
    EXPECT_EQ(RanWhole(ComputeQsoStatus(db, kCall, "1001", "", std::string("14[45].%"))),
              QsoStatus::worked);
    EXPECT_EQ(RanWhole(ComputeQsoStatus(db, kCall, "1001", "", std::string())),
              QsoStatus::confirmed);
    EXPECT_EQ(RanWhole(ComputeQsoStatus(db, kCall, "1001", "", std::nullopt)),
              QsoStatus::confirmed);
    EXPECT_EQ(RanWhole(ComputeQsoStatus(db, kCall, "1001", "", std::string("21.%"))),
              QsoStatus::first);
}

// A failing query answers the status reached before it, after showing the database's message.
TEST_F(QsoStatusTest, AFailingQueryAnswersTheStatusReachedBeforeIt) {
    struct Case {
        const char* name;
        const char* table;  // the columns of the own table; none: there is no table
        const char* insert;
        QsoStatus expected;
        const char* message;
    };
    const Case cases[] = {
        {"NoTable", nullptr, nullptr, QsoStatus::first, "no such table: JA1ABC"},
        {"NoSendColumn", "[NO] int, [CODE] varchar(255), [MODE] varchar(255), [QSL] varchar(255)",
         "1, '1001', 'CW', 'J'", QsoStatus::qso, "no such column: SEND"},
        {"NoRcvColumn",
         "[NO] int, [CODE] varchar(255), [MODE] varchar(255), [QSL] varchar(255), "
         "[SEND] varchar(255)",
         "1, '1001', 'CW', 'J', 'S'", QsoStatus::worked, "no such column: RCV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.ExecuteSQL("DROP TABLE IF EXISTS [JA1ABC]");
        if (c.table != nullptr) {
            db.ExecuteSQL(std::string("CREATE TABLE [JA1ABC] (") + c.table + ")");
            db.ExecuteSQL(std::string("INSERT INTO [JA1ABC] VALUES (") + c.insert + ")");
        }
        const CQsoStatusResult result = ComputeQsoStatus(db, kCall, "1001", "CW", std::nullopt);
        EXPECT_EQ(result.status, c.expected);
        EXPECT_EQ(result.failure,
                  std::string("データベースにテーブルまたは列がありません。\n") + c.message);
        EXPECT_TRUE(ui.asked.empty());
    }
}

}  // namespace
