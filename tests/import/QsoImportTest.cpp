#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/ImportSelection.h"
#include "import/QsoImport.h"
#include "import/QsoTextArray.h"
#include "store/KorvaneSet.h"
#include "support/EngineConnects.h"
#include "support/FaultyEngine.h"
#include "support/TempDir.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "util/OrvText.h"

namespace {

constexpr const char* kTable = "JA1ABC";

CQsoRecord Qso(std::string call, const char* date, std::string freq = "7.050",
               std::string mode = "CW", std::string code = "1001") {
    CQsoRecord r;
    r.CALL = std::move(call);
    r.DATE = COrvDateTime::Parse(date);
    r.FREQ = std::move(freq);
    r.MODE = std::move(mode);
    r.CODE = std::move(code);
    r.NAME = "太郎";
    return r;
}

// The rows as the import's items, every one selected.
CQsoImportItems Items(std::vector<CQsoRecord>& rows) {
    CQsoImportItems items;
    items.count = static_cast<int>(rows.size());
    items.record = [&rows](int item) { return &rows[static_cast<std::size_t>(item)]; };
    return items;
}

// A second connection to the log, opened through an engine that fails where a test tells it
// to, with the log table open on it.
struct CFaultyLog {
    explicit CFaultyLog(const std::string& connect) {
        db.OpenEx(connect);
        log.OpenLog(kTable);
    }
    CFaultyEngine engine;
    CDatabase db;
    CKorvaneSet log{&db};
};

// A log on a fresh SQLite file, its table open as the document opens it, each test's import
// inside a transaction as the document's import frame begins one.
class QsoImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.OpenEx("ODBC;Driver={SQLite3};Database=" + dir.File("log.db") + ";");
        db.ExecuteSQL(CKorvaneSet::CreateTableStatement(kTable));
        log.OpenLog(kTable);
    }

    // Every row of the table as number and call sign, in number order.
    std::vector<std::pair<std::int32_t, std::string>> Rows() {
        CKorvaneSet all(&db);
        all.m_strSort = "[NO]";
        all.Open(CRecordset::forwardOnly, CKorvaneSet::SelectAllStatement(kTable),
                 CRecordset::readOnly);
        std::vector<std::pair<std::int32_t, std::string>> rows;
        for (; !all.IsEOF(); all.MoveNext()) rows.emplace_back(all.m_record.NO, all.m_record.CALL);
        return rows;
    }

    CQsoImportResult Import(std::vector<CQsoRecord>& rows, bool duplicateCheck,
                            const CQsoImport::ProgressFn& progress = {},
                            const bool* abort = nullptr) {
        return CQsoImport(log, kTable).Run(Items(rows), duplicateCheck, progress, abort);
    }

    CTempDir dir;
    CDatabase db;
    CKorvaneSet log{&db};
};

TEST_F(QsoImportTest, ASecondImportWithTheCheckOnSkipsEveryRow) {
    std::vector<CQsoRecord> rows = {Qso("JA1AAA", "2001-01-01 10:00"),
                                    Qso("JA2BBB", "2001-01-02 11:30:15"),  // seconds kept
                                    Qso("JA3CCC", "")};                    // no date
    rows[2].DATE = COrvDateTime::Invalid();
    CDbTransaction frame(db);
    EXPECT_EQ(Import(rows, true).imported, 3);
    std::vector<CQsoRecord> again = rows;
    const CQsoImportResult second = Import(again, true);
    EXPECT_EQ(second.imported, 0);
    EXPECT_EQ(second.duplicates, 3);
    EXPECT_TRUE(second.added.empty());
    EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(QsoImportTest, TheCheckSkipsOnlyRowsThatMatchInEveryValuePresent) {
    std::vector<CQsoRecord> first = {Qso("JA1AAA", "2001-01-01 10:00")};
    Import(first, false);
    std::vector<CQsoRecord> rows = {
        Qso("JA1AAA", "2001-01-01 10:00"),                         // the same QSO
        Qso("JA1AAA", "2001-01-01 10:01"),                         // another minute
        Qso("JA1AAA", "2001-01-01 10:00", "14.050"),               // another band
        Qso("JA1AAA", "2001-01-01 10:00", "7.050", "SSB"),         // another mode
        Qso("JA1AAA", "2001-01-01 10:00", "7.050", "CW", "1002"),  // another code
        Qso("JA1AAA", "2001-01-01 10:00", "", "", ""),             // only call and date: matches
    };
    const CQsoImportResult result = Import(rows, true);
    EXPECT_EQ(result.duplicates, 2);
    ASSERT_EQ(result.added.size(), 4u);
    EXPECT_EQ(result.added[0].item, 1);
    EXPECT_EQ(result.added[3].item, 4);
}

// A file imported again: once many records have been found in the log, the log's values are
// read and compared instead of asked for one by one; the answers stay those of the filter.
TEST_F(QsoImportTest, ALongFileImportedAgainIsSkippedAndItsNewRowsStillAdded) {
    std::vector<CQsoRecord> first;
    for (int i = 0; i < 40; ++i)
        first.push_back(Qso("JA1A" + std::to_string(i), "2001-01-01 10:00:30"));
    first[7].CODE.clear();
    first[8].DATE = COrvDateTime::Invalid();
    Import(first, false);

    std::vector<CQsoRecord> again = first;
    again.push_back(Qso("JA1A3", "2001-01-01 10:00:30", "", "", ""));  // fewer values: matches
    again.push_back(Qso("JA1A3", "2001-01-01 10:00:31"));              // another second
    again.push_back(Qso("JA1A3", "2001-01-01 10:00:31"));              // just added
    again.push_back(Qso("JA1A7", "2001-01-01 10:00:30"));  // a code the stored row lacks
    const CQsoImportResult result = Import(again, true);
    EXPECT_EQ(result.duplicates, 42);
    ASSERT_EQ(result.added.size(), 2u);
    EXPECT_EQ(result.added[0].item, 41);
    EXPECT_EQ(result.added[1].item, 43);
    EXPECT_EQ(Rows().size(), 42u);
}

// Reading a large log's rows for the check takes long: progress goes on being called meanwhile,
// with the same item, and an abort set then stops the import before the next item.
TEST_F(QsoImportTest, AnAbortWhileTheLogsRowsAreReadStopsBeforeTheNextItem) {
    std::vector<CQsoRecord> stored;
    for (int i = 0; i < 3000; ++i)
        stored.push_back(Qso("JA1A" + std::to_string(i), "2001-01-01 10:00"));
    Import(stored, false);

    // The 32nd duplicate has the log's rows read; new QSOs follow.
    std::vector<CQsoRecord> again(stored.begin(), stored.begin() + 32);
    again.push_back(Qso("JA9NEW", "2002-01-01 10:00"));
    again.push_back(Qso("JA9NEW", "2002-01-01 10:05"));
    bool abort = false;
    std::vector<int> seen;
    const CQsoImport::ProgressFn progress = [&](const CImportProgress& p) {
        if (!seen.empty() && p.index == seen.back()) abort = true;
        seen.push_back(p.index);
    };
    const CQsoImportResult result = Import(again, true, progress, &abort);
    EXPECT_TRUE(result.aborted);
    EXPECT_EQ(result.duplicates, 32);
    EXPECT_EQ(result.imported, 0);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[seen.size() - 3], 31);
    EXPECT_EQ(seen[seen.size() - 2], 31);  // during the reading
    EXPECT_EQ(seen.back(), 32);            // the next item, reported and not examined
    EXPECT_EQ(Rows().size(), 3000u);
}

TEST_F(QsoImportTest, ACallSignWithAQuoteIsMatchedAsText) {
    std::vector<CQsoRecord> rows = {Qso("JA1'X", "2001-01-01 10:00"),
                                    Qso("X' OR '1'='1", "2001-01-01 10:00")};
    EXPECT_EQ(Import(rows, true).imported, 2);
    std::vector<CQsoRecord> again = {Qso("JA1'X", "2001-01-01 10:00"),
                                     Qso("JA9'Y", "2001-01-01 10:00")};
    const CQsoImportResult result = Import(again, true);
    EXPECT_EQ(result.duplicates, 1);
    ASSERT_EQ(result.added.size(), 1u);
    EXPECT_EQ(result.added[0].item, 1);
    const auto stored = Rows();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].second, "JA1'X");
    EXPECT_EQ(stored[1].second, "X' OR '1'='1");
}

struct NumberCase {
    const char* name;
    std::int32_t highest;  // 0: an empty log
    std::int32_t first;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class QsoImportNumbers : public QsoImportTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(QsoImportNumbers, NumberOnFromTheHighestWithoutSkippedRows) {
    if (GetParam().highest != 0) {
        CQsoRecord stored = Qso("JA1OLD", "2000-01-01 00:00");
        log.AddRecord(stored, GetParam().highest);
    }
    // The rows carry numbers of their own, never stored; item 2 is not selected, item 3 is a
    // duplicate of item 1.
    std::vector<CQsoRecord> rows = {
        Qso("JA1AAA", "2001-01-01 10:00"), Qso("JA2BBB", "2001-01-01 10:05"),
        Qso("JA3CCC", "2001-01-01 10:10"), Qso("JA1AAA", "2001-01-01 10:00"),
        Qso("JA4DDD", "2001-01-01 10:15")};
    for (CQsoRecord& r : rows) r.NO = 999;
    CQsoImportItems items = Items(rows);
    items.isSelected = [](int item) { return item != 2; };
    const CQsoImportResult result = CQsoImport(log, kTable).Run(items, true);

    const std::int32_t n = GetParam().first;
    ASSERT_EQ(result.added.size(), 3u);
    EXPECT_EQ(result.added[0].item, 0);
    EXPECT_EQ(result.added[0].number, n);
    EXPECT_EQ(result.added[1].item, 1);
    EXPECT_EQ(result.added[1].number, n + 1);
    EXPECT_EQ(result.added[2].item, 4);
    EXPECT_EQ(result.added[2].number, n + 2);
    EXPECT_EQ(rows[4].NO, n + 2);  // the list shows the number given
    EXPECT_EQ(rows[2].NO, 999);
    const auto stored = Rows();
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back(), std::make_pair(n + 2, std::string("JA4DDD")));
}

INSTANTIATE_TEST_SUITE_P(QsoImport, QsoImportNumbers,
                         ::testing::Values(NumberCase{"IntoAnEmptyLog", 0, 1},
                                           NumberCase{"AfterNumber120", 120, 121},
                                           NumberCase{"AfterNumber57", 57, 58}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(QsoImportTest, TextRowsFromTheLineAfterTheFieldNamesGetTheirNumbersBack) {
    const std::string line =
        "NO\tCALL\tPTBL\tCODE\tGL\tFREQ\tMODE\tNAME\tQSL\tSEND\tRCV\tDATE\tHIS\t"
        "MY\tQTH\tREM1\tREM2\r\n"
        "7\tJA1AAA\t\t1001\t\t7.050\tCW\t\t\t\t\t2001-01-01 10:00\t\t\t\t\t\r\n"
        "8\tJA2BBB\t\t1002\t\t7.050\tCW\t\t\t\t\t2001-01-01 10:05\t\t\t\t\t\r\n";
    dir.WriteBytes("qso.txt", OrvUtf8ToCp932(line));
    CQsoTextArray text;
    text.Load(dir.File("qso.txt"));
    ASSERT_EQ(text.GetSize(), 3);
    const CQsoImportResult result =
        CQsoImport(log, kTable).Run(QsoTextImportItems(text, true, {}), false);
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(text.GetAt(0).NO, 0);  // the field names are never imported
    EXPECT_EQ(text.GetAt(1).NO, 1);
    EXPECT_EQ(text.GetAt(2).NO, 2);
    EXPECT_EQ(Rows(),
              (std::vector<std::pair<std::int32_t, std::string>>{{1, "JA1AAA"}, {2, "JA2BBB"}}));
}

TEST_F(QsoImportTest, TheDateRangeOfTheSelectionTakesItsStartAndNotItsEnd) {
    std::vector<CQsoRecord> rows = {
        Qso("JA1AAA", "2000-12-31 23:59"), Qso("JA2BBB", "2001-01-01 00:00"),
        Qso("JA3CCC", "2001-01-31 23:59"), Qso("JA4DDD", "2001-02-01 00:00")};
    const CImportDateRange range = CImportDateRange::Parse("2001-01-01 00:00", "2001-02-01 00:00");
    ASSERT_FALSE(range.Refusal());
    CQsoImportItems items = Items(rows);
    items.isSelected = [&](int item) {
        return range.Contains(rows[static_cast<std::size_t>(item)].DATE);
    };
    CQsoImport(log, kTable).Run(items, false);
    EXPECT_EQ(Rows(),
              (std::vector<std::pair<std::int32_t, std::string>>{{1, "JA2BBB"}, {2, "JA3CCC"}}));
}

TEST_F(QsoImportTest, AnAbortRollsBackEveryImportOfTheDialogAndBeginsAgain) {
    db.ExecuteSQL("INSERT INTO [JA1ABC] ([NO], [CALL]) VALUES (5, 'JA1KEEP')");
    CDbTransaction frame(db);
    std::vector<CQsoRecord> first = {Qso("JA1AAA", "2001-01-01 10:00")};
    EXPECT_EQ(Import(first, true).imported, 1);

    std::vector<CQsoRecord> second = {Qso("JA2BBB", "2001-01-01 10:05"),
                                      Qso("JA3CCC", "2001-01-01 10:10"),
                                      Qso("JA4DDD", "2001-01-01 10:15")};
    bool abort = false;
    std::vector<CImportProgress> seen;
    const CQsoImport::ProgressFn progress = [&](const CImportProgress& p) {
        seen.push_back(p);
        if (p.index == 2) abort = true;  // the operator confirms the abort during item 2
    };
    const CQsoImportResult result = Import(second, true, progress, &abort);
    EXPECT_TRUE(result.aborted);
    EXPECT_TRUE(result.rolledBack);
    EXPECT_EQ(result.imported, 2);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].imported, 2);
    EXPECT_TRUE(db.InTransaction());
    EXPECT_EQ(Rows(), (std::vector<std::pair<std::int32_t, std::string>>{{5, "JA1KEEP"}}));

    // The dialog goes on in the new transaction; 完了 keeps what is added after the abort.
    std::vector<CQsoRecord> third = {Qso("JA5EEE", "2001-01-01 10:20")};
    EXPECT_EQ(Import(third, true).added.at(0).number, 6);
    frame.Commit();
    EXPECT_EQ(Rows(),
              (std::vector<std::pair<std::int32_t, std::string>>{{5, "JA1KEEP"}, {6, "JA5EEE"}}));
}

TEST_F(QsoImportTest, AnAbortWithoutTheDialogsTransactionKeepsWhatWasAdded) {
    std::vector<CQsoRecord> rows = {Qso("JA2BBB", "2001-01-01 10:05"),
                                    Qso("JA3CCC", "2001-01-01 10:10")};
    bool abort = false;
    const CQsoImport::ProgressFn progress = [&](const CImportProgress& p) {
        if (p.index == 1) abort = true;
    };
    const CQsoImportResult result = Import(rows, false, progress, &abort);
    EXPECT_TRUE(result.aborted);
    EXPECT_FALSE(result.rolledBack);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Rows(), (std::vector<std::pair<std::int32_t, std::string>>{{1, "JA2BBB"}}));
}

// A failure stops the loop after the rows before it, which stay in the dialog's transaction;
// the log recordset is not left half-way through adding a row.
TEST_F(QsoImportTest, AFailureLeavesTheRowsBeforeItInTheTransaction) {
    CFaultyLog faulty("ODBC;Driver={SQLite3};Database=" + dir.File("log.db") + ";");
    std::vector<CQsoRecord> rows = {Qso("JA1AAA", "2001-01-01 10:00"),
                                    Qso("JA2BBB", "2001-01-01 10:05"),
                                    Qso("JA3CCC", "2001-01-01 10:10")};
    CDbTransaction frame(faulty.db);
    CQsoImport import(faulty.log, kTable);
    faulty.engine.Fail(DbCall::insert, 2, DB_ERROR_ENGINE_FAILURE, "ディスクがいっぱいです。");
    EXPECT_THROW(import.Run(Items(rows), false), CDBException);
    EXPECT_EQ(import.GetResult().imported, 1);
    EXPECT_FALSE(faulty.log.IsAddingOrEditing());
    EXPECT_TRUE(faulty.db.InTransaction());
    frame.Commit();
    EXPECT_EQ(Rows(), (std::vector<std::pair<std::int32_t, std::string>>{{1, "JA1AAA"}}));
}

// The import on every engine the log can be on; on a server the rows go many at a time.
class QsoImportOnEveryEngine : public ::testing::TestWithParam<CEngineConnect> {
protected:
    void SetUp() override {
        if (const auto reason = GetParam().unavailable()) GTEST_SKIP() << *reason;
        db.OpenEx(GetParam().make(dir.File("log.db")));
        db.ExecuteSQL(CKorvaneSet::CreateTableStatement(kTable));
        db.ExecuteSQL("INSERT INTO [JA1ABC] ([NO], [CALL]) VALUES (5, 'JA1KEEP')");
        log.OpenLog(kTable);
    }

    CQsoImportResult Import(std::vector<CQsoRecord>& rows, bool duplicateCheck,
                            const CQsoImport::ProgressFn& progress = {},
                            const bool* abort = nullptr) {
        return CQsoImport(log, kTable).Run(Items(rows), duplicateCheck, progress, abort);
    }

    // The numbers and call signs of the stored rows, as another program sees them.
    std::vector<std::pair<std::int32_t, std::string>> Rows() {
        CDatabase other;
        other.OpenEx(GetParam().make(dir.File("log.db")));
        CKorvaneSet all(&other);
        all.m_strSort = "[NO]";
        all.Open(CRecordset::forwardOnly, CKorvaneSet::SelectAllStatement(kTable),
                 CRecordset::readOnly);
        std::vector<std::pair<std::int32_t, std::string>> rows;
        for (; !all.IsEOF(); all.MoveNext()) rows.emplace_back(all.m_record.NO, all.m_record.CALL);
        return rows;
    }

    static std::vector<CQsoRecord> Many(int count) {
        std::vector<CQsoRecord> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back(Qso("JA" + std::to_string(i), "2001-01-01 10:00"));
        return rows;
    }

    CTempDir dir;
    CDatabase db;
    CKorvaneSet log{&db};
};

INSTANTIATE_TEST_SUITE_P(Engines, QsoImportOnEveryEngine, ::testing::ValuesIn(EngineConnects()),
                         EngineConnectName);

// Rows are numbered on from the log's largest number; the check finds a record the log held
// and one the same import added just before.
TEST_P(QsoImportOnEveryEngine, RowsAreNumberedOnAndTheCheckSeesRowsJustAdded) {
    CDbTransaction frame(db);
    std::vector<CQsoRecord> many = Many(6000);  // more than a server's batch
    const CQsoImportResult first = Import(many, false);
    EXPECT_EQ(first.imported, 6000);
    EXPECT_EQ(first.added.back().number, 6005);
    std::vector<CQsoRecord> again = {many[10], Qso("JA1NEW", "2001-01-02 10:00"),
                                     Qso("JA1NEW", "2001-01-02 10:00")};
    const CQsoImportResult second = Import(again, true);
    EXPECT_EQ(second.duplicates, 2);
    ASSERT_EQ(second.added.size(), 1u);
    EXPECT_EQ(second.added[0].number, 6006);
    frame.Commit();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 6002u);
    for (std::size_t i = 1; i <= 6000; ++i)
        ASSERT_EQ(rows[i], std::make_pair(static_cast<std::int32_t>(i + 5), many[i - 1].CALL));
    EXPECT_EQ(rows.back(), std::make_pair(6006, std::string("JA1NEW")));
}

// A row the database refuses stops the import after the rows before it, which stay in the
// transaction; the result and the records' numbers tell what was added, also when the refused
// row was one of many held back.
TEST_P(QsoImportOnEveryEngine, ARefusedRowStopsTheImportAfterTheRowsBeforeIt) {
    db.ExecuteSQL("CREATE UNIQUE INDEX [JA1ABC_ONE_CALL] ON [JA1ABC] ([CALL])");
    CDbTransaction frame(db);
    std::vector<CQsoRecord> many = Many(6000);
    many[5200].CALL = many[3].CALL;                  // in the second of a server's batches
    for (CQsoRecord& record : many) record.NO = 77;  // as a file gives them
    CQsoImport import(log, kTable);
    EXPECT_THROW(import.Run(Items(many), false), CDBException);
    EXPECT_EQ(import.GetResult().imported, 5200);
    ASSERT_EQ(import.GetResult().added.size(), 5200u);
    EXPECT_EQ(import.GetResult().added.back().item, 5199);
    EXPECT_EQ(many[5199].NO, 5205);
    EXPECT_EQ(many[5200].NO, 77);
    EXPECT_EQ(many[5999].NO, 77);
    EXPECT_FALSE(log.IsAddingOrEditing());
    frame.Commit();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 5201u);
    EXPECT_EQ(rows.back(), std::make_pair(5205, many[5199].CALL));
}

// An abort takes back every row of the dialog's transaction, those not yet written included;
// the import after it numbers on as before.
TEST_P(QsoImportOnEveryEngine, AnAbortTakesBackRowsWrittenAndRowsHeld) {
    CDbTransaction frame(db);
    std::vector<CQsoRecord> many = Many(6000);
    bool abort = false;
    const CQsoImportResult result = Import(
        many, false, [&](const CImportProgress& p) { abort = abort || p.index == 5500; }, &abort);
    EXPECT_TRUE(result.rolledBack);
    std::vector<CQsoRecord> one = {Qso("JA1ONE", "2001-01-02 10:00")};
    EXPECT_EQ(Import(one, false).added.at(0).number, 6);
    frame.Commit();
    EXPECT_EQ(Rows(),
              (std::vector<std::pair<std::int32_t, std::string>>{{5, "JA1KEEP"}, {6, "JA1ONE"}}));
}

// A failure that is not a row's own (here a look-up of the check) comes while rows are held
// back: those rows are written before the import stops, and the result names exactly the rows
// the log then holds.
TEST_P(QsoImportOnEveryEngine, AFailureWhileRowsAreHeldLeavesTheResultExact) {
    CFaultyLog faulty(GetParam().make(dir.File("log.db")));
    CDbTransaction frame(faulty.db);
    std::vector<CQsoRecord> many = Many(100);
    for (CQsoRecord& record : many) record.NO = 77;
    CQsoImport import(faulty.log, kTable);
    faulty.engine.Fail(DbCall::openCursor, 40, DB_ERROR_ENGINE_FAILURE, "接続が切れました。");
    EXPECT_THROW(import.Run(Items(many), true), CDBException);
    EXPECT_FALSE(faulty.engine.Pending());
    const int imported = import.GetResult().imported;
    ASSERT_GT(imported, 0);
    ASSERT_EQ(import.GetResult().added.size(), static_cast<std::size_t>(imported));
    EXPECT_EQ(many[static_cast<std::size_t>(imported - 1)].NO, imported + 5);
    EXPECT_EQ(many[static_cast<std::size_t>(imported)].NO, 77);
    frame.Commit();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(imported) + 1);
    EXPECT_EQ(rows.back(),
              std::make_pair(imported + 5, many[static_cast<std::size_t>(imported - 1)].CALL));
}

// A held row that fails while another part of the program runs a statement is that statement's
// failure; the import then adds no more rows, and its result still names exactly those stored.
TEST_P(QsoImportOnEveryEngine, AHeldRowFailingInAnotherStatementStopsTheImportExactly) {
    db.ExecuteSQL("CREATE UNIQUE INDEX [JA1ABC_ONE_CALL] ON [JA1ABC] ([CALL])");
    CDbTransaction frame(db);
    std::vector<CQsoRecord> many = Many(100);
    many[30].CALL = many[3].CALL;
    for (CQsoRecord& record : many) record.NO = 77;
    bool elsewhereFailed = false;
    const auto progress = [&](const CImportProgress& p) {
        if (p.index != 50) return;
        try {
            db.ExecuteSQL("UPDATE [JA1ABC] SET [REM1] = 'seen' WHERE [NO] = 5");
        } catch (const CDBException&) {
            elsewhereFailed = true;
        }
    };
    CQsoImport import(log, kTable);
    EXPECT_THROW(import.Run(Items(many), false, progress), CDBException);
    const int imported = import.GetResult().imported;
    EXPECT_EQ(imported, 30);
    EXPECT_EQ(many[29].NO, 35);
    EXPECT_EQ(many[30].NO, 77);
    EXPECT_EQ(elsewhereFailed, GetParam().name != std::string("BuiltInSqlite"));
    frame.Commit();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(imported) + 1);
    EXPECT_EQ(rows.back(), std::make_pair(35, many[29].CALL));
}

}  // namespace
