#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <numeric>
#include <optional>
#include <span>
#include <thread>
#include <tuple>

#include "support/EngineConnects.h"
#include "support/FaultyEngine.h"
#include "support/TempDir.h"
#include "toolkit/db/ConnectString.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/Recordset.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvPath.h"

namespace {

// Names a test of a table of cases after its case.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// A small recordset with two bound fields, as the program's own recordsets bind theirs; the
// name bound to nameBytes bytes.
class CPairSet : public CRecordset {
public:
    explicit CPairSet(CDatabase* database, std::size_t nameBytes = 8)
        : CRecordset(database), m_nameBytes(nameBytes) {}
    std::int32_t id = 0;
    std::string name;
    COrvDateTime when;

protected:
    void DoFieldExchange(CFieldExchange& fx) override {
        fx.Int("[ID]", id);
        fx.Text("[Name]", name, m_nameBytes);
        fx.DateTime("[WHEN]", when);
    }

private:
    std::size_t m_nameBytes;
};

// A connection to a fresh database with one table [t], on the engine Connect() names.
template <class Base>
class CTableFixture : public Base {
protected:
    virtual std::string Connect() const = 0;
    // Why the engine cannot be reached here; the test is skipped then.
    virtual std::optional<std::string> Unavailable() const { return std::nullopt; }

    void SetUp() override {
        if (const auto reason = Unavailable()) GTEST_SKIP() << *reason;
        connect = Connect();
        db.OpenEx(connect);
        db.ExecuteSQL("CREATE TABLE [t] ([ID] int, [NAME] varchar(255), [WHEN] datetime)");
    }

    void Insert(int id, const std::string& name) {
        db.ExecuteSQL("INSERT INTO [t] VALUES (" + std::to_string(id) + ", '" + name +
                      "', '2001-02-03 04:05:06')");
    }

    std::vector<int> Ids(CPairSet& rs) {
        std::vector<int> ids;
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) ids.push_back(rs.id);
        return ids;
    }

    CTempDir dir;
    std::string connect;
    CDatabase db;
};

// What every engine does the same, run on each of them.
class DatabaseTest : public CTableFixture<::testing::TestWithParam<CEngineConnect>> {
protected:
    std::string Connect() const override { return GetParam().make(dir.File("log.db")); }
    std::optional<std::string> Unavailable() const override { return GetParam().unavailable(); }
};

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseTest, ::testing::ValuesIn(EngineConnects()),
                         EngineConnectName);

// What the built-in SQLite engine does with its files and its own statements.
class SqliteDatabaseTest : public CTableFixture<::testing::Test> {
protected:
    std::string Connect() const override { return BuiltInSqlite().make(dir.File("log.db")); }
};

TEST(ConnectString, PicksTheBuiltInEngineByDriver) {
    struct Case {
        const char* text;
        bool sqlite;
        const char* database;
    } cases[] = {
        {"ODBC;Driver={SQLite3};Database=/x/Korvane.db;DefaultDir=/x;", true, "/x/Korvane.db"},
        {"driver=sqlite3;database=a.db", true, "a.db"},
        {"ODBC;DRIVER={ SQLite3 };DATABASE={a;b.db}", true, "a;b.db"},
        {"ODBC;Driver={PostgreSQL Unicode};Server=localhost;", false, ""},
        {"ODBC;FILEDSN=/x/log.dsn", false, ""},
        {"ODBC;", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CConnectString parsed = CConnectString::Parse(c.text);
        EXPECT_EQ(parsed.NamesBuiltInSqlite(), c.sqlite);
        EXPECT_EQ(parsed.Get("Database"), c.database);
    }
}

// A value the program writes into a connection string reads back as it was: in braces when it
// holds ";" or braces, a "}" inside doubled, as ODBC has it.
TEST(ConnectString, WrittenValuesReadBackWhateverTheyHold) {
    struct Case {
        const char* value;
        const char* written;
    } cases[] = {
        {"/home/op/Korvane.db", "/home/op/Korvane.db"},
        {"/home/op;old/Korvane.db", "{/home/op;old/Korvane.db}"},
        {"/a}b/K.db", "{/a}}b/K.db}"},
        {"/a{b/K.db", "{/a{b/K.db}"},
        {"/x;}}y/K.db", "{/x;}}}}y/K.db}"},
        {" lead.db", "{ lead.db}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CConnectString::QuoteValue(c.value), c.written);
        const CConnectString parsed = CConnectString::Parse(
            std::string("ODBC;Driver={SQLite3};Database=") + c.written + ";DefaultDir=/z;");
        EXPECT_EQ(parsed.Get("Database"), c.value);
        EXPECT_EQ(parsed.Get("DefaultDir"), "/z");
        EXPECT_TRUE(parsed.NamesBuiltInSqlite());
        // The completed string the engine reports keeps the value as written.
        EXPECT_EQ(CConnectString::Parse(parsed.ToString()).Get("Database"), c.value);
    }
}

TEST_P(DatabaseTest, ConnectionReportsItsStateAndCompletedString) {
    EXPECT_TRUE(db.IsOpen());
    EXPECT_TRUE(db.CanTransact());
    // The completed string reaches the same database.
    const std::string completed = db.GetConnect();
    EXPECT_EQ(completed.rfind("ODBC;", 0), 0u);
    Insert(1, "a");
    CDatabase again;
    again.OpenEx(completed);
    CPairSet rs(&again);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t]");
    EXPECT_EQ(Ids(rs), std::vector<int>{1});
    db.Close();
    EXPECT_FALSE(db.IsOpen());
    EXPECT_THROW(db.ExecuteSQL("SELECT 1"), CDBException);
}

TEST_F(SqliteDatabaseTest, ConnectionFailuresAreDatabaseErrors) {
    CDatabase other;
    try {
        other.OpenEx("ODBC;Driver={SQLite3};Database=" + dir.File("missing/dir/x.db") + ";");
        FAIL() << "opened a file in a missing folder";
    } catch (const CDBException& e) {
        EXPECT_FALSE(e.ErrorMessage().empty());
    }
    // A file that is not a database fails at once, and not as the general error that would
    // make the program offer to create a table.
    dir.WriteBytes("junk.db", std::string(4096, 'x'));
    try {
        other.OpenEx("ODBC;Driver={SQLite3};Database=" + dir.File("junk.db") + ";");
        FAIL() << "opened a file that is not a database";
    } catch (const CDBException& e) {
        EXPECT_NE(e.m_nRetCode, SQL_ERROR);
        EXPECT_NE(e.ErrorMessage().find(dir.File("junk.db")), std::string::npos);
    }
    // A driver the program cannot reach: the message does not show the password.
    try {
        other.OpenEx("ODBC;Driver={NoSuchDriver};UID=me;PWD=secret;");
        FAIL();
    } catch (const CDBException& e) {
        EXPECT_EQ(e.ErrorMessage().find("secret"), std::string::npos);
        EXPECT_NE(e.m_nRetCode, SQL_ERROR);
    }
    EXPECT_FALSE(other.IsOpen());
}

// "NoCreat=1" (as the SQLite ODBC driver reads it) opens only a file that is there.
TEST_F(SqliteDatabaseTest, NoCreatOpensOnlyAFileThatIsThere) {
    CDatabase other;
    const std::string missing = dir.File("gone.db");
    try {
        other.OpenEx("ODBC;Driver={SQLite3};Database=" + missing + ";NoCreat=1;");
        FAIL() << "opened a missing file";
    } catch (const CDBException& e) {
        EXPECT_NE(e.m_nRetCode, SQL_ERROR);
        EXPECT_EQ(e.ErrorMessage(), "データベースファイル " + missing + " がありません。");
    }
    EXPECT_FALSE(OrvFileExists(missing));
    EXPECT_TRUE(other.OpenEx(connect + "NoCreat=1;"));
}

// A file that cannot be written (read-only media) is read, and a write says why it fails. A
// folder standing where the write-ahead log's shared-memory file goes makes it so whoever
// runs the test; sqlite opens it then with its own read-only open.
TEST_F(SqliteDatabaseTest, AFileThatCannotBeWrittenIsOpenedReadOnly) {
    Insert(1, "a");
    db.Close();
    ASSERT_FALSE(OrvFileExists(dir.File("log.db-shm")));
    ASSERT_EQ(::mkdir(dir.File("log.db-shm").c_str(), 0755), 0);

    ASSERT_TRUE(db.OpenEx(connect));
    CPairSet rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t]");
    EXPECT_EQ(Ids(rs), std::vector<int>{1});
    try {
        Insert(2, "b");
        FAIL() << "wrote a read-only file";
    } catch (const CDBException& e) {
        EXPECT_EQ(e.ErrorMessage(),
                  "データベース " + dir.File("log.db") + " は読み取り専用のため書き込めません。");
    }
    rs.Close();
    db.Close();
    ASSERT_EQ(::rmdir(dir.File("log.db-shm").c_str()), 0);
}

TEST_F(SqliteDatabaseTest, TheCompletedStringIsTheOneGiven) { EXPECT_EQ(db.GetConnect(), connect); }

TEST_P(DatabaseTest, MissingTableIsTheGeneralError) {
    CPairSet rs(&db);
    try {
        rs.Open(CRecordset::dynaset, "SELECT * FROM [nosuch]");
        FAIL();
    } catch (const CDBException& e) {
        EXPECT_EQ(e.m_nRetCode, SQL_ERROR);
        EXPECT_NE(e.ErrorMessage().find("nosuch"), std::string::npos);
    }
    EXPECT_FALSE(rs.IsOpen());
}

TEST_P(DatabaseTest, ExecuteSqlCountsTheRowsItsStatementsChanged) {
    struct Case {
        const char* sql;
        long long rows;
    };
    // After each statement the table holds the rows the earlier ones left.
    for (const Case& c : {
             Case{"INSERT INTO [t] ([ID], [NAME]) VALUES (1, 'a')", 1},
             Case{"INSERT INTO [t] ([ID], [NAME]) VALUES (2, 'b'); "
                  "INSERT INTO [t] ([ID], [NAME]) VALUES (3, 'c')",
                  2},
             Case{"UPDATE [t] SET [NAME]='x' WHERE [ID] >= 2", 2},
             Case{"SELECT * FROM [t]", 0},
             Case{"UPDATE [t] SET [NAME]='y' WHERE [ID] = 99", 0},
             Case{"CREATE TABLE [u] ([ID] int)", 0},
             Case{"DELETE FROM [t]", 3},
         }) {
        db.ExecuteSQL(c.sql);
        EXPECT_EQ(db.LastRowsChanged(), c.rows) << c.sql;
    }
}

// A failure carries its cause, whichever engine and driver said it, so that the operator reads
// it in Japanese; a disk that fills is made by holding the SQLite file to its size.
TEST_P(DatabaseTest, AFailureNamesItsCause) {
    const auto causeOf = [this](const std::string& sql) {
        try {
            db.ExecuteSQL(sql);
        } catch (const CDBException& e) {
            EXPECT_NE(DbErrorWithCause(e).find(e.ErrorMessage()), std::string::npos);
            return e.m_cause;
        }
        ADD_FAILURE() << sql << " did not fail";
        return DbCause::unknown;
    };
    EXPECT_EQ(causeOf("SELEC [ID] FROM [t]"), DbCause::syntax);
    EXPECT_EQ(causeOf("SELECT * FROM [nowhere]"), DbCause::missingObject);
    EXPECT_EQ(causeOf("UPDATE [t] SET [NOCOLUMN] = 1"), DbCause::missingObject);
    if (GetParam().name == PostgresThroughOdbc().name || GetParam().name == MariaThroughOdbc().name)
        return;
    Insert(1, "a");
    db.ExecuteSQL("PRAGMA max_page_count = 1");
    EXPECT_EQ(
        causeOf("INSERT INTO [t] ([ID], [NAME]) VALUES (2, '" + std::string(8000, 'x') + "')"),
        DbCause::full);
}

TEST_P(DatabaseTest, RolledBackTransactionLeavesNothing) {
    Insert(1, "kept");
    db.BeginTrans();
    Insert(2, "gone");
    CPairSet rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t]");
    rs.AddNew();
    rs.id = 3;
    rs.Update();
    db.Rollback();
    rs.Requery();
    EXPECT_EQ(Ids(rs), std::vector<int>{1});

    {
        CDbTransaction guard(db);
        Insert(4, "gone");
    }  // not committed: rolled back
    {
        CDbTransaction guard(db);
        Insert(5, "kept");
        guard.Commit();
    }
    rs.Requery();
    EXPECT_EQ(Ids(rs), (std::vector<int>{1, 5}));
}

// A commit can fail (here a deferred constraint, as a full disk or a lock would); the guard must
// still roll back so that the connection can begin again.
TEST_F(SqliteDatabaseTest, AFailedCommitIsRolledBack) {
    db.ExecuteSQL("PRAGMA foreign_keys = ON");
    db.ExecuteSQL("CREATE TABLE [p] ([ID] INTEGER PRIMARY KEY)");
    db.ExecuteSQL("CREATE TABLE [c] ([P] int REFERENCES [p]([ID]) DEFERRABLE INITIALLY DEFERRED)");
    {
        CDbTransaction guard(db);
        Insert(1, "gone");
        db.ExecuteSQL("INSERT INTO [c] VALUES (7)");
        EXPECT_THROW(guard.Commit(), CDBException);
    }
    EXPECT_FALSE(db.InTransaction());
    {
        CDbTransaction guard(db);
        Insert(2, "kept");
        EXPECT_NO_THROW(guard.Commit());
    }
    CPairSet rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t]");
    EXPECT_EQ(Ids(rs), std::vector<int>{2});
}

// A transaction writing every way the program writes, as a save or an import does: a failure
// anywhere in it, the commit included, leaves the table as it was, and the connection begins
// the next transaction as if nothing had happened.
TEST_P(DatabaseTest, AFailureAnywhereInATransactionRollsItAllBack) {
    Insert(1, "one");
    Insert(2, "two");
    auto rows = [this] {
        CPairSet rs(&db);
        rs.Open(CRecordset::dynaset, "SELECT * FROM [t] ORDER BY [ID]");
        std::vector<std::string> found;
        for (; !rs.IsEOF(); rs.MoveNext()) found.push_back(std::to_string(rs.id) + " " + rs.name);
        return found;
    };
    CFaultyEngine engine;
    CDatabase faulty;
    faulty.OpenEx(connect);
    auto work = [&faulty](bool commit) {
        CDbTransaction guard(faulty);
        faulty.ExecuteSQL("INSERT INTO [t] VALUES (3, 'three', NULL)");
        CPairSet rs(&faulty);
        rs.Open(CRecordset::dynaset, "SELECT * FROM [t] ORDER BY [ID]");
        rs.AddNew();
        rs.id = 4;
        rs.name = "four";
        rs.Update();
        rs.Edit();  // row 1
        rs.name = "uno";
        rs.Update();
        rs.MoveNext();
        rs.Delete();  // row 2
        if (commit) guard.Commit();
    };
    auto failed = [&] {
        try {
            work(true);
            return false;
        } catch (const CDBException& e) {
            EXPECT_EQ(e.m_nRetCode, DB_ERROR_ENGINE_FAILURE);
            EXPECT_EQ(e.ErrorMessage(), "ディスクがいっぱいです。");
            return true;
        }
    };
    auto statementsRun = [&engine] {
        return engine.Count(DbCall::execute) + engine.Count(DbCall::openCursor) +
               engine.Count(DbCall::insert) + engine.Count(DbCall::update) +
               engine.Count(DbCall::remove);
    };
    work(false);  // rolled back; tells how many statements there are to fail
    const int statements = statementsRun();
    EXPECT_EQ(statements, 5);  // the insert, the open, the add, the edit and the delete
    for (int n = 1; n <= statements; ++n) {
        SCOPED_TRACE(n);
        engine.Fail(DbCall::anyStatement, n, DB_ERROR_ENGINE_FAILURE, "ディスクがいっぱいです。");
        EXPECT_TRUE(failed());
        EXPECT_FALSE(engine.Pending());
        EXPECT_FALSE(faulty.InTransaction());
        EXPECT_EQ(rows(), (std::vector<std::string>{"1 one", "2 two"}));
    }
    engine.Fail(DbCall::commit, 1, DB_ERROR_ENGINE_FAILURE, "ディスクがいっぱいです。");
    EXPECT_TRUE(failed());
    EXPECT_FALSE(faulty.InTransaction());
    EXPECT_EQ(rows(), (std::vector<std::string>{"1 one", "2 two"}));
    EXPECT_EQ(engine.Failures(), statements + 1);
    EXPECT_EQ(engine.Count(DbCall::rollback), statements + 2);

    work(true);
    EXPECT_EQ(rows(), (std::vector<std::string>{"1 uno", "3 three", "4 four"}));
    EXPECT_EQ(engine.Count(DbCall::commit), 1);
    EXPECT_EQ(engine.Count(DbCall::begin), statements + 3);
}

TEST_P(DatabaseTest, FilterAndSortAreAppendedAndRememberedSeparately) {
    for (int i : {3, 1, 2}) Insert(i, "n" + std::to_string(i));
    CPairSet rs(&db);
    rs.m_strFilter = "[ID] > 1";
    rs.m_strSort = "[ID] DESC";
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t]");
    EXPECT_EQ(rs.GetSQL(), "SELECT * FROM [t] WHERE [ID] > 1 ORDER BY [ID] DESC");
    EXPECT_EQ(rs.GetRequerySQL(), "SELECT * FROM [t]");
    EXPECT_EQ(Ids(rs), (std::vector<int>{3, 2}));

    rs.m_strFilter.clear();
    rs.m_strSort = "[ID]";
    rs.Requery();
    EXPECT_EQ(Ids(rs), (std::vector<int>{1, 2, 3}));

    // A bare table name is a select of all its columns.
    CPairSet bare(&db);
    bare.Open(CRecordset::dynaset, "[t]");
    EXPECT_EQ(bare.GetRequerySQL(), "SELECT * FROM [t]");
    EXPECT_EQ(bare.GetRecordCount(), 3);
}

TEST_P(DatabaseTest, MovesAndPositionsOverAKeysetCursor) {
    for (int i = 1; i <= 5; ++i) Insert(i, "n");
    CPairSet rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t] ORDER BY [ID]", CRecordset::useBookmarks);
    EXPECT_FALSE(rs.IsBOF());
    EXPECT_EQ(rs.id, 1);
    rs.SetAbsolutePosition(4);
    EXPECT_EQ(rs.id, 4);
    EXPECT_EQ(rs.GetCurrentRecordIndex(), 3);
    rs.SetAbsolutePosition(-1);
    EXPECT_EQ(rs.id, 5);
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.GetCurrentRecordIndex(), -1);
    rs.SetAbsolutePosition(9);
    EXPECT_TRUE(rs.IsEOF());
    rs.SetAbsolutePosition(0);
    EXPECT_TRUE(rs.IsBOF());
    rs.MoveLast();
    EXPECT_EQ(rs.id, 5);
    rs.MovePrev();
    EXPECT_EQ(rs.id, 4);
}

TEST_P(DatabaseTest, EmptyResultIsBofAndEof) {
    CPairSet rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t]");
    EXPECT_TRUE(rs.IsBOF());
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.GetRecordCount(), 0);
    EXPECT_THROW(rs.Edit(), CDBException);
}

TEST_P(DatabaseTest, BookmarkStaysOnItsRowAcrossRequery) {
    for (int i = 1; i <= 5; ++i) Insert(i * 10, "n");
    CPairSet rs(&db);
    rs.m_strSort = "[ID] DESC";
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t]", CRecordset::useBookmarks);
    rs.SetAbsolutePosition(3);
    ASSERT_EQ(rs.id, 30);
    const CDbBookmark mark = rs.GetBookmark();

    // Rows before it come and go; the bookmark still finds row 30.
    Insert(60, "n");
    Insert(55, "n");
    db.ExecuteSQL("DELETE FROM [t] WHERE [ID] = 50");
    rs.Requery();
    rs.SetBookmark(mark);
    EXPECT_EQ(rs.id, 30);
    EXPECT_EQ(rs.GetCurrentRecordIndex(), 3);  // 60, 55, 40, 30

    db.ExecuteSQL("DELETE FROM [t] WHERE [ID] = 30");
    rs.Requery();
    EXPECT_THROW(rs.SetBookmark(mark), CDBException);
}

TEST_P(DatabaseTest, AddEditDeleteThroughTheRecordset) {
    Insert(1, "one");
    CPairSet rs(&db);
    // Sorted: a PostgreSQL table keeps no order of its own, an edited row moves.
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t] ORDER BY [ID]", CRecordset::useBookmarks);

    rs.AddNew();
    EXPECT_EQ(rs.id, 0);  // a new row starts empty
    rs.id = 2;
    rs.name = "two";
    rs.when = COrvDateTime(2024, 12, 31, 23, 59, 0);
    rs.Update();
    EXPECT_EQ(rs.id, 1);  // the buffer shows the current row again

    rs.Edit();
    rs.name = "uno";
    rs.Update();
    rs.Requery();
    EXPECT_EQ(Ids(rs), (std::vector<int>{1, 2}));
    rs.MoveFirst();
    EXPECT_EQ(rs.name, "uno");
    rs.MoveNext();
    EXPECT_EQ(rs.when.Format("%Y-%m-%d %H:%M:%S"), "2024-12-31 23:59:00");

    rs.Delete();
    EXPECT_TRUE(rs.IsDeleted());
    EXPECT_THROW(rs.Edit(), CDBException);
    rs.MoveFirst();
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF() || rs.IsDeleted());
    rs.Requery();
    EXPECT_EQ(Ids(rs), std::vector<int>{1});
}

TEST_P(DatabaseTest, RowDeletedBehindTheCursorReadsAsDeleted) {
    Insert(1, "a");
    Insert(2, "b");
    CPairSet rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t] ORDER BY [ID]");
    db.ExecuteSQL("DELETE FROM [t] WHERE [ID] = 2");
    rs.MoveNext();
    EXPECT_TRUE(rs.IsDeleted());
    EXPECT_FALSE(rs.IsEOF());
}

TEST_P(DatabaseTest, TextIsCutToTheBoundLengthAndEmptyTextIsNull) {
    CPairSet rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t]");
    rs.AddNew();
    rs.id = 1;
    rs.name = "ＡＢＣＤＥ";  // 10 bytes in CP932, bound with 8
    rs.Update();
    rs.AddNew();
    rs.id = 2;
    rs.name = "";
    rs.when = COrvDateTime::Null();
    rs.Update();
    rs.Requery();
    EXPECT_EQ(rs.name, "ＡＢＣＤ");
    rs.MoveNext();
    EXPECT_TRUE(rs.IsFieldNull(1));
    EXPECT_TRUE(rs.IsFieldNull(2));
    EXPECT_EQ(rs.when.GetStatus(), COrvDateTime::null);
    EXPECT_FALSE(rs.IsFieldNull(0));
    EXPECT_TRUE(rs.IsFieldNull(3));  // no such field
}

TEST_P(DatabaseTest, ForwardOnlyReadsOnceAndCannotWrite) {
    for (int i = 1; i <= 3; ++i) Insert(i, "n");
    CPairSet rs(&db);
    rs.Open(CRecordset::forwardOnly, "SELECT * FROM [t] ORDER BY [ID] DESC", CRecordset::readOnly);
    EXPECT_EQ(rs.id, 3);
    EXPECT_FALSE(rs.IsRecordCountFinal());
    EXPECT_THROW(rs.MovePrev(), CDBException);
    EXPECT_THROW(rs.AddNew(), CDBException);
    EXPECT_EQ(Ids(rs), (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(rs.IsRecordCountFinal());
    EXPECT_EQ(rs.GetRecordCount(), 3);
}

// Fields that take the row's texts read each row as fields that copy them: a text after a
// NULL, a shorter one after a longer, one cut to its field; and where the fields may not take
// them (a dynaset, one that can write), the row's own values stay as they were read.
TEST_P(DatabaseTest, FieldsThatTakeTheRowsTextsReadEveryRowAsCopiesDo) {
    db.ExecuteSQL("INSERT INTO [t] VALUES (1, 'ＡＢＣＤＥ', '2001-02-03 04:05:06')");
    db.ExecuteSQL("INSERT INTO [t] VALUES (2, NULL, NULL)");
    db.ExecuteSQL("INSERT INTO [t] VALUES (3, 'abcdefgh', '2001-02-03 04:05:06')");
    db.ExecuteSQL("INSERT INTO [t] VALUES (4, 'xy', '2001-02-03 04:05:06')");
    db.ExecuteSQL("INSERT INTO [t] VALUES (5, NULL, NULL)");
    const std::vector<std::string> expected = {"ＡＢＣＤ", "", "abcdefgh", "xy", ""};
    struct OpenCase {
        CRecordset::OpenType type;
        unsigned options;
        bool rowKept;
    };
    for (const OpenCase& c : {
             OpenCase{CRecordset::forwardOnly, CRecordset::readOnly, true},
             OpenCase{CRecordset::forwardOnly, CRecordset::readOnly | CRecordset::fieldsTakeValues,
                      false},
             OpenCase{CRecordset::forwardOnly, CRecordset::fieldsTakeValues, true},
             OpenCase{CRecordset::dynaset, CRecordset::fieldsTakeValues, true},
         }) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.options));
        CPairSet rs(&db);
        rs.Open(c.type, "SELECT * FROM [t] ORDER BY [ID]", c.options);
        std::vector<std::string> names;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            names.push_back(rs.name);
            EXPECT_EQ(rs.IsFieldNull(1), rs.name.empty());
            if (c.rowKept && rs.id == 3) {
                const auto* text = std::get_if<std::string>(&rs.GetRowValues()[1]);
                ASSERT_NE(text, nullptr);
                EXPECT_EQ(*text, "abcdefgh");
            }
        }
        EXPECT_EQ(names, expected);
    }
}

TEST_P(DatabaseTest, StatementsKeysCannotServeFallBackToReadOnlySnapshots) {
    Insert(1, "a");
    Insert(2, "a");
    Insert(3, "b");
    CPairSet rs(&db);
    rs.Open(CRecordset::dynaset,
            "SELECT max([ID]) AS [ID], [NAME] FROM [t] GROUP BY [NAME] ORDER BY [NAME]",
            CRecordset::useBookmarks);
    EXPECT_FALSE(rs.CanUpdate());
    EXPECT_EQ(Ids(rs), (std::vector<int>{2, 3}));
    EXPECT_THROW(rs.AddNew(), CDBException);

    // A plain select of a view cannot be read by rowid either.
    db.ExecuteSQL("CREATE VIEW [v] AS SELECT * FROM [t] WHERE [NAME] = 'a'");
    CPairSet view(&db);
    view.Open(CRecordset::dynaset, "SELECT * FROM [v] ORDER BY [ID]");
    EXPECT_EQ(Ids(view), (std::vector<int>{1, 2}));

    // Also inside a transaction, which the try at the keys leaves usable.
    CDbTransaction transaction(db);
    CPairSet inside(&db);
    inside.Open(CRecordset::dynaset, "SELECT * FROM [v] ORDER BY [ID]");
    EXPECT_EQ(Ids(inside), (std::vector<int>{1, 2}));
    Insert(4, "a");
    transaction.Commit();
    inside.Requery();
    EXPECT_EQ(Ids(inside), (std::vector<int>{1, 2, 4}));
}

TEST_P(DatabaseTest, AccessFormsWorkInStatements) {
    db.ExecuteSQL("INSERT INTO [t] VALUES (1, '7.025', '2001-01-05 10:00:00')");
    db.ExecuteSQL("INSERT INTO [t] VALUES (2, '3.798', '2001-02-05 10:00:00')");
    db.ExecuteSQL("INSERT INTO [t] VALUES (3, '100110a', NULL)");
    CPairSet rs(&db);
    auto ids = [&](const std::string& where) {
        rs.Open(CRecordset::dynaset, "SELECT * FROM [t] WHERE " + where + " ORDER BY [ID]");
        return Ids(rs);
    };
    EXPECT_EQ(ids("[NAME] like '3.[78]%'"), std::vector<int>{2});
    EXPECT_EQ(ids("[NAME] like '100110[A-Z]'"), std::vector<int>{3});
    EXPECT_EQ(ids("[NAME] not like '7.%'"), (std::vector<int>{2, 3}));
    EXPECT_EQ(ids("[WHEN] >= #2001/2/1#"), std::vector<int>{2});
    EXPECT_EQ(ids("[WHEN] BETWEEN #1/1/2001# AND #1/31/2001 23:59#"), std::vector<int>{1});
}

// LIKE with classes, which each engine does its own way (a function of ours, GLOB, a regular
// expression), matches exactly the texts the Access pattern matches.
TEST_P(DatabaseTest, LikeWithClassesMatchesWhatAnAccessPatternMatches) {
    const std::vector<std::string> texts{"JA1ABC", "ja1abc", "7K1XYZ", "1001", "1001A", "1001a",
                                         "10011",  "a*b",    "a?b",    "a[b",  "50%",   "x.y",
                                         "x-y",    "x^y",    "x]y",    "ÄB",   "äb",    "A(1)"};
    for (std::size_t i = 0; i < texts.size(); ++i) Insert(static_cast<int>(i), texts[i]);
    const char* patterns[] = {"[A-Z]%", "[!A-Z]%", "[^0-9]%",  "1001[A-Z]", "100[0-9]", "%[*]%",
                              "a[?]b",  "%[%]",    "x[.]y",    "x[-^]y",    "[j]a1%",   "[Ä]%",
                              "a[[]b",  "[a-c]%",  "_[(]1[)]", "[7-9]K%",   "%[x-z]"};
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        std::vector<int> expected;
        const CLikePattern access(pattern);
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (access.Matches(texts[i])) expected.push_back(static_cast<int>(i));
        CPairSet rs(&db);
        rs.Open(CRecordset::dynaset,
                "SELECT * FROM [t] WHERE [NAME] LIKE " + SqlQuoteText(pattern) + " ORDER BY [ID]");
        EXPECT_EQ(Ids(rs), expected);
        std::vector<int> others;
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (!access.Matches(texts[i])) others.push_back(static_cast<int>(i));
        CPairSet negated(&db);
        negated.Open(CRecordset::dynaset, "SELECT * FROM [t] WHERE [NAME] NOT LIKE " +
                                              SqlQuoteText(pattern) + " ORDER BY [ID]");
        EXPECT_EQ(Ids(negated), others);
    }
}

// Values go into statements as literals: a quote, a backslash or a semicolon in a text is
// only text.
TEST_P(DatabaseTest, TextsWithQuotesAndBackslashesAreStoredAsTheyAre) {
    CPairSet rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t] ORDER BY [ID]");
    const std::vector<std::string> texts{"it's", "a\\'b", "x\\", "a;b--", "'');"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        rs.AddNew();
        rs.id = static_cast<int>(i);
        rs.name = texts[i];
        rs.Update();
    }
    rs.Requery();
    std::vector<std::string> stored;
    for (; !rs.IsEOF(); rs.MoveNext()) stored.push_back(rs.name);
    EXPECT_EQ(stored, texts);
    rs.MoveFirst();
    rs.Edit();
    rs.name = "o'k\\";
    rs.Update();
    rs.Requery();
    EXPECT_EQ(rs.name, "o'k\\");
}

TEST_P(DatabaseTest, VisitingRowsNeitherBlocksNorHidesOtherConnections) {
    Insert(1, "a");
    Insert(2, "b");
    CPairSet rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t] ORDER BY [ID]");
    rs.MoveNext();
    ASSERT_EQ(rs.id, 2);

    // Another program writes while this one stands on a row.
    CDatabase other;
    other.OpenEx(connect);
    other.ExecuteSQL("INSERT INTO [t] VALUES (3, 'c', NULL)");
    other.ExecuteSQL("UPDATE [t] SET [NAME] = 'B' WHERE [ID] = 2");
    rs.Requery();
    EXPECT_EQ(Ids(rs), (std::vector<int>{1, 2, 3}));
    rs.SetAbsolutePosition(2);
    EXPECT_EQ(rs.name, "B");

    // And this connection can still begin its own transaction and write.
    EXPECT_TRUE(db.BeginTrans());
    Insert(4, "d");
    EXPECT_TRUE(db.CommitTrans());
    CPairSet seen(&other);
    seen.Open(CRecordset::dynaset, "SELECT * FROM [t] WHERE [ID] = 4");
    EXPECT_EQ(seen.GetRecordCount(), 1);

    // A recordset that outlives its connection answers an error, not a crash.
    db.Close();
    EXPECT_THROW(rs.SetAbsolutePosition(1), CDBException);
}

// A long transaction's numbers are set aside for the others at once, without holding the write
// lock they wait for; they stay set aside while the transaction is open and its connection
// lives, and no longer once it ends or its program dies.
TEST_P(DatabaseTest, NumbersSetAsideLastAsLongAsTheirTransactionAndConnection) {
    db.ExecuteSQL("CREATE TABLE [q] ([NO] int)");
    db.ExecuteSQL("INSERT INTO [q] VALUES (7)");
    CDatabase other;
    other.OpenEx(connect);
    db.BeginLongTrans();
    const auto first = db.Engine().ReserveNumbers("q", 100);
    if (!first) {
        db.Rollback();
        GTEST_SKIP() << "the engine holds its write lock for a long transaction instead";
    }
    EXPECT_EQ(*first, 8);
    EXPECT_EQ(db.Engine().NumbersSetAside("q"), 0);  // its own are not in its way
    EXPECT_EQ(other.Engine().NumbersSetAside("q"), 107);
    // The others' saves go on meanwhile.
    other.BeginTrans();
    other.ExecuteSQL("INSERT INTO [q] VALUES (108)");
    other.CommitTrans();

    CDatabase third;
    third.OpenEx(connect);
    third.BeginLongTrans();
    EXPECT_EQ(third.Engine().ReserveNumbers("q", 10), 109);
    EXPECT_EQ(other.Engine().NumbersSetAside("q"), 118);
    third.Rollback();
    EXPECT_EQ(other.Engine().NumbersSetAside("q"), 107);

    // The importing program ends without ending its transaction.
    db.Close();
    EXPECT_EQ(other.Engine().NumbersSetAside("q"), 0);
}

// ---------------------------------------------------------------------------------------------
// Requery after changes: the keys in the order a fresh walk gives

// The ids a fresh recordset over the same statement and sort lists.
std::vector<int> FreshIds(CDatabase& db, const std::string& sort) {
    CPairSet fresh(&db);
    fresh.m_strSort = sort;
    fresh.Open(CRecordset::dynaset, "SELECT * FROM [t]", CRecordset::useBookmarks);
    std::vector<int> ids;
    for (; !fresh.IsEOF(); fresh.MoveNext()) ids.push_back(fresh.id);
    return ids;
}

void AddRow(CPairSet& rs, int id, const std::string& name, COrvDateTime when) {
    rs.AddNew();
    rs.id = id;
    rs.name = name;
    rs.when = when;
    rs.Update();
}

class RequeryOrderTest : public CTableFixture<::testing::TestWithParam<const char*>> {
protected:
    std::string Connect() const override { return BuiltInSqlite().make(dir.File("log.db")); }
};

INSTANTIATE_TEST_SUITE_P(Sorts, RequeryOrderTest,
                         ::testing::Values("[WHEN] DESC", "[ID]", "[NAME] DESC, [ID]", "",
                                           "[NAME] COLLATE NOCASE"));

// Rows added at the top, in the middle, at the bottom and without a date, a row edited so that
// it moves, rows deleted: the recordset's own changes land where a walk puts them.
TEST_P(RequeryOrderTest, OwnChangesTakeThePlacesAWalkGivesThem) {
    const std::string sort = GetParam();
    for (int i = 1; i <= 20; ++i)
        db.ExecuteSQL("INSERT INTO [t] VALUES (" + std::to_string(i * 10) + ", 'n" +
                      std::to_string(i % 7) + "', '2001-01-" + (i < 10 ? "0" : "") +
                      std::to_string(i) + " 00:00:00')");
    CPairSet rs(&db);
    rs.m_strSort = sort;
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t]", CRecordset::useBookmarks);

    AddRow(rs, 300, "n9", COrvDateTime(2030, 1, 1));
    AddRow(rs, 105, "n3", COrvDateTime(2001, 1, 10, 12, 0, 0));
    AddRow(rs, 1, "a", COrvDateTime(1990, 1, 1));
    AddRow(rs, 2, "n0", COrvDateTime::Null());
    rs.Requery();
    EXPECT_EQ(Ids(rs), FreshIds(db, sort));

    rs.SetAbsolutePosition(3);
    rs.Edit();
    rs.when = COrvDateTime(1980, 6, 1);
    rs.name = "zz";
    rs.Update();
    rs.SetAbsolutePosition(5);
    rs.Delete();
    std::vector<CDbBookmark> marks;
    for (long row : {7L, 9L, 11L}) marks.push_back(rs.GetBookmarkAt(row));
    rs.DeleteBookmarks(marks);
    AddRow(rs, 5, "n5", COrvDateTime(2001, 1, 5));  // the same date as a row already there
    rs.Requery();
    EXPECT_EQ(Ids(rs).size(), 21u);
    EXPECT_EQ(Ids(rs), FreshIds(db, sort));
}

// What the recordset did not do itself is seen at the next requery: another program's rows,
// another statement of the same connection, a rolled-back row, the table made anew.
TEST_P(RequeryOrderTest, ChangesMadeElsewhereAreSeen) {
    const std::string sort = GetParam();
    Insert(10, "a");
    Insert(20, "b");
    CPairSet rs(&db);
    rs.m_strSort = sort;
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t]", CRecordset::useBookmarks);

    CDatabase other;
    other.OpenEx(connect);
    other.ExecuteSQL("INSERT INTO [t] VALUES (30, 'c', '2020-01-01 00:00:00')");
    rs.Requery();
    EXPECT_EQ(Ids(rs), FreshIds(db, sort));
    EXPECT_EQ(Ids(rs).size(), 3u);

    AddRow(rs, 40, "d", COrvDateTime(2021, 1, 1));
    db.ExecuteSQL("DELETE FROM [t] WHERE [ID] = 10");
    rs.Requery();
    EXPECT_EQ(Ids(rs), FreshIds(db, sort));
    EXPECT_EQ(Ids(rs).size(), 3u);

    {
        CDbTransaction transaction(db);
        AddRow(rs, 50, "e", COrvDateTime(2022, 1, 1));
    }  // rolled back
    rs.Requery();
    EXPECT_EQ(Ids(rs), FreshIds(db, sort));
    EXPECT_EQ(Ids(rs).size(), 3u);

    rs.Close();
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t]", CRecordset::useBookmarks);
    db.ExecuteSQL("DROP TABLE [t]");
    db.ExecuteSQL("CREATE TABLE [t] ([ID] int, [NAME] varchar(255), [WHEN] datetime)");
    Insert(7, "x");
    rs.Requery();
    EXPECT_EQ(Ids(rs), std::vector<int>{7});
}

// What a recordset and another program do to a log between two requeries: rows the recordset
// adds (their dates spread over the log and past both ends, some on dates the log holds, some
// without one), rows it deletes one by one and by bookmarks, rows it edits so that they move,
// rows another program adds. Each happens twice, with a requery after each round.
struct CRequeryCase {
    const char* name;
    int added;
    int deleted;
    int deletedByBookmark;
    int edited;
    int addedElsewhere;
    bool inTransaction = false;  // the recordset's changes committed at once, as an import's
    // Rows another station saves, edits and deletes through a log recordset of its own, as its
    // program does (each change told to the others row by row).
    int savedByAnotherStation = 0;
    int editedByAnotherStation = 0;
    int deletedByAnotherStation = 0;
};

void PrintTo(const CRequeryCase& c, std::ostream* out) { *out << c.name; }

const CRequeryCase kRequeryCases[] = {
    {"OneAdded", 1, 0, 0, 0, 0},
    {"FewAddedOverTheWholeOrder", 5, 0, 0, 0, 0},
    {"FewAddedWithDeletesAndMovesMixedIn", 3, 2, 3, 2, 0},
    {"OnlyDeletesAndMoves", 0, 2, 2, 3, 0},
    // A share of the log that is walked again rather than placed.
    {"ManyAdded", 60, 0, 0, 0, 0},
    {"ManyAddedWithDeletesAndMovesMixedIn", 40, 5, 20, 5, 0},
    {"ManyAddedInATransactionAsAnImport", 200, 0, 0, 0, 0, true},
    {"FewAddedHereAndSomeByAnotherProgram", 3, 0, 0, 0, 2},
    {"ManyAddedByAnotherProgram", 0, 0, 0, 0, 60},
    {"FewChangedHereAndByAnotherStationsRecordset", 2, 1, 0, 1, 0, false, 3, 2, 2},
    {"OnlyChangedByAnotherStationsRecordset", 0, 0, 0, 0, 0, false, 2, 1, 1},
};

// The sorts the log list gives: newest first as it opens, then any column either way, on
// columns with many equal values too.
const char* const kListSorts[] = {"[WHEN] DESC",       "[WHEN]",    "[NAME]", "[NAME] DESC",
                                  "[NAME] DESC, [ID]", "[ID] DESC", ""};

class RequeryKeysTest
    : public CTableFixture<::testing::TestWithParam<std::tuple<CEngineConnect, CRequeryCase>>> {
protected:
    std::string Connect() const override {
        return std::get<0>(GetParam()).make(dir.File("log.db"));
    }
    std::optional<std::string> Unavailable() const override {
        return std::get<0>(GetParam()).unavailable();
    }

    // Large enough that a few changes are placed among the keys rather than walked again.
    static constexpr int kLogRows = 3000;

    // A date kMinutes-wise along the log: every third row shares its date with two others.
    static COrvDateTime At(int minutes) {
        return COrvDateTime(COrvDateTime(2001, 1, 1).GetDays() + minutes / 1440.0);
    }

    void FillLog() {
        CDbTransaction transaction(db);
        for (int i = 1; i <= kLogRows; ++i)
            db.ExecuteSQL("INSERT INTO [t] VALUES (" + std::to_string(i) + ", 'n" +
                          std::to_string(i % 7) + "', '" + At(i / 3).Format("%Y-%m-%d %H:%M:%S") +
                          "')");
        transaction.Commit();
    }

    // The keys and the ids of the rows in order.
    static std::vector<std::int64_t> Keys(CPairSet& rs) {
        std::vector<std::int64_t> keys;
        for (long row = 1;; ++row) {
            const CDbBookmark mark = rs.GetBookmarkAt(row);
            if (!mark.valid) return keys;
            keys.push_back(mark.value);
        }
    }
    std::vector<std::int64_t> FreshKeys(const std::string& sort) {
        CPairSet fresh(&db);
        fresh.m_strSort = sort;
        fresh.Open(CRecordset::dynaset, "SELECT * FROM [t]", CRecordset::useBookmarks);
        return Keys(fresh);
    }

    // One round of the case's changes; seed spreads each round's rows its own way.
    void Change(CPairSet& rs, CDatabase& other, int seed) {
        const CRequeryCase& c = std::get<1>(GetParam());
        std::optional<CDbTransaction> transaction;
        if (c.inTransaction) transaction.emplace(db);
        for (int j = 0; j < c.added; ++j) {
            const int id = nextId++;
            // From before the first date to past the last, on the log's dates every other row.
            const int minutes = (id * 7919 + seed) % (kLogRows / 3 + 40) - 20;
            const COrvDateTime when = id % 6 == 5 ? COrvDateTime::Null() : At(minutes);
            AddRow(rs, id, "n" + std::to_string(id % 5), when);
        }
        // Distinct rows of the keys as they stand, spread over the order.
        std::vector<long> rows;
        const long count = rs.GetRecordCount();
        for (long k = 0; rows.size() < std::size_t(c.deleted + c.deletedByBookmark + c.edited);
             ++k) {
            const long row = 1 + (k * 977 + seed) % count;
            if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
        }
        std::size_t next = 0;
        for (int j = 0; j < c.deleted; ++j) {
            rs.SetAbsolutePosition(rows[next++]);
            rs.Delete();
        }
        std::vector<CDbBookmark> marks;
        for (int j = 0; j < c.deletedByBookmark; ++j)
            marks.push_back(rs.GetBookmarkAt(rows[next++]));
        if (!marks.empty()) rs.DeleteBookmarks(marks);
        for (int j = 0; j < c.edited; ++j) {
            rs.SetAbsolutePosition(rows[next++]);
            rs.Edit();
            rs.name = "m" + std::to_string(j % 3);
            rs.when = j % 4 == 3 ? COrvDateTime::Null() : At((j * 311 + seed) % kLogRows);
            rs.Update();
        }
        if (transaction) transaction->Commit();
        for (int j = 0; j < c.addedElsewhere; ++j) {
            const int id = nextId++;
            other.ExecuteSQL("INSERT INTO [t] VALUES (" + std::to_string(id) + ", 'n" +
                             std::to_string(id % 5) + "', '" +
                             At((id * 131) % (kLogRows / 3)).Format("%Y-%m-%d %H:%M:%S") + "')");
        }
    }

    // The other station's round: saves, edits that move rows, deletes, each through its own
    // recordset and committed at once.
    void ChangeElsewhere(CDatabase& other, int seed) {
        const CRequeryCase& c = std::get<1>(GetParam());
        if (c.savedByAnotherStation + c.editedByAnotherStation + c.deletedByAnotherStation == 0)
            return;
        CPairSet theirs(&other);
        theirs.Open(CRecordset::dynaset, "SELECT * FROM [t]", CRecordset::useBookmarks);
        for (int j = 0; j < c.savedByAnotherStation; ++j) {
            const int id = nextId++;
            AddRow(theirs, id, "o" + std::to_string(id % 3), At((id * 53 + seed) % kLogRows));
        }
        const long count = theirs.GetRecordCount();
        for (int j = 0; j < c.editedByAnotherStation; ++j) {
            theirs.SetAbsolutePosition(1 + (j * 389 + seed) % count);
            theirs.Edit();
            theirs.name = "e" + std::to_string(j);
            theirs.when = At((j * 701 + seed) % kLogRows);
            theirs.Update();
        }
        for (int j = 0; j < c.deletedByAnotherStation; ++j) {
            theirs.SetAbsolutePosition(1 + (j * 613 + seed * 3) % count);
            if (!theirs.IsDeleted()) theirs.Delete();
        }
    }

    int nextId = kLogRows + 1;
};

std::string RequeryCaseName(
    const ::testing::TestParamInfo<std::tuple<CEngineConnect, CRequeryCase>>& info) {
    return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Engines, RequeryKeysTest,
                         ::testing::Combine(::testing::ValuesIn(EngineConnects()),
                                            ::testing::ValuesIn(kRequeryCases)),
                         RequeryCaseName);

// After each round of changes the requeried keys are those a fresh walk gives, key for key,
// in every sort, whether the changes were placed among the keys or the keys walked again.
TEST_P(RequeryKeysTest, RequeriedKeysAreWhatAFreshWalkGives) {
    FillLog();
    CDatabase other;
    other.OpenEx(connect);
    for (const std::string sort : kListSorts) {
        SCOPED_TRACE("sort: " + sort);
        CPairSet rs(&db);
        rs.m_strSort = sort;
        rs.Open(CRecordset::dynaset, "SELECT * FROM [t]", CRecordset::useBookmarks);
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const long before = rs.GetRecordCount();
            Change(rs, other, round * 37 + static_cast<int>(sort.size()));
            ChangeElsewhere(other, round * 41 + static_cast<int>(sort.size()));
            ASSERT_TRUE(rs.Requery());
            const std::vector<std::int64_t> keys = Keys(rs);
            const CRequeryCase& c = std::get<1>(GetParam());
            EXPECT_EQ(static_cast<long>(keys.size()),
                      before + c.added + c.addedElsewhere - c.deleted - c.deletedByBookmark +
                          c.savedByAnotherStation - c.deletedByAnotherStation);
            ASSERT_EQ(keys, FreshKeys(sort));
            EXPECT_EQ(Ids(rs), FreshIds(db, sort));
        }
    }
}

// Two other programs save, edit and delete at once while this one requeries over and over:
// however their commits interleave with the looks and the walks, the keys at the end are those
// a fresh walk gives, no row missing and none twice.
TEST_P(DatabaseTest, RequeriesWhileTwoProgramsCommitAtOnceEndWithTheKeysOfAFreshWalk) {
    constexpr int kRows = 2400;
    {
        CDbTransaction transaction(db);
        for (int i = 1; i <= kRows; ++i)
            db.ExecuteSQL("INSERT INTO [t] VALUES (" + std::to_string(i) + ", 'n', '2001-01-01 " +
                          std::to_string(10 + i % 10) + ":00:00')");
        transaction.Commit();
    }
    const auto keysOf = [](CPairSet& rs) {
        std::vector<std::int64_t> keys;
        for (long row = 1;; ++row) {
            const CDbBookmark mark = rs.GetBookmarkAt(row);
            if (!mark.valid) return keys;
            keys.push_back(mark.value);
        }
    };
    CPairSet rs(&db);
    rs.m_strSort = "[WHEN] DESC";
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t]", CRecordset::useBookmarks);
    std::atomic<int> running{2};
    std::atomic<int> failures{0};
    const auto station = [&](int first, int rounds) {
        try {
            CDatabase other;
            other.OpenEx(connect);
            CPairSet theirs(&other);
            theirs.Open(CRecordset::dynaset, "SELECT * FROM [t]", CRecordset::useBookmarks);
            for (int j = 0; j < rounds; ++j) {
                CDbTransaction transaction(other);
                AddRow(theirs, first + j, "s", COrvDateTime(2002, 1, 1, j % 24, first % 60, 0));
                transaction.Commit();
                theirs.SetAbsolutePosition(1 + (j * 97 + first) % kRows);
                try {
                    if (j % 3 == 0) {
                        theirs.Edit();
                        theirs.when = COrvDateTime(2003, 1, 1, j % 24, 0, 0);
                        theirs.Update();
                    } else if (j % 3 == 1 && !theirs.IsDeleted()) {
                        theirs.Delete();
                    }
                } catch (const CDBException& e) {
                    // The other station changed that row first.
                    if (e.m_nRetCode != DB_ERROR_ROW_CHANGED) throw;
                }
                theirs.Requery();
            }
        } catch (const CException&) {
            ++failures;
        }
        --running;
    };
    std::thread a(station, 100000, 30);
    std::thread b(station, 200000, 60);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // While both save, now and then a statement of this program's own, after which the keys
    // are walked again while the others commit; then only their changes, placed in the keys.
    for (int look = 1; running > 0 && std::chrono::steady_clock::now() < deadline; ++look) {
        if (look % 4 == 0 && running == 2)
            db.ExecuteSQL("UPDATE [t] SET [NAME] = 'm' WHERE [ID] = 1");
        rs.Requery();
    }
    a.join();
    b.join();
    ASSERT_EQ(failures, 0);
    rs.Requery();
    CPairSet fresh(&db);
    fresh.m_strSort = "[WHEN] DESC";
    fresh.Open(CRecordset::dynaset, "SELECT * FROM [t]", CRecordset::useBookmarks);
    const std::vector<std::int64_t> keys = keysOf(rs);
    EXPECT_GE(keys.size(), std::size_t(kRows + 90 - 30));
    EXPECT_EQ(keys, keysOf(fresh));
}

// ---------------------------------------------------------------------------------------------
// Another program on the same file

// The return code a call fails with; 0 when it does not fail.
template <class Call>
int FailureOf(Call&& call) {
    try {
        call();
    } catch (const CDBException& e) {
        return e.m_nRetCode;
    }
    return 0;
}

// What another program does to the last row of [t] (ID 3, [WHEN] NULL) after this one read it.
struct CChangeBehind {
    const char* name;
    const char* statements;
    const char* rowsAfter;  // the table as the other program left it, by [ID]
};

void PrintTo(const CChangeBehind& change, std::ostream* out) { *out << change.name; }

std::string RowsOf(CDatabase& db) {
    CPairSet rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t] ORDER BY [ID]");
    std::string rows;
    for (; !rs.IsEOF(); rs.MoveNext())
        rows += std::to_string(rs.id) + (rs.IsFieldNull(1) ? "-" : rs.name) +
                (rs.IsFieldNull(2) ? "" : "@") + " ";
    return rows;
}

const CChangeBehind kChangesBehind[] = {
    {"ChangesAColumn", "UPDATE [t] SET [NAME] = 'other' WHERE [ID] = 3", "1one@ 2two@ 3other "},
    // NULL and an empty text are different values: the check compares them as they are.
    {"FillsANullColumnWithAnEmptyText", "UPDATE [t] SET [WHEN] = '' WHERE [ID] = 3",
     "1one@ 2two@ 3three@ "},
    {"DeletesIt", "DELETE FROM [t] WHERE [ID] = 3", "1one@ 2two@ "},
    // SQLite gives the new row the key of the deleted last row: this recordset's key of the row
    // it read now names the other program's row.
    {"DeletesItAndAddsARowOnItsKey",
     "DELETE FROM [t] WHERE [ID] = 3; INSERT INTO [t] VALUES (9, 'new', NULL)",
     "1one@ 2two@ 9new "},
};

class ChangedBehindTest : public CTableFixture<::testing::TestWithParam<CChangeBehind>> {
protected:
    std::string Connect() const override { return BuiltInSqlite().make(dir.File("log.db")); }
    void SetUp() override {
        CTableFixture::SetUp();
        Insert(1, "one");
        Insert(2, "two");
        db.ExecuteSQL("INSERT INTO [t] VALUES (3, 'three', NULL)");
        rs.Open(CRecordset::dynaset, "SELECT * FROM [t]", CRecordset::useBookmarks);
        rs.SetAbsolutePosition(3);
        ASSERT_EQ(rs.id, 3);
        other.OpenEx(connect);
    }
    void ChangeBehind() { other.ExecuteSQL(GetParam().statements); }

    CPairSet rs{&db};
    CDatabase other;
};

INSTANTIATE_TEST_SUITE_P(OtherProgram, ChangedBehindTest, ::testing::ValuesIn(kChangesBehind),
                         CaseName<CChangeBehind>);

// The optimistic check of a dynaset: the row is written only while every column still holds
// what was read; otherwise nothing is written, and the other program's row stays as it left it.
TEST_P(ChangedBehindTest, AnEditOfTheRowAsReadWritesNothing) {
    ChangeBehind();
    rs.Edit();
    rs.name = "mine";
    EXPECT_EQ(FailureOf([&] { rs.Update(); }), DB_ERROR_ROW_CHANGED);
    EXPECT_EQ(RowsOf(other), GetParam().rowsAfter);
    EXPECT_EQ(RowsOf(db), GetParam().rowsAfter);
}

TEST_P(ChangedBehindTest, ADeleteOfTheRowAsReadDeletesNothing) {
    ChangeBehind();
    EXPECT_EQ(FailureOf([&] { rs.Delete(); }), DB_ERROR_ROW_CHANGED);
    EXPECT_FALSE(rs.IsDeleted());
    EXPECT_EQ(RowsOf(other), GetParam().rowsAfter);
}

// A bookmark taken on the row keeps the row as read: going back to it reads the row again, but
// an edit through it still checks the values the bookmark was taken with.
TEST_P(ChangedBehindTest, AnEditThroughABookmarkChecksTheRowTheBookmarkWasTakenOn) {
    const CDbBookmark mark = rs.GetBookmark();
    rs.MoveFirst();
    ChangeBehind();
    const int found = FailureOf([&] { rs.SetBookmark(mark); });  // the key is still in the keyset
    ASSERT_EQ(found, 0);
    if (rs.IsDeleted()) return;  // nothing there to edit
    rs.Edit();
    rs.name = "mine";
    EXPECT_EQ(FailureOf([&] { rs.Update(); }), DB_ERROR_ROW_CHANGED);
    EXPECT_EQ(RowsOf(other), GetParam().rowsAfter);
}

// Inside a transaction the check is part of it, and a refused row leaves the rest to the
// caller: here the transaction is rolled back as the program does after a failure.
TEST_P(ChangedBehindTest, ARefusedEditInsideATransactionLeavesItToTheCaller) {
    ChangeBehind();
    {
        CDbTransaction transaction(db);
        Insert(7, "seven");
        rs.Edit();
        rs.name = "mine";
        EXPECT_EQ(FailureOf([&] { rs.Update(); }), DB_ERROR_ROW_CHANGED);
    }
    EXPECT_EQ(RowsOf(other), GetParam().rowsAfter);
}

TEST_P(DatabaseTest, ARowNobodyChangedIsEditedThroughItsBookmark) {
    Insert(1, "one");
    db.ExecuteSQL("INSERT INTO [t] VALUES (2, NULL, NULL)");
    CPairSet rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t]", CRecordset::useBookmarks);
    rs.MoveNext();
    const CDbBookmark mark = rs.GetBookmark();
    rs.MoveFirst();
    // Another program adds rows and changes others: this row is still the one read.
    CDatabase other;
    other.OpenEx(connect);
    other.ExecuteSQL("INSERT INTO [t] VALUES (3, 'three', NULL)");
    other.ExecuteSQL("UPDATE [t] SET [NAME] = 'uno' WHERE [ID] = 1");
    rs.SetBookmark(mark);
    rs.Edit();
    rs.name = "two";
    EXPECT_NO_THROW(rs.Update());
    EXPECT_EQ(RowsOf(other), "1uno@ 2two 3three ");
}

// The set-wise delete of rows the operator selected compares no values, but a row that is gone
// never takes another with it: a key that another program's new row took refuses the delete.
struct CDeleteBehind {
    const char* name;
    const char* statements;  // what the other program did after the keys were read
    std::vector<int> selected;
    const char* rowsAfter;
    int failure;
};

void PrintTo(const CDeleteBehind& change, std::ostream* out) { *out << change.name; }

class DeleteBookmarksBehindTest : public CTableFixture<::testing::TestWithParam<CDeleteBehind>> {
protected:
    std::string Connect() const override { return BuiltInSqlite().make(dir.File("log.db")); }
};

const CDeleteBehind kDeletesBehind[] = {
    {"NothingHappened", "", {2, 6}, "1 3 4 5 ", 0},
    {"ASelectedRowIsGone", "DELETE FROM [t] WHERE [ID] = 2", {2, 6}, "1 3 4 5 ", 0},
    {"TheSelectedLastRowIsGone", "DELETE FROM [t] WHERE [ID] = 6", {2, 6}, "1 3 4 5 ", 0},
    {"RowsWereAdded",
     "INSERT INTO [t] VALUES (7, 'n', NULL); INSERT INTO [t] VALUES (8, 'n', NULL)",
     {2, 6},
     "1 3 4 5 7 8 ",
     0},
    {"TheLastRowsChangedButNoneWasSelected",
     "UPDATE [t] SET [NAME] = 'x' WHERE [ID] >= 5",
     {1, 3},
     "2 4 5 6 ",
     0},
    {"TheSelectedLastRowWentToANewRow",
     "DELETE FROM [t] WHERE [ID] = 6; INSERT INTO [t] VALUES (9, 'new', NULL)",
     {2, 6},
     "1 2 3 4 5 9 ",
     DB_ERROR_ROW_CHANGED},
    {"TheLastRowsWentToNewRows",
     "DELETE FROM [t] WHERE [ID] >= 5; INSERT INTO [t] VALUES (9, 'new', NULL);"
     "INSERT INTO [t] VALUES (10, 'new', NULL)",
     {1, 5},
     "1 2 3 4 9 10 ",
     DB_ERROR_ROW_CHANGED},
};

INSTANTIATE_TEST_SUITE_P(OtherProgram, DeleteBookmarksBehindTest,
                         ::testing::ValuesIn(kDeletesBehind), CaseName<CDeleteBehind>);

TEST_P(DeleteBookmarksBehindTest, GoneRowsTakeNoOtherRowWithThem) {
    for (int i = 1; i <= 6; ++i) Insert(i, "n");
    CPairSet rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t]", CRecordset::useBookmarks);
    std::vector<CDbBookmark> marks;
    for (int position : GetParam().selected) marks.push_back(rs.GetBookmarkAt(position));

    CDatabase other;
    other.OpenEx(connect);
    if (*GetParam().statements != 0) other.ExecuteSQL(GetParam().statements);
    {
        CDbTransaction transaction(db);
        EXPECT_EQ(FailureOf([&] { rs.DeleteBookmarks(marks); }), GetParam().failure);
        if (GetParam().failure == 0) transaction.Commit();
    }
    CPairSet left(&other);
    left.Open(CRecordset::dynaset, "SELECT * FROM [t] ORDER BY [ID]");
    std::string ids;
    for (; !left.IsEOF(); left.MoveNext()) ids += std::to_string(left.id) + " ";
    EXPECT_EQ(ids, GetParam().rowsAfter);
}

// The operator selected everything: deleted in steps from the last rows down, each step finds
// the rows the last one left, under the same write lock; and without a transaction of the
// caller's each step is checked and made in one of its own.
TEST_P(DatabaseTest, DeletingEveryRowInStepsIsNeverRefused) {
    for (int i = 1; i <= 40; ++i) Insert(i, "n");
    for (bool inTransaction : {true, false}) {
        SCOPED_TRACE(inTransaction);
        db.ExecuteSQL("DELETE FROM [t] WHERE [ID] > 40");
        CPairSet rs(&db);
        rs.Open(CRecordset::dynaset, "SELECT * FROM [t]", CRecordset::useBookmarks);
        std::vector<CDbBookmark> marks;
        for (long p = 1; p <= 40; ++p) marks.push_back(rs.GetBookmarkAt(p));
        CDatabase other;
        other.OpenEx(connect);
        other.ExecuteSQL("INSERT INTO [t] VALUES (41, 'other', NULL)");
        std::optional<CDbTransaction> transaction;
        if (inTransaction) transaction.emplace(db);
        for (std::size_t left = marks.size(); left > 0;) {
            const std::size_t step = std::min<std::size_t>(left, 7);
            left -= step;
            ASSERT_NO_THROW(rs.DeleteBookmarks(std::span(marks).subspan(left, step)));
        }
        if (transaction) transaction->Commit();
        CPairSet seen(&other);
        seen.Open(CRecordset::dynaset, "SELECT * FROM [t]");
        EXPECT_EQ(Ids(seen), std::vector<int>{41});
        for (int i = 1; i <= 40; ++i) Insert(i, "n");
    }
}

// A transaction of the program writes: it takes the write lock when it begins, so that what it
// reads (the next number) stays true until it commits, and another connection's write waits
// for the commit.
TEST_F(SqliteDatabaseTest, ATransactionTakesTheWriteLockWhenItBegins) {
    CDatabase other;
    other.OpenEx(connect);
    db.BeginTrans();
    std::atomic<bool> written{false};
    std::string failure;
    std::thread writer([&] {
        try {
            other.ExecuteSQL("INSERT INTO [t] VALUES (2, 'other', NULL)");
            written = true;
        } catch (const CDBException& e) {
            failure = e.ErrorMessage();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(written);
    Insert(1, "mine");
    db.CommitTrans();
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(failure, "");
}

// Two connections that read and then write inside a transaction, as a save reads the next
// number before it adds its row: each waits for the other's lock instead of being refused at
// once, and no number is given twice.
TEST_P(DatabaseTest, TransactionsThatReadThenWriteWaitForEachOther) {
    CDatabase second;
    second.OpenEx(connect);
    auto save = [](CDatabase& on, std::vector<std::string>& failures) {
        for (int i = 0; i < 60; ++i) {
            try {
                CDbTransaction transaction(on);
                CPairSet last(&on);
                last.Open(CRecordset::forwardOnly, "SELECT * FROM [t] ORDER BY [ID] DESC",
                          CRecordset::readOnly);
                const int next = last.IsEOF() ? 1 : last.id + 1;
                last.Close();
                std::this_thread::sleep_for(std::chrono::microseconds(500));
                on.ExecuteSQL("INSERT INTO [t] VALUES (" + std::to_string(next) + ", 'n', NULL)");
                transaction.Commit();
            } catch (const CDBException& e) {
                failures.push_back(e.ErrorMessage());
            }
        }
    };
    std::vector<std::string> firstFailures, secondFailures;
    std::thread other([&] { save(second, secondFailures); });
    save(db, firstFailures);
    other.join();
    EXPECT_EQ(firstFailures, std::vector<std::string>{});
    EXPECT_EQ(secondFailures, std::vector<std::string>{});
    CPairSet rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t] ORDER BY [ID]");
    std::vector<int> expected(120);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(Ids(rs), expected);
}

// A lock another connection holds past the wait fails the transaction as locked, on every
// engine (SQLite's busy error, PostgreSQL's lock timeout), so that the operator can be told that
// another program is writing; the connection begins again once the lock is free.
TEST_P(DatabaseTest, ALockHeldPastTheWaitFailsAsLocked) {
    CDatabase other;
    // The SQLite driver waits 100 s by default. On PostgreSQL the lock is the whole database's,
    // which the tests running meanwhile on their own schemas take too: it is held briefly.
    other.OpenEx(GetParam().name == SqliteThroughOdbc().name ? connect + "Timeout=500;" : connect);
    if (GetParam().name == PostgresThroughOdbc().name)
        other.ExecuteSQL("SET lock_timeout = 500");  // milliseconds
    db.BeginTrans();
    std::optional<bool> locked;
    try {
        other.BeginTrans();
    } catch (const CDBException& e) {
        locked = e.IsLocked();
    }
    EXPECT_EQ(locked, std::optional<bool>(true));
    EXPECT_FALSE(other.InTransaction());
    db.Rollback();
    EXPECT_NO_THROW(other.BeginTrans());
    EXPECT_NO_THROW(other.CommitTrans());
}

// The wait has an end: a lock held longer than the busy timeout (3 s) fails the other
// connection's transaction with the engine's error, and the connection can begin again.
TEST_F(SqliteDatabaseTest, AWaitForTheLockEndsAfterTheBusyTimeout) {
    CDatabase other;
    other.OpenEx(connect);
    db.BeginTrans();
    const auto start = std::chrono::steady_clock::now();
    int failure = 0;
    try {
        other.BeginTrans();
    } catch (const CDBException& e) {
        failure = e.m_nRetCode;
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(failure, DB_ERROR_ENGINE_FAILURE);
    EXPECT_GE(waited, std::chrono::milliseconds(2900));
    EXPECT_LT(waited, std::chrono::milliseconds(10000));
    EXPECT_FALSE(other.InTransaction());
    db.Rollback();
    EXPECT_NO_THROW(other.BeginTrans());
    EXPECT_NO_THROW(other.CommitTrans());
}

// ---------------------------------------------------------------------------------------------
// Insert batches: rows an engine may hold back and write many in one statement

// Adds rows of ids through a recordset, as an import adds its records.
void AddIds(CPairSet& rs, std::initializer_list<int> ids) {
    for (const int id : ids) {
        rs.AddNew();
        rs.id = id;
        rs.name = "n" + std::to_string(id);
        rs.Update();
    }
}

// What another connection sees in the table, in id order.
std::vector<int> CommittedIds(const std::string& connect) {
    CDatabase other;
    other.OpenEx(connect);
    CPairSet rs(&other);
    rs.Open(CRecordset::forwardOnly, "SELECT * FROM [t] ORDER BY [ID]", CRecordset::readOnly);
    std::vector<int> ids;
    for (; !rs.IsEOF(); rs.MoveNext()) ids.push_back(rs.id);
    return ids;
}

// Rows held back are there for the connection's next statement, go with a rollback and stay
// with a commit; a row read by its key while others are held reads as stored.
TEST_P(DatabaseTest, RowsOfAnInsertBatchAreSeenByTheNextStatementAndEndWithTheTransaction) {
    Insert(1, "stored");
    CPairSet rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t] ORDER BY [ID]");
    db.Engine().BeginInsertBatch();
    db.BeginTrans();
    AddIds(rs, {2, 3});
    EXPECT_EQ(rs.id, 1);  // the current row, shown again after each addition
    EXPECT_EQ(rs.name, "stored");
    EXPECT_EQ(db.Engine().InsertsNotWritten(), GetParam().holdsInserts ? 2u : 0u);
    CPairSet count(&db);
    count.Open(CRecordset::snapshot, "SELECT count(*) AS [ID] FROM [t]", CRecordset::readOnly);
    EXPECT_EQ(count.id, 3);
    EXPECT_EQ(db.Engine().InsertsNotWritten(), 0u);
    AddIds(rs, {4});
    db.Rollback();
    EXPECT_EQ(CommittedIds(connect), std::vector<int>{1});

    db.BeginTrans();
    AddIds(rs, {5, 6});
    db.CommitTrans();
    db.Engine().EndInsertBatch();
    EXPECT_EQ(CommittedIds(connect), (std::vector<int>{1, 5, 6}));
    rs.Requery();
    EXPECT_EQ(Ids(rs), (std::vector<int>{1, 5, 6}));
}

// A held row that fails is thrown, after the rows before it were written and before any after
// it; the transaction goes on (on PostgreSQL too, where a failed statement could abort it) and
// commits what it wrote.
TEST_P(DatabaseTest, AHeldRowThatFailsIsThrownAfterTheRowsBeforeIt) {
    db.ExecuteSQL("CREATE UNIQUE INDEX [t_id] ON [t] ([ID])");
    CPairSet rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t]");
    db.BeginTrans();
    db.Engine().BeginInsertBatch();
    bool thrown = false;
    try {
        AddIds(rs, {1, 2, 2, 3});
        db.Engine().EndInsertBatch();
    } catch (const CDBException& e) {
        thrown = true;
        EXPECT_FALSE(e.ErrorMessage().empty());
        // Held, the second 2 fails with the 3 after it; written at once, it fails alone and the
        // 3 is never inserted.
        EXPECT_EQ(db.Engine().InsertsNotWritten(), GetParam().holdsInserts ? 2u : 0u);
        db.Engine().EndInsertBatch();
    }
    EXPECT_TRUE(thrown);
    if (rs.IsAddingOrEditing()) rs.CancelUpdate();
    // A statement that fails elsewhere in the transaction is only that statement's failure.
    EXPECT_THROW(db.ExecuteSQL("DROP TABLE [no_such_table]"), CDBException);
    Insert(7, "after");
    db.CommitTrans();
    EXPECT_EQ(CommittedIds(connect), (std::vector<int>{1, 2, 7}));
}

// A row held back is stored as the same row written alone, whatever its text holds.
TEST_P(DatabaseTest, RowsOfAnInsertBatchAreStoredAsRowsWrittenAlone) {
    constexpr std::size_t kWide = 255;  // room for every text below
    const std::vector<std::string> texts = {"plain",
                                            "o'k \\ \"q\"",
                                            "tab\tline\nend",
                                            "日本語の名前",
                                            "ｶﾅ と ① と ～",
                                            "\xF0\x9F\x93\xBB radio",
                                            "",
                                            "\x01\x1F"};
    CPairSet rs(&db, kWide);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [t]");
    const auto add = [&rs](int id, int minute, const std::string& text) {
        rs.AddNew();
        rs.id = id;
        rs.name = text;
        rs.when = COrvDateTime(2024, 5, 1, 10, minute, 30);
        if (minute % 2 == 0) rs.when.SetStatus(COrvDateTime::null);
        rs.Update();
    };
    const int count = static_cast<int>(texts.size());
    for (int i = 0; i < count; ++i) add(i, i, texts[static_cast<std::size_t>(i)]);
    db.BeginTrans();
    db.Engine().BeginInsertBatch();
    for (int i = 0; i < count; ++i) add(i + 100, i, texts[static_cast<std::size_t>(i)]);
    db.Engine().EndInsertBatch();
    db.CommitTrans();

    CPairSet read(&db, kWide);
    read.m_strSort = "[ID]";
    read.Open(CRecordset::snapshot, "SELECT * FROM [t]", CRecordset::readOnly);
    std::map<int, std::pair<std::string, std::string>> rows;
    for (; !read.IsEOF(); read.MoveNext())
        rows[read.id] = {read.name, read.when.IsValid() ? read.when.Format("%Y-%m-%d %H:%M:%S")
                                                        : std::string("NULL")};
    ASSERT_EQ(rows.size(), texts.size() * 2);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(rows[static_cast<int>(i + 100)], rows[static_cast<int>(i)]);
    }
    EXPECT_EQ(rows[3].first, "日本語の名前");
    EXPECT_EQ(rows[1].first, "o'k \\ \"q\"");
}

// Texts of one to 85 characters, Japanese, mixed and long, come back whole through every way
// a row is read (a keyset's visit, a snapshot, a forward read), whatever length the driver
// reports for them.
TEST_P(DatabaseTest, JapaneseTextsComeBackWhole) {
    const std::vector<std::string> parts = {"高", "橋", "ｱ", "a", "①", "～", "\xF0\x9F\x93\xBB"};
    std::vector<std::string> texts = {"高橋", "髙橋 一郎", "ﾀｶﾊｼ", "たかはし", "東京都千代田区"};
    for (std::size_t n = 1; n <= 85; n += 7) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) text += parts[(i * 5 + n) % parts.size()];
        texts.push_back(text);
    }
    db.ExecuteSQL("DROP TABLE [t]");
    db.ExecuteSQL("CREATE TABLE [t] ([ID] int, [NAME] varchar(255), [WHEN] datetime)");
    for (std::size_t i = 0; i < texts.size(); ++i)
        db.ExecuteSQL("INSERT INTO [t] ([ID], [NAME]) VALUES (" + std::to_string(i) + ", '" +
                      texts[i] + "')");
    const std::pair<CRecordset::OpenType, unsigned> ways[] = {
        {CRecordset::dynaset, CRecordset::none},
        {CRecordset::snapshot, CRecordset::readOnly},
        {CRecordset::forwardOnly, CRecordset::readOnly}};
    for (const auto& [kind, options] : ways) {
        SCOPED_TRACE(kind);
        CPairSet rs(&db, 1000);
        rs.Open(kind, "SELECT * FROM [t] ORDER BY [ID]", options);
        std::vector<std::string> read;
        for (; !rs.IsEOF(); rs.MoveNext()) read.push_back(rs.name);
        EXPECT_EQ(read, texts);
    }
}

// An ordered read forward inside a transaction reads every row in order, also when the
// transaction ends halfway.
TEST_P(DatabaseTest, AnOrderedForwardReadGivesEveryRowAlsoPastTheTransactionsEnd) {
    std::string values;
    for (int i = 1; i <= 300; ++i)
        values += (i > 1 ? "," : "") + std::string("(") + std::to_string(i) + ", 'n', NULL)";
    db.ExecuteSQL("INSERT INTO [t] VALUES " + values);
    for (const bool commitHalfway : {false, true}) {
        SCOPED_TRACE(commitHalfway);
        db.BeginTrans();
        CPairSet rs(&db);
        rs.Open(CRecordset::forwardOnly, "SELECT * FROM [t] ORDER BY [ID] DESC",
                CRecordset::readOnly);
        std::vector<int> ids;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            ids.push_back(rs.id);
            if (ids.size() == 100 && commitHalfway) db.CommitTrans();
        }
        if (db.InTransaction()) db.Rollback();
        std::vector<int> expected(300);
        std::iota(expected.rbegin(), expected.rend(), 1);
        EXPECT_EQ(ids, expected);
    }
}

TEST_P(DatabaseTest, ANameWithABracketIsOneName) {
    db.ExecuteSQL("CREATE TABLE [A]]B] ([ID] int)");
    db.ExecuteSQL("INSERT INTO [A]]B] VALUES (7)");
    CPairSet rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [A]]B]");
    EXPECT_EQ(rs.id, 7);
    EXPECT_TRUE(rs.CanUpdate());
}

}  // namespace
