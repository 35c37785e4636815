/*
 * Runs CThlTextImport against a SQLite file that already holds a log table with one QSO, and
 * checks that a run makes the target table anew, fills it row by row and leaves the log as it was.
 * Run works inside the transaction its caller has opened: an abort rolls all of it back and begins
 * another, while a failure keeps the rows already added. The fixture reads the tables back through
 * CKorvaneSet, the same recordset that reads a log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "import/ThlTextArray.h"
#include "import/ThlTextImport.h"
#include "store/KorvaneSet.h"
#include "support/FaultyEngine.h"
#include "support/TempDir.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvException.h"

namespace {

constexpr const char* kLogTable = "JA1ABC";

CThlTextRow Row(std::string call, std::string name = "太郎") {
    return {std::move(call), std::move(name), "1001", "東京都千代田区", "ﾃｽﾄ"};
}

std::vector<CThlTextRow> Rows(std::initializer_list<const char*> calls) {
    std::vector<CThlTextRow> rows;
    for (const char* call : calls) rows.push_back(Row(call));
    return rows;
}

// A log JA1ABC with one QSO on a fresh SQLite file, as the document holds it.
class ThlTextImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.OpenEx("ODBC;Driver={SQLite3};Database=" + dir.File("log.db") + ";");
        db.ExecuteSQL(CKorvaneSet::CreateTableStatement(kLogTable));
        db.ExecuteSQL("INSERT INTO [JA1ABC] ([NO], [CALL]) VALUES (1, 'JA9LOG')");
    }

    // Every row of a table in table order; throws CDBException when the table is missing.
    std::vector<CQsoRecord> Table(const std::string& table) {
        CKorvaneSet set(&db);
        set.Open(CRecordset::forwardOnly, CKorvaneSet::SelectAllStatement(table),
                 CRecordset::readOnly);
        std::vector<CQsoRecord> rows;
        // Each move overwrites m_record, so a copy is stored for each row.
        for (; !set.IsEOF(); set.MoveNext()) rows.push_back(set.m_record);
        return rows;
    }
    std::vector<std::string> Calls(const std::string& table) {
        std::vector<std::string> calls;
        for (const CQsoRecord& r : Table(table)) calls.push_back(r.CALL);
        return calls;
    }
    // Opening is the test: a missing table makes Table throw. Any other database error counts as
    // missing too.
    bool Exists(const std::string& table) {
        try {
            Table(table);
            return true;
        } catch (const CDBException&) {
            return false;
        }
    }

    CThlTextImportResult Import(const std::string& table, const std::vector<CThlTextRow>& rows,
                                bool duplicateCheck = false,
                                const CThlTextImport::ProgressFn& progress = {},
                                const bool* abort = nullptr) {
        return CThlTextImport(db, kLogTable).Run(table, rows, duplicateCheck, progress, abort);
    }

    // Declared before db and therefore destroyed after it: the connection is gone before the
    // directory that holds its file.
    CTempDir dir;
    CDatabase db;
};

// Names as typed, also those that would change a statement written bare: each names a table.
class ThlTextImportNames : public ThlTextImportTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(ThlTextImportNames, TheTableIsMadeAnewWithOnlyTheFiveColumnsFilled) {
    const std::string table = GetParam();
    // What the table held before, in other columns: gone with it.
    db.ExecuteSQL("CREATE TABLE " + SqlQuoteName(table) + " ([X] int)");
    db.ExecuteSQL("INSERT INTO " + SqlQuoteName(table) + " ([X]) VALUES (7)");

    const std::vector<CThlTextRow> rows = {Row("JA1AAA"), {"", "", "", "", ""}, Row("JA2BBB")};
    const CThlTextImportResult result = Import(table, rows);
    EXPECT_EQ(result.imported, 3);
    EXPECT_EQ(result.skipped, 0);
    EXPECT_FALSE(result.aborted);

    const std::vector<CQsoRecord> stored = Table(table);
    ASSERT_EQ(stored.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The expected record comes from FillRecord, so the literal checks after the loop are what
        // would show a text that FillRecord itself puts in the wrong field.
        CQsoRecord expected;
        rows[i].FillRecord(expected);
        EXPECT_TRUE(stored[i].SameData(expected)) << i;
        EXPECT_EQ(stored[i].NO, 0);
        EXPECT_EQ(stored[i].DATE, COrvDateTime());
        EXPECT_EQ(stored[i].MODE, "");
    }
    EXPECT_EQ(stored[0].NAME, "太郎");
    EXPECT_EQ(stored[2].REM2, "ﾃｽﾄ");
    CKorvaneSet set(&db);
    set.Open(CRecordset::forwardOnly, CKorvaneSet::SelectAllStatement(table), CRecordset::readOnly);
    // The remade table has all 17 columns of a log, not just the five that are filled, which lets
    // a log recordset read it.
    EXPECT_EQ(
        set.GetColumnNames(),
        (std::vector<std::string>{"NO", "CALL", "PTBL", "DATE", "HIS", "MY", "FREQ", "MODE", "GL",
                                  "CODE", "NAME", "QTH", "QSL", "SEND", "RCV", "REM1", "REM2"}));
    set.Close();
    // The name with DROP TABLE in it would remove the log if its closing bracket were written into
    // the statement undoubled.
    EXPECT_EQ(Calls(kLogTable), std::vector<std::string>{"JA9LOG"});
}

INSTANTIATE_TEST_SUITE_P(ThlTextImport, ThlTextImportNames,
                         ::testing::Values("HAMLOG", "7K1ABC/1", "X] ; DROP TABLE [JA1ABC",
                                           "QTH一覧"),
                         [](const testing::TestParamInfo<const char*>& c) {
                             // Test names may hold only letters, digits and underscores, so a case
                             // is named by its index and not by its table.
                             return "Name" + std::to_string(c.index);
                         });

TEST_F(ThlTextImportTest, TheDuplicateCheckKeepsTheFirstOfEqualCallsAndEveryEmptyOne) {
    const std::vector<CThlTextRow> rows =
        Rows({"JA1AAA", "", "JA1AAA", "ja1aaa", "", "JA2'B", "JA2'B", "JA3CCC", "JA1AAA"});
    // The second and third JA1AAA and the second JA2'B are skipped, 3 of 9. Both empty calls stay
    // and ja1aaa counts as another call, which leaves 6.
    const CThlTextImportResult checked = Import("HAMLOG", rows, true);
    EXPECT_EQ(checked.imported, 6);
    EXPECT_EQ(checked.skipped, 3);
    // SQLite tells the case of a call apart, as its "=" does.
    EXPECT_EQ(Calls("HAMLOG"),
              (std::vector<std::string>{"JA1AAA", "", "ja1aaa", "", "JA2'B", "JA3CCC"}));

    // The run replaces the table of the run before: 9 rows, not 6 and 9 together.
    const CThlTextImportResult unchecked = Import("HAMLOG", rows, false);
    EXPECT_EQ(unchecked.imported, 9);
    EXPECT_EQ(unchecked.skipped, 0);
    EXPECT_EQ(Calls("HAMLOG").size(), 9u);
}

TEST_F(ThlTextImportTest, TheCallGoesIntoTheFilterAsAQuotedText) {
    EXPECT_EQ(CThlTextImport::CallFilter("JA2'B"), "CALL='JA2''B'");
    // Doubling each quote keeps the whole text one literal. Left single, the quote after X would
    // end it and OR '1'='1' would match every row.
    EXPECT_EQ(CThlTextImport::CallFilter("X' OR '1'='1"), "CALL='X'' OR ''1''=''1'");
    // A case variant is asked of the database with that filter: the quote does not break it.
    const CThlTextImportResult result =
        Import("HAMLOG", Rows({"x' OR '1'='1", "X' OR '1'='1", "X' OR '1'='1"}), true);
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(Calls("HAMLOG"), (std::vector<std::string>{"x' OR '1'='1", "X' OR '1'='1"}));
}

TEST_F(ThlTextImportTest, AnAbortRollsBackEveryRunOfTheDialogAndBeginsAgain) {
    // The table as it was before the dialog opened.
    Import("HAMLOG", Rows({"JA1OLD"}));
    // The frame stands for the dialog's transaction. JA1OLD was stored before it, so that row is
    // what the rollback has to bring back, although HAMLOG is remade in between.
    CDbTransaction frame(db);
    EXPECT_EQ(Import("HAMLOG", Rows({"JA1AAA", "JA2BBB"})).imported, 2);
    Import("NEWTABLE", Rows({"JA5NEW"}));

    bool abort = false;
    std::vector<CImportProgress> seen;
    const CThlTextImport::ProgressFn progress = [&](const CImportProgress& p) {
        seen.push_back(p);
        if (p.index == 2) abort = true;  // the operator confirms the abort during row 2
    };
    const CThlTextImportResult result =
        Import("HAMLOG", Rows({"JA3CCC", "JA4DDD", "JA5EEE", "JA6FFF"}), false, progress, &abort);
    EXPECT_TRUE(result.aborted);
    EXPECT_TRUE(result.rolledBack);
    // The callback runs before the row it reports is added: three calls, two rows added. The count
    // still says 2 although the rollback has taken those rows away.
    EXPECT_EQ(result.imported, 2);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].imported, 2);
    EXPECT_TRUE(db.InTransaction());
    EXPECT_EQ(Calls("HAMLOG"), std::vector<std::string>{"JA1OLD"});
    // Making a table is part of the transaction too, so the rollback also removes the one made by
    // an earlier run.
    EXPECT_FALSE(Exists("NEWTABLE"));

    // The dialog goes on in the new transaction; 完了 keeps what it makes after the abort.
    EXPECT_EQ(Import("HAMLOG", Rows({"JA7GGG"})).imported, 1);
    // The frame can still commit although Run rolled back the transaction it began: this commit
    // ends the one begun in its place.
    frame.Commit();
    EXPECT_EQ(Calls("HAMLOG"), std::vector<std::string>{"JA7GGG"});
    EXPECT_EQ(Calls(kLogTable), std::vector<std::string>{"JA9LOG"});
}

struct RefusalCase {
    const char* name;
    const char* table;
    std::size_t rows;
    const char* message;
};

class ThlTextImportRefusals : public ThlTextImportTest,
                              public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ThlTextImportRefusals, SayWhyAndTouchNothing) {
    const RefusalCase& c = GetParam();
    const std::vector<CThlTextRow> rows(c.rows, Row("JA1AAA"));
    // RefusalMessage gives the reason without a run, and Run throws the same text before it
    // changes a table.
    EXPECT_EQ(CThlTextImport::RefusalMessage(c.table, rows.size(), kLogTable),
              std::optional<std::string>(c.message));
    try {
        Import(c.table, rows);
        ADD_FAILURE() << "imported";
    } catch (const COrvException& e) {
        EXPECT_EQ(e.ErrorMessage(), c.message);
    }
    EXPECT_EQ(Calls(kLogTable), std::vector<std::string>{"JA9LOG"});
    EXPECT_FALSE(Exists("HAMLOG"));
}

// The last case has two reasons at once, the log's own table and no rows, and the table is the one
// reported. The comparison ignores case, as SQLite does for table names, so ja1abc is the log's
// table too.
INSTANTIATE_TEST_SUITE_P(
    ThlTextImport, ThlTextImportRefusals,
    ::testing::Values(
        RefusalCase{"EmptyTableName", "", 2, "ﾃｰﾌﾞﾙ名を指定してください"},
        RefusalCase{"NoRows", "HAMLOG", 0, "ﾃｷｽﾄﾌｧｲﾙを読み込んでください"},
        RefusalCase{"TheLogsOwnTable", "JA1ABC", 2, "ﾛｸﾞのﾃｰﾌﾞﾙには取り込めません"},
        RefusalCase{"TheLogsOwnTableInSmallLetters", "ja1abc", 2, "ﾛｸﾞのﾃｰﾌﾞﾙには取り込めません"},
        RefusalCase{"TheLogsOwnTableWithoutRows", "JA1ABC", 0, "ﾛｸﾞのﾃｰﾌﾞﾙには取り込めません"}),
    [](const testing::TestParamInfo<RefusalCase>& c) { return std::string(c.param.name); });

// A failure stops the loop after the rows before it, which stay in the dialog's transaction;
// the recordset is not left half-way through adding a row.
TEST_F(ThlTextImportTest, AFailureLeavesTheRowsBeforeItInTheTransaction) {
    CFaultyEngine engine;
    CDatabase faulty;
    faulty.OpenEx("ODBC;Driver={SQLite3};Database=" + dir.File("log.db") + ";");
    CDbTransaction frame(faulty);
    CThlTextImport import(faulty, kLogTable);
    // The second insert fails: JA1AAA is in, JA2BBB is not, and the loop does not reach JA3CCC.
    engine.Fail(DbCall::insert, 2, DB_ERROR_ENGINE_FAILURE, "ディスクがいっぱいです。");
    try {
        import.Run("HAMLOG", Rows({"JA1AAA", "JA2BBB", "JA3CCC"}), true);
        ADD_FAILURE() << "no failure";
    } catch (const CDBException& e) {
        EXPECT_EQ(e.ErrorMessage(), "ディスクがいっぱいです。");
    }
    // Run threw and returned nothing, so the count is taken from the object, which is why it is
    // kept in a variable here.
    EXPECT_EQ(import.GetResult().imported, 1);
    EXPECT_TRUE(faulty.InTransaction());
    // The row becomes visible to db, another connection to the same file, only with the commit.
    frame.Commit();
    faulty.Close();
    EXPECT_EQ(Calls("HAMLOG"), std::vector<std::string>{"JA1AAA"});
}

}  // namespace
