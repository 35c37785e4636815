#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/EngineConnects.h"
#include "support/TempDir.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/Recordset.h"

namespace {

std::uintmax_t SizeOf(const std::string& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

long CountRows(CDatabase& db) {
    CRecordset count(&db);
    count.Open(CRecordset::forwardOnly, "SELECT COUNT(*) FROM [t]", CRecordset::readOnly);
    return static_cast<long>(std::get<std::int64_t>(count.GetRowValues().at(0)));
}

// A commit that leaves a long write-ahead log has it copied back into the database file
// without another statement of the program's (the copy runs beside it), and the connection,
// closed meanwhile, leaves every row in the file.
TEST(SqliteWalCheckpoint, ALongLogIsCopiedBackWhileTheConnectionStaysOpen) {
    CTempDir dir;
    const std::string file = dir.File("log.db");
    {
        CDatabase db;
        db.OpenEx(BuiltInSqlite().make(file));
        db.ExecuteSQL("CREATE TABLE [t] ([ID] int, [TEXT] varchar(255))");
        const std::uintmax_t before = SizeOf(file);
        db.BeginTrans();
        const std::string text(200, 'x');
        for (int i = 0; i < 30000; ++i)
            db.ExecuteSQL("INSERT INTO [t] VALUES (" + std::to_string(i) + ", '" + text + "')");
        db.CommitTrans();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (SizeOf(file) < before + 4000000 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GE(SizeOf(file), before + 4000000) << "the log was not copied back in 20 s";
        EXPECT_EQ(CountRows(db), 30000);
    }
    CDatabase again;
    again.OpenEx(BuiltInSqlite().make(file));
    EXPECT_EQ(CountRows(again), 30000);
}

}  // namespace
