#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/Bands.h"
#include "import/AdifImport.h"
#include "import/AdifImportForm.h"
#include "import/AdifReader.h"
#include "store/KorvaneSet.h"
#include "support/EngineConnects.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "toolkit/db/Database.h"
#include "util/OrvException.h"

namespace {

constexpr const char* kTable = "JA1ABC";
// The expected messages below spell this name out, so changing it here breaks them.
constexpr const char* kFile = "log.adi";

// The announced length is in bytes, not characters: Tag("call", "JA1AAA") gives <call:6>JA1AAA,
// and a Japanese text counts more than its characters.
std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

// A record as logging programs write it: lower-case tags, the time in UTC; a CW QSO on 40 m
// unless told otherwise (an empty mode or frequency: none).
std::string Rec(const std::string& call, const std::string& date, const std::string& time,
                const std::string& more = "", const std::string& mode = "CW",
                const std::string& freq = "7.010") {
    std::string text;
    if (!call.empty()) text += Tag("call", call);
    if (!date.empty()) text += Tag("qso_date", date);
    if (!time.empty()) text += Tag("time_on", time);
    if (!mode.empty()) text += Tag("mode", mode);
    if (!freq.empty()) text += Tag("freq", freq);
    return text + more + "<eor>\n";
}

// The name goes to both steps because both can put it in a message: the reader for a record that
// is cut off, the conversion for one that lacks a field.
std::vector<CAdifImportRow> Rows(const std::string& adi) {
    return AdifImportRows(AdifParse(adi, kFile, AdifFormat::adi), kFile);
}

// A log on a fresh SQLite file, its table open as the document opens it.
class AdifImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.OpenEx("ODBC;Driver={SQLite3};Database=" + dir.File("log.db") + ";");
        db.ExecuteSQL(CKorvaneSet::CreateTableStatement(kTable));
        log.OpenLog(kTable);
    }

    // A QSO of the log at that Japanese time, by default CW on 40 m as the log's designator
    // spells it, where the records of Rec are.
    void Store(const char* call, const COrvDateTime& jst, std::int32_t number,
               const char* mode = "A1", const char* freq = "7.025") {
        CQsoRecord r;
        r.CALL = call;
        r.DATE = jst;
        r.MODE = mode;
        r.FREQ = freq;
        log.AddRecord(r, number);
    }

    // Every row of the table as number, call sign and Japanese time, in number order.
    std::vector<std::string> Stored() {
        // A recordset of its own leaves the position of log alone, and being on the same
        // connection it also sees rows of a transaction that is still open.
        CKorvaneSet all(&db);
        // The tests compare the whole list, and without a sort the database is free to return the
        // rows in another order.
        all.m_strSort = "[NO]";
        all.Open(CRecordset::forwardOnly, CKorvaneSet::SelectAllStatement(kTable),
                 CRecordset::readOnly);
        std::vector<std::string> rows;
        // An empty table is at its end at once and gives an empty list.
        for (; !all.IsEOF(); all.MoveNext())
            rows.push_back(std::to_string(all.m_record.NO) + " " + all.m_record.CALL + " " +
                           all.m_record.DATE.Format("%Y-%m-%d %H:%M:%S"));
        return rows;
    }

    CAdifImportResult Import(std::vector<CAdifImportRow>& rows, bool check, int window = 10,
                             const std::function<bool(int)>& isSelected = {},
                             const CAdifImport::ProgressFn& progress = {},
                             const bool* abort = nullptr) {
        return CAdifImport(log, kTable, &GetBandIndexOfText)
            .Run(rows, isSelected, check, window, progress, abort);
    }

    CTempDir dir;
    CDatabase db;
    CKorvaneSet log{&db};
};

struct WindowCase {
    const char* name;
    const char* call;
    const char* time;  // UTC on 2001-01-01; the log's QSO is at 01:00:00 UTC (10:00 JST)
    int window;
    bool duplicate;
    const char* mode = "CW";     // the log's QSO is A1, CW as the designator spells it
    const char* freq = "7.010";  // the log's is 7.025, on 40 m
};

// googletest finds this through the argument's namespace; without it a failing case would be
// printed as raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

// Each case alone, where the database answers the check, and after 32 QSOs of the log came
// first, where the log's call signs and dates have been read: both answer alike.
class AdifImportWindow : public AdifImportTest,
                         public ::testing::WithParamInterface<std::tuple<WindowCase, bool>> {};

TEST_P(AdifImportWindow, TheSameCallWithinTheWindowIsADuplicate) {
    const auto& [c, afterReading] = GetParam();
    Store("JA1AAA", COrvDateTime(2001, 1, 1, 10, 0, 0), 1);
    std::string file;
    for (int i = 0; i < 32; ++i) {
        const std::string call = "JA2B" + std::to_string(i);
        Store(call.c_str(), COrvDateTime(2002, 3, 4, 14, 0, 0), 2 + i);
        if (afterReading) file += Rec(call, "20020304", "0500");
    }
    file += Rec(c.call, "20010101", c.time, Tag("rst_sent", "599"), c.mode, c.freq);
    std::vector<CAdifImportRow> rows = Rows(file);
    const CAdifImportResult result = Import(rows, true, c.window);
    const int stored = afterReading ? 32 : 0;
    EXPECT_EQ(result.duplicates, stored + (c.duplicate ? 1 : 0));
    EXPECT_EQ(result.imported, c.duplicate ? 0 : 1);
    EXPECT_EQ(Stored().size(), 33u + (c.duplicate ? 0 : 1));
}

const WindowCase kWindowCases[] = {
    {"TheSameTime", "JA1AAA", "0100", 10, true},
    {"TenMinutesLaterIsInside", "JA1AAA", "0110", 10, true},
    {"TenMinutesEarlierIsInside", "JA1AAA", "0050", 10, true},
    {"ASecondPastTheLaterEdge", "JA1AAA", "011001", 10, false},
    {"ASecondBeforeTheEarlierEdge", "JA1AAA", "004959", 10, false},
    {"AnotherCallSign", "JA1AAB", "0100", 10, false},
    {"TheCallSignInLowerCase", "ja1aaa", "0103", 10, true},
    {"APortableSuffixIsNotCompared", "JA1AAA/2", "0105", 10, true},
    {"AWiderWindow", "JA1AAA", "0125", 30, true},
    {"WindowZeroTheSameSecond", "JA1AAA", "010000", 0, true},
    {"WindowZeroASecondLater", "JA1AAA", "010001", 0, false},
    {"AnotherBandIsAnotherQso", "JA1AAA", "0103", 10, false, "CW", "14.025"},
    {"AnotherModeIsAnotherQso", "JA1AAA", "0103", 10, false, "SSB", "7.100"},
    {"ADataModeIsAnotherQso", "JA1AAA", "0103", 10, false, "FT8", "7.074"},
    {"TheSameBandElsewhereInIt", "JA1AAA", "0103", 10, true, "CW", "7.199"},
    {"ARecordWithoutFrequencyIsOfAnyBand", "JA1AAA", "0103", 10, true, "CW", ""},
    {"ARecordWithoutModeIsOfAnyMode", "JA1AAA", "0103", 10, true, "", "7.010"},
};

// Every case is joined with false and true, so the 11 cases make 22 tests.
INSTANTIATE_TEST_SUITE_P(AdifImport, AdifImportWindow,
                         ::testing::Combine(::testing::ValuesIn(kWindowCases), ::testing::Bool()),
                         [](const auto& test) {
                             // The flag has to be in the name, since test names must be unique
                             // within a suite and may hold only letters, digits and underscores.
                             return std::string(std::get<0>(test.param).name) +
                                    (std::get<1>(test.param) ? "AfterTheLogWasRead"
                                                             : "AskedOfTheDatabase");
                         });

// One station worked on three bands and two modes within five minutes, in one file: each is a
// QSO of its own, also against the rows the import has just added, and again against the log's
// rows once they were read. The log holds the same three and a row without a frequency: a
// second import finds every one.
TEST_F(AdifImportTest, OneStationOnThreeBandsWithinMinutesIsThreeQsos) {
    const std::string three = Rec("JA1BND", "20240601", "1200", "", "CW", "7.010") +
                              Rec("JA1BND", "20240601", "1203", "", "CW", "14.025") +
                              Rec("JA1BND", "20240601", "1205", "", "SSB", "21.300");
    std::vector<CAdifImportRow> rows = Rows(three);
    CAdifImportResult result = Import(rows, true);
    EXPECT_EQ(result.imported, 3);
    EXPECT_EQ(result.duplicates, 0);

    std::string known;
    for (int i = 0; i < 32; ++i) {
        const std::string call = "JA2B" + std::to_string(i);
        Store(call.c_str(), COrvDateTime(2002, 3, 4, 14, 0, 0), 10 + i);
        known += Rec(call, "20020304", "0500");
    }
    Store("JA1BND", COrvDateTime(2024, 6, 1, 21, 30, 0), 50, "F3", "");
    // Once the log was read: three on other bands and in other modes are there, two are not,
    // and FM at 21:30 JST is found by the row without a frequency.
    rows = Rows(known + three + Rec("JA1BND", "20240601", "1203", "", "SSB", "14.200") +
                Rec("JA1BND", "20240601", "1205", "", "CW", "28.025") +
                Rec("JA1BND", "20240601", "1231", "", "FM", "145.000"));
    result = Import(rows, true);
    EXPECT_EQ(result.duplicates, 32 + 3 + 1);
    EXPECT_EQ(result.imported, 2);
    ASSERT_EQ(result.report.size(), 36u);
    EXPECT_EQ(AdifImportReportLine(result, rows, 32),
              "33 件目のﾚｺｰﾄﾞ JA1BND 2024-06-01 21:00 7.010 A1: ﾛｸﾞに ±10 分以内の同じﾊﾞﾝﾄﾞ、"
              "同じﾓｰﾄﾞのQSOがあるため追加しませんでした｡");
    EXPECT_EQ(AdifImportReportLine(result, rows, 35),
              "38 件目のﾚｺｰﾄﾞ JA1BND 2024-06-01 21:31 145.000 F3: ﾛｸﾞに ±10 分以内の同じﾊﾞﾝﾄﾞ、"
              "同じﾓｰﾄﾞのQSOがあるため追加しませんでした｡");
}

// The log's QSO lies five minutes after midnight, Japanese time: 15:05 UTC the day before.
TEST_F(AdifImportTest, TheDateRollsAtMidnightJapaneseTimeBeforeTheCheck) {
    Store("JA1AAA", COrvDateTime(2001, 1, 1, 0, 5, 0), 1);
    std::vector<CAdifImportRow> rows =
        Rows(Rec("JA1AAA", "20001231", "1455") +  // 23:55 JST the day before: a duplicate
             Rec("JA1AAA", "20001231", "1515") +  // 00:15 JST: the window's edge
             Rec("JA1AAA", "20010101", "1500") +  // 00:00 JST on the 2nd, a day later
             Rec("JA1AAA", "20010101", "0005"));  // 09:05 JST, not 00:05
    // The window runs from 23:55:00 on 31 December to 00:15:00 on 1 January. A check on the times
    // as written in the file would miss the first two records and take the fourth, 0005, for the
    // stored 00:05.
    const CAdifImportResult result = Import(rows, true);
    EXPECT_EQ(result.duplicates, 2);
    EXPECT_EQ(result.imported, 2);
    // Numbers follow the order of the file, not the dates, and the duplicates use none up: the
    // third record gets 2 and the earlier fourth one gets 3.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1 JA1AAA 2001-01-01 00:05:00",
                                                  "2 JA1AAA 2001-01-02 00:00:00",
                                                  "3 JA1AAA 2001-01-01 09:05:00"}));
}

// The window's filter and the reading of the log's dates, on every engine the log can live on.
class AdifImportOnEveryEngine : public ::testing::TestWithParam<CEngineConnect> {
protected:
    void SetUp() override {
        // The skip returns from SetUp, and googletest then does not run the test body, so the
        // connection that was never opened is not used.
        if (const auto reason = GetParam().unavailable()) GTEST_SKIP() << *reason;
        db.OpenEx(GetParam().make(dir.File("log.db")));
        db.ExecuteSQL(CKorvaneSet::CreateTableStatement(kTable));
        log.OpenLog(kTable);
    }

    CTempDir dir;
    CDatabase db;
    CKorvaneSet log{&db};
};

INSTANTIATE_TEST_SUITE_P(Engines, AdifImportOnEveryEngine, ::testing::ValuesIn(EngineConnects()),
                         EngineConnectName);

TEST_P(AdifImportOnEveryEngine, TheWindowTakesBothEdgesAndTheDateRolledAtMidnight) {
    CQsoRecord stored;
    stored.CALL = "JA1AAA";
    stored.DATE = COrvDateTime(2001, 1, 1, 0, 5, 0);
    log.AddRecord(stored, 1);
    std::string known;
    for (int i = 0; i < 32; ++i) {
        stored.CALL = "JA2B" + std::to_string(i);
        stored.DATE = COrvDateTime(2002, 3, 4, 14, 0, 0);
        log.AddRecord(stored, 2 + i);
        known += Rec(stored.CALL, "20020304", "0500");
    }
    const std::string cases = Rec("JA1AAA", "20001231", "1455") +    // 23:55 JST: inside
                              Rec("JA1AAA", "20001231", "1515") +    // 00:15 JST: the edge
                              Rec("JA1AAA", "20001231", "151501") +  // a second past it
                              Rec("JA1AAA", "20010101", "1500") +    // a day later
                              Rec("JA1AAA", "20010101", "0005");     // 09:05 JST
    // Asked of the database, and after the 32 QSOs of the log had the log's dates read.
    for (const bool afterReading : {false, true}) {
        CDbTransaction frame(db);  // rolled back
        std::vector<CAdifImportRow> rows = Rows((afterReading ? known : "") + cases);
        const CAdifImportResult result =
            CAdifImport(log, kTable, &GetBandIndexOfText).Run(rows, {}, true, 10);
        EXPECT_EQ(result.duplicates, (afterReading ? 32 : 0) + 2) << afterReading;
        EXPECT_EQ(result.imported, 3) << afterReading;
    }
}

// Once 32 QSOs were found in the log, its call signs and dates are read and sorted; that goes
// on calling progress with the same record, and an abort set then stops the import before the
// next record.
TEST_F(AdifImportTest, AnAbortWhileTheLogsDatesAreSortedStopsBeforeTheNextRecord) {
    std::string file;
    for (int i = 0; i < 32; ++i) {
        const std::string call = "JA2B" + std::to_string(i);
        Store(call.c_str(), COrvDateTime(2002, 3, 4, 14, 0, 0), 1 + i);
        file += Rec(call, "20020304", "0500");
    }
    file += Rec("JA9NEW", "20020304", "0600");
    std::vector<CAdifImportRow> rows = Rows(file);
    bool abort = false;
    std::vector<int> seen;
    // The index moves on by one from record to record, so seeing the same one twice in a row is
    // the sign that the call came from the reading of the log. The abort is set at that first
    // repeat.
    const CAdifImport::ProgressFn progress = [&](const CImportProgress& p) {
        if (!seen.empty() && p.index == seen.back()) abort = true;
        seen.push_back(p.index);
    };
    const CAdifImportResult result = Import(rows, true, 10, {}, progress, &abort);
    EXPECT_TRUE(result.aborted);
    // The 32nd duplicate is counted before the abort takes effect, and JA9NEW is neither imported
    // nor counted as anything.
    EXPECT_EQ(result.duplicates, 32);
    EXPECT_EQ(result.imported, 0);
    // Keeps size() - 2 below from wrapping round when progress was hardly called.
    ASSERT_GE(seen.size(), 3u);
    // The index counts from 0, so 31 is the 32nd record, the one whose duplicate set off the
    // reading.
    EXPECT_EQ(seen[seen.size() - 2], 31);  // during the sorting
    EXPECT_EQ(seen.back(), 32);            // the next record, reported and not examined
    EXPECT_EQ(Stored().size(), 32u);
}

TEST_F(AdifImportTest, AFileImportedTwiceWithTheCheckAddsNothingTheSecondTime) {
    std::string file;
    for (int i = 0; i < 40; ++i) file += Rec("JA3C" + std::to_string(i), "20050607", "1234");
    // The QSO this one repeats comes from the same file, so the check must also know what the
    // running import has just added: 12:36 lies two minutes from 12:34.
    file += Rec("JA3C1", "20050607", "1236");  // the same QSO, logged two minutes later
    std::vector<CAdifImportRow> rows = Rows(file);
    const CAdifImportResult first = Import(rows, true);
    EXPECT_EQ(first.imported, 40);
    EXPECT_EQ(first.duplicates, 1);
    // The same rows again, now all 41 found. That passes the 32nd find, so this run is answered
    // first by the database and then from the dates read.
    const CAdifImportResult second = Import(rows, true);
    EXPECT_EQ(second.imported, 0);
    EXPECT_EQ(second.duplicates, 41);
    EXPECT_EQ(Stored().size(), 40u);
}

// Header-less, lower-case tags, as real programs write them: the records that are no QSO are
// counted with their reasons and take no number.
TEST_F(AdifImportTest, RecordsThatAreNoQsoAreCountedAndTakeNoNumber) {
    // The number 57 in a table of one row shows that numbering goes on from the highest number,
    // not from the count of rows.
    Store("JA9ZZZ", COrvDateTime(2000, 1, 1, 9, 0, 0), 57);
    // The last record promises a date of 8 bytes, ends after 4 and has no <eor>. It still becomes
    // a row, so that it can be refused with a reason.
    std::vector<CAdifImportRow> rows =
        Rows(Rec("JA1AAA", "20010101", "0100") + Rec("", "20010101", "0105") +
             Rec("JA2BBB", "", "0110") + Rec("JA3CCC", "20010101", "0115") +
             Rec("JA4DDD", "20010101", "0120") + "<call:6>JA5EEE<qso_date:8>2001");
    ASSERT_EQ(rows.size(), 6u);
    // The predicate gets the row's index from 0, so 4 is the fifth record, while the messages
    // count records from 1. A row not selected appears in none of the counts: 2 imported and 3
    // refused out of 6.
    const CAdifImportResult result =
        Import(rows, true, 10, [](int item) { return item != 4; });  // JA4DDD not selected
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(result.duplicates, 0);
    EXPECT_EQ(result.refused, 3);
    EXPECT_EQ(result.refusals, (std::vector<std::string>{
                                   "log.adi の 2 件目のﾚｺｰﾄﾞにはｺｰﾙｻｲﾝがありません｡",
                                   "log.adi の 3 件目のﾚｺｰﾄﾞには日付がありません｡",
                                   "log.adi の 6 件目のﾚｺｰﾄﾞはﾌｧｲﾙの終わりで途切れています｡"}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"57 JA9ZZZ 2000-01-01 09:00:00",
                                                  "58 JA1AAA 2001-01-01 10:00:00",
                                                  "59 JA3CCC 2001-01-01 10:15:00"}));
    EXPECT_EQ(rows[3].qso.NO, 59);  // the list can show the number given
}

TEST_F(AdifImportTest, AnAbortRollsBackEveryRowTheDialogAdded) {
    std::vector<CAdifImportRow> rows =
        Rows(Rec("JA1AAA", "20010101", "0100") + Rec("", "20010101", "0105") +
             Rec("JA2BBB", "20010101", "0110"));
    // The caller's transaction is already open when the import runs, as it is under the dialog,
    // and the first import's two QSOs wait in it uncommitted.
    CDbTransaction frame(db);
    EXPECT_EQ(Import(rows, false).imported, 2);
    bool abort = false;
    // Index 2 is reported before that record is examined, so JA3CCC has been added and the one
    // without a call sign refused, but JA4DDD is not reached.
    const CAdifImport::ProgressFn progress = [&](const CImportProgress& p) {
        if (p.index == 2) abort = true;
    };
    std::vector<CAdifImportRow> again =
        Rows(Rec("JA3CCC", "20020101", "0100") + Rec("", "20020101", "0105") +
             Rec("JA4DDD", "20020101", "0110"));
    const CAdifImportResult result = Import(again, true, 10, {}, progress, &abort);
    EXPECT_TRUE(result.aborted);
    EXPECT_TRUE(result.rolledBack);
    // The count tells what was done before the abort, although the rollback has taken that QSO out
    // again, along with the two of the first import.
    EXPECT_EQ(result.imported, 1);
    EXPECT_EQ(result.refused, 1);  // the records examined before the abort
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(db.InTransaction());  // begun again for what the dialog does next
}

TEST_F(AdifImportTest, TheChangesOfTheQsosAddedAreReportedAndTheSummarySaysItAll) {
    Store("JA1AAA", COrvDateTime(2001, 1, 1, 10, 0, 0), 1);
    const std::string longComment(300, 'x');
    std::vector<CAdifImportRow> rows =
        Rows(Rec("JA1AAA", "20010101", "0101", Tag("comment", longComment)) +  // duplicate
             Rec("JA2BBB", "20010101", "0200", Tag("comment", longComment)) +
             Rec("JA3CCC", "", "0300") + Rec("JA4DDD", "20010101", ""));
    const CAdifImportResult result = Import(rows, true);
    EXPECT_EQ(AdifImportSummary(result),
              "追加したQSO: 2 件\n"
              "重複のため追加しなかったQSO: 1 件\n"
              "取り込めなかったﾚｺｰﾄﾞ: 1 件\n\n"
              "取り込めなかった理由:\n"
              "log.adi の 3 件目のﾚｺｰﾄﾞには日付がありません｡\n\n"
              "変更して追加した項目:\n"
              "log.adi の 2 件目のﾚｺｰﾄﾞの REM1 を 255 ﾊﾞｲﾄに切り詰めました｡\n"
              "log.adi の 4 件目のﾚｺｰﾄﾞには時刻がないため 00:00 UTC としました｡");
    // The list shown and saved: every record, whatever became of it, in the file's order.
    EXPECT_EQ(AdifImportReportText(result, rows),
              "追加したQSO: 2 件\n"
              "重複のため追加しなかったQSO: 1 件\n"
              "取り込めなかったﾚｺｰﾄﾞ: 1 件\n\n"
              "1 件目のﾚｺｰﾄﾞ JA1AAA 2001-01-01 10:01 7.010 A1: ﾛｸﾞに ±10 分以内の同じﾊﾞﾝﾄﾞ、"
              "同じﾓｰﾄﾞのQSOがあるため追加しませんでした｡\n"
              "log.adi の 2 件目のﾚｺｰﾄﾞの REM1 を 255 ﾊﾞｲﾄに切り詰めました｡\n"
              "log.adi の 3 件目のﾚｺｰﾄﾞには日付がありません｡\n"
              "log.adi の 4 件目のﾚｺｰﾄﾞには時刻がないため 00:00 UTC としました｡\n");
    AdifSaveImportReport(result, rows, dir.File("結果.txt"));
    EXPECT_EQ(dir.ReadBytes("結果.txt"), AdifImportReportText(result, rows));
    EXPECT_THROW(AdifSaveImportReport(result, rows, dir.File("no folder/結果.txt")), COrvException);
}

TEST(AdifImportSummary, ListsTheFirstReasonsAndCountsTheRest) {
    CAdifImportResult result;
    // Three more than are listed. The reasons count from r0, so r19 is the twentieth and last one
    // shown, and r20 to r22 become the 3 of the closing line.
    result.refused = static_cast<int>(kAdifSummaryLines) + 3;
    for (int i = 0; i < result.refused; ++i) result.refusals.push_back("r" + std::to_string(i));
    const std::string text = AdifImportSummary(result);
    EXPECT_NE(text.find("\nr19\n(ほか 3 件)"), std::string::npos) << text;
    EXPECT_EQ(text.find("r20"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\n(ほか 3 件)")) << text;
}

// Works on files alone, without a database; ui keeps the messages shown, so a test can check their
// text and number.
class AdifImportFormTest : public ::testing::Test {
protected:
    CScriptedUi ui;
    CTempDir dir;
};

TEST_F(AdifImportFormTest, ListsTheRecordsAsTheLogListShowsThemAndSaysWhyOneIsNoQso) {
    dir.WriteBytes("wsjtx.adi",
                   Rec("JA1AAA/1", "20010101", "1530",
                       Tag("rst_sent", "-05") + Tag("rst_rcvd", "-12") + Tag("name", "太郎")) +
                       Rec("", "20010101", "1531"));
    CAdifImportForm form(&GetBandIndexOfText);
    ASSERT_TRUE(form.Load(dir.File("wsjtx.adi")));
    EXPECT_TRUE(ui.asked.empty());
    ASSERT_EQ(form.ItemCount(), 2);
    EXPECT_EQ(form.RefusedCount(), 1);
    const std::vector<std::string> first = {"1",   "JA1AAA/1", "太郎",  "",  "", "01-01-02 00:30",
                                            "-05", "-12",      "7.010", "A1"};
    for (int c = 0; c < static_cast<int>(first.size()); ++c)
        EXPECT_EQ(form.CellText(0, c), first[static_cast<std::size_t>(c)]) << c;
    EXPECT_EQ(form.DateOf(0), COrvDateTime(2001, 1, 2, 0, 30));
    EXPECT_EQ(form.CellText(1, 0), "2*");
    EXPECT_EQ(form.CellText(1, 1), "");
    EXPECT_EQ(form.CellText(1, 13), "wsjtx.adi の 2 件目のﾚｺｰﾄﾞにはｺｰﾙｻｲﾝがありません｡");
    EXPECT_FALSE(form.DateOf(1).IsValid());
    EXPECT_EQ(form.CellText(2, 0), "");
}

TEST_F(AdifImportFormTest, AFileThatCannotBeReadKeepsTheRowsAndOneWithoutRecordsSaysSo) {
    dir.WriteBytes("one.adi", Rec("JA1AAA", "20010101", "0100"));
    dir.WriteBytes("notes.txt", "no ADIF here\n");
    CAdifImportForm form(&GetBandIndexOfText);
    ASSERT_TRUE(form.Load(dir.File("one.adi")));
    EXPECT_EQ(form.Message(), "");
    EXPECT_FALSE(form.Load(dir.File("missing.adi")));
    EXPECT_EQ(form.Message(), dir.File("missing.adi") + " を開けません｡");
    EXPECT_EQ(form.ItemCount(), 1);
    EXPECT_TRUE(form.Load(dir.File("notes.txt")));
    EXPECT_EQ(form.Message(), "notes.txt にはQSOのﾚｺｰﾄﾞがありません｡");
    EXPECT_EQ(form.ItemCount(), 0);
    // The messages are the dialog's to show: the form opened no box.
    EXPECT_TRUE(ui.asked.empty());
}

}  // namespace
