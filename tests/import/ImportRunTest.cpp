#include <gtest/gtest.h>

#include <vector>

#include "import/ImportRun.h"
#include "support/TempDir.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"

namespace {

TEST(ImportRun, ReportsBeforeEveryRecordAndStopsOnceAborted) {
    std::vector<CImportProgress> seen;
    bool abort = false;
    const CImportRun::ProgressFn progress = [&](const CImportProgress& p) {
        seen.push_back(p);
        if (p.index == 2) abort = true;  // the operator presses the button during record 2
    };
    CImportRun run(progress, &abort);
    int index = 0;
    for (; index < 5 && run.Continue(index); ++index) run.CountImported();

    EXPECT_EQ(index, 2);
    EXPECT_TRUE(run.Aborted());
    EXPECT_EQ(run.Imported(), 2);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].index, 2);
    EXPECT_EQ(seen[2].imported, 2);
    EXPECT_FALSE(run.Continue(3));  // stays stopped
}

class ImportBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.OpenEx("Driver=SQLite3;Database=" + dir.File("log.db") + ";");
        db.ExecuteSQL("CREATE TABLE [t] ([ID] int)");
    }
    // The rows of [t] a connection of its own sees: only what was committed.
    long Count() {
        CDatabase reader;
        reader.OpenEx("Driver=SQLite3;Database=" + dir.File("log.db") + ";");
        return reader.Engine()
            .OpenCursor("SELECT * FROM [t]", CursorKind::snapshot, true)
            ->RowCount();
    }

    CTempDir dir;
    CDatabase db;
};

TEST_F(ImportBatchTest, KeepsWhatWasAddedHoweverTheImportEnds) {
    {
        CImportBatch batch(db);
        EXPECT_TRUE(db.InTransaction());
        db.ExecuteSQL("INSERT INTO [t] VALUES (1)");
        // A failure ends the import here: the record added before it stays.
    }
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Count(), 1);
}

TEST_F(ImportBatchTest, LeavesTheCallersTransactionToTheCaller) {
    db.BeginTrans();
    {
        CImportBatch batch(db);
        db.ExecuteSQL("INSERT INTO [t] VALUES (1)");
        batch.Commit();
    }
    EXPECT_TRUE(db.InTransaction());
    db.Rollback();
    EXPECT_EQ(Count(), 0);
}

// A commit can fail (a deferred constraint here, a full disk or a lock elsewhere): it is
// reported, and the connection is not left inside a transaction that no one ends.
TEST_F(ImportBatchTest, AFailedCommitIsReportedAndRolledBack) {
    db.ExecuteSQL("PRAGMA foreign_keys = ON");
    db.ExecuteSQL("CREATE TABLE [p] ([ID] INTEGER PRIMARY KEY)");
    db.ExecuteSQL("CREATE TABLE [c] ([P] int REFERENCES [p]([ID]) DEFERRABLE INITIALLY DEFERRED)");
    {
        CImportBatch batch(db);
        db.ExecuteSQL("INSERT INTO [t] VALUES (1)");
        db.ExecuteSQL("INSERT INTO [c] VALUES (7)");
        EXPECT_THROW(batch.Commit(), CDBException);
    }
    EXPECT_FALSE(db.InTransaction());
    EXPECT_NO_THROW(db.BeginTrans());
    db.Rollback();
    EXPECT_EQ(Count(), 0);
}

}  // namespace
