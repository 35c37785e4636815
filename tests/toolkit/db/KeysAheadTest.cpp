#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/EngineConnects.h"
#include "support/TempDir.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/DbEngine.h"
#include "toolkit/db/Recordset.h"
#include "toolkit/db/sqlite/SqliteEngine.h"

namespace {

constexpr const char* kLog = "SELECT * FROM [t] ORDER BY [D] DESC";

// A table whose date order is not its key order, with the date index a log has.
void MakeTable(const std::string& connect, int rows, int first = 0) {
    CDatabase db;
    db.OpenEx(connect);
    db.ExecuteSQL("CREATE TABLE IF NOT EXISTS [t] ([ID] int, [D] datetime)");
    db.ExecuteSQL("CREATE INDEX IF NOT EXISTS [t_D] ON [t] ([D])");
    db.BeginTrans();
    for (int i = first; i < first + rows; ++i)
        db.ExecuteSQL("INSERT INTO [t] VALUES (" + std::to_string(i) + ", '2026-" +
                      std::to_string(1 + (i * 7) % 12) + "-01 00:00:" + std::to_string(i % 60) +
                      "')");
    db.CommitTrans();
}

// The IDs of a keyset over the statement, in its order.
std::vector<std::int64_t> Ids(CDatabase& db, const std::string& sql) {
    CRecordset set(&db);
    set.Open(CRecordset::dynaset, sql, CRecordset::readOnly);
    std::vector<std::int64_t> ids;
    for (; !set.IsEOF(); set.MoveNext())
        ids.push_back(std::get<std::int64_t>(set.GetRowValues()[0]));
    return ids;
}

std::vector<std::int64_t> FreshIds(const std::string& connect, const std::string& sql) {
    CDatabase db;
    db.OpenEx(connect);
    return Ids(db, sql);
}

// Gives the walk ahead time to finish, so that what follows happens after it (the case that
// would leave it stale); nothing here depends on it having finished.
void LetTheWalkRun() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

class KeysAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_connect = BuiltInSqlite().make(m_dir.File("log.db"));
        MakeTable(m_connect, 3000);
    }
    CTempDir m_dir;
    std::string m_connect;
};

// Opening the log right after its keys were walked ahead takes them, and reads the rows in
// the order a walk of its own gives.
TEST_F(KeysAheadTest, TheLogOpenedNextTakesTheKeysWalkedAhead) {
    const std::vector<std::int64_t> expected = FreshIds(m_connect, kLog);
    ASSERT_EQ(expected.size(), 3000u);
    const std::uint64_t taken = SqliteKeysTakenAhead();
    DbWalkKeysAhead(m_connect, kLog);
    CDatabase db;
    db.OpenEx(m_connect);
    EXPECT_EQ(Ids(db, kLog), expected);
    EXPECT_EQ(SqliteKeysTakenAhead(), taken + 1);
}

// A commit after the walk began, by another program or by the connection that opens the log,
// is seen: the keys walked ahead are not taken for a file that changed.
TEST_F(KeysAheadTest, RowsCommittedAfterTheWalkBeganAreSeen) {
    for (const bool ownConnection : {false, true}) {
        SCOPED_TRACE(ownConnection ? "the opening connection" : "another connection");
        DbWalkKeysAhead(m_connect, kLog);
        LetTheWalkRun();
        CDatabase db;
        db.OpenEx(m_connect);
        if (ownConnection) {
            db.ExecuteSQL("INSERT INTO [t] VALUES (-1, '2027-01-01 00:00:00')");
            db.ExecuteSQL("DELETE FROM [t] WHERE [ID] = 5");
        } else {
            MakeTable(m_connect, 1, 5000);  // dated 2026, somewhere in the middle
        }
        const std::vector<std::int64_t> ids = Ids(db, kLog);
        EXPECT_EQ(ids, FreshIds(m_connect, kLog));
        EXPECT_EQ(ids.size(), 3001u);
    }
}

// Another cursor opened first (the code table, a search) leaves the walk for the log's; a log of
// another file with the same table never takes it.
TEST_F(KeysAheadTest, TheWalkIsTakenOnlyByTheSameStatementOnTheSameFile) {
    const std::string other = BuiltInSqlite().make(m_dir.File("other.db"));
    MakeTable(other, 50, 100);
    const std::uint64_t taken = SqliteKeysTakenAhead();

    DbWalkKeysAhead(m_connect, kLog);
    CDatabase db;
    db.OpenEx(m_connect);
    EXPECT_EQ(Ids(db, "SELECT * FROM [t] ORDER BY [ID]").size(), 3000u);
    EXPECT_EQ(Ids(db, "SELECT * FROM [t] WHERE [ID] < 10 ORDER BY [D] DESC").size(), 10u);
    EXPECT_EQ(SqliteKeysTakenAhead(), taken);
    EXPECT_EQ(Ids(db, kLog), FreshIds(m_connect, kLog));
    EXPECT_EQ(SqliteKeysTakenAhead(), taken + 1);

    DbWalkKeysAhead(m_connect, kLog);
    CDatabase second;
    second.OpenEx(other);
    EXPECT_EQ(Ids(second, kLog), FreshIds(other, kLog));
    EXPECT_EQ(Ids(second, kLog).size(), 50u);
    EXPECT_EQ(SqliteKeysTakenAhead(), taken + 1);
}

// What cannot be walked ahead (no such file, a filtered statement, another engine's string,
// no table) walks nothing and harms nothing.
TEST_F(KeysAheadTest, WhatCannotBeWalkedAheadIsLeftAlone) {
    const std::uint64_t taken = SqliteKeysTakenAhead();
    DbWalkKeysAhead(BuiltInSqlite().make(m_dir.File("missing.db")), kLog);
    DbWalkKeysAhead(m_connect, "SELECT * FROM [t] WHERE [ID] > 5 ORDER BY [D] DESC");
    DbWalkKeysAhead("DSN=nothing-here;", kLog);
    DbWalkKeysAhead(m_connect, "SELECT * FROM [none] ORDER BY [D] DESC");
    DbWalkKeysAhead("", "");
    CDatabase db;
    db.OpenEx(m_connect);
    EXPECT_EQ(Ids(db, kLog), FreshIds(m_connect, kLog));
    EXPECT_EQ(SqliteKeysTakenAhead(), taken);
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("missing.db")));
}

}  // namespace
