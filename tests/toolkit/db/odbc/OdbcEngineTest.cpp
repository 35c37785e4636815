#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/EngineConnects.h"
#include "support/TempDir.h"
#include "toolkit/db/ConnectString.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/DbEngine.h"
#include "toolkit/db/Recordset.h"
#include "toolkit/db/odbc/OdbcEngine.h"
#include "util/OrvText.h"

namespace {

// The [NAME]s a statement answers, in its order.
std::vector<std::string> Names(CDatabase& db, const std::string& sql) {
    CRecordset rs(&db);
    rs.Open(CRecordset::snapshot, sql, CRecordset::readOnly);
    std::vector<std::string> names;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const CDbValue& v = rs.GetRowValues().at(0);
        names.push_back(std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "?");
    }
    return names;
}

void MakeTable(CDatabase& db) {
    db.ExecuteSQL("CREATE TABLE [t] ([NAME] varchar(255))");
    db.ExecuteSQL("INSERT INTO [t] VALUES ('JA1ABC')");
    db.ExecuteSQL("INSERT INTO [t] VALUES ('7K1XYZ')");
    db.ExecuteSQL("INSERT INTO [t] VALUES ('ＪＡ１ＡＢＣ')");
}

// A file data source names neither SQLite nor its driver in the connection string: what the
// driver reports picks the SQL, here the LIKE class that only the SQLite path answers with GLOB.
TEST(OdbcEngine, AFileDataSourceConnectsAndTheDriverDecidesTheDialect) {
    if (const auto reason = SqliteThroughOdbc().unavailable()) GTEST_SKIP() << *reason;
    CTempDir dir;
    dir.WriteBytes("log.dsn",
                   "[ODBC]\nDRIVER=libsqlite3odbc.so\nDatabase=" + dir.File("log.db") + "\n");
    const std::string connect = "ODBC;FILEDSN=" + dir.File("log.dsn") + ";";
    EXPECT_EQ(DbEngineFor(connect), "ODBC");
    CDatabase db;
    db.OpenEx(connect);
    MakeTable(db);
    EXPECT_EQ(Names(db, "SELECT [NAME] FROM [t] WHERE [NAME] LIKE '[0-9]%'"),
              std::vector<std::string>{"7K1XYZ"});
    EXPECT_TRUE(std::filesystem::exists(dir.File("log.db")));
    // What the driver completed reaches the same file again.
    CDatabase again;
    again.OpenEx(db.GetConnect());
    EXPECT_EQ(Names(again, "SELECT [NAME] FROM [t] WHERE [NAME] LIKE 'ja1%'"),
              std::vector<std::string>{"JA1ABC"});
}

// Text outside ASCII, in the connection string (a folder's name) and in the rows, reaches the
// driver intact whatever the process's locale.
TEST(OdbcEngine, TextOutsideAsciiSurvivesInTheStringAndTheRows) {
    if (const auto reason = SqliteThroughOdbc().unavailable()) GTEST_SKIP() << *reason;
    CTempDir dir;
    const std::string folder = dir.File("ログ 日本");
    std::filesystem::create_directory(folder);
    CDatabase db;
    db.OpenEx(SqliteThroughOdbc().make(folder + "/ハムログ.db"));
    MakeTable(db);
    EXPECT_TRUE(std::filesystem::exists(folder + "/ハムログ.db"));
    EXPECT_EQ(Names(db, "SELECT [NAME] FROM [t] WHERE [NAME] LIKE 'Ｊ%'"),
              std::vector<std::string>{"ＪＡ１ＡＢＣ"});
}

// Only an error of the statement is the general error, which the log's open takes for a
// missing table and offers to create it; a server that cannot be reached or refuses the
// password is not. The message never shows the password.
TEST(OdbcEngine, ConnectionFailuresAreNotTheGeneralError) {
    if (const auto reason = PostgresThroughOdbc().unavailable()) GTEST_SKIP() << *reason;
    const CConnectString parsed = CConnectString::Parse(std::getenv("KORVANE_PG_CONNECT"));
    std::string wrong = "ODBC;";
    for (const auto& [key, value] : parsed.Pairs())
        wrong += key + "=" + (OrvEqualsNoCase(key, "PWD") ? "not-the-password-7" : value) + ";";
    try {
        CDatabase db;
        db.OpenEx(wrong);
        ADD_FAILURE() << "a wrong password was taken";
    } catch (const CDBException& e) {
        EXPECT_NE(e.m_nRetCode, SQL_ERROR);
        EXPECT_EQ(e.m_strError.find("not-the-password-7"), std::string::npos) << e.m_strError;
    }
    CDatabase db;
    db.OpenEx(PostgresThroughOdbc().make("missing-table"));
    try {
        db.ExecuteSQL("SELECT * FROM [JA1NONE]");
        ADD_FAILURE() << "a missing table was read";
    } catch (const CDBException& e) {
        EXPECT_EQ(e.m_nRetCode, SQL_ERROR);
        EXPECT_EQ(e.m_strState, "42P01");
    }
}

// A recordset of the table [u]: a number and a name.
class CNameSet : public CRecordset {
public:
    using CRecordset::CRecordset;
    std::int32_t id = 0;
    std::string name;

protected:
    void DoFieldExchange(CFieldExchange& fx) override {
        fx.Int("[ID]", id);
        fx.Text("[NAME]", name, 40);
    }
};

std::vector<std::string> Rows(CNameSet& rs) {
    std::vector<std::string> rows;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        if (!rs.IsDeleted()) rows.push_back(std::to_string(rs.id) + " " + rs.name);
    return rows;
}

// A driver of none of the kinds the program knows (the SQLite driver taken as such): its
// table's rows are added, changed and deleted through plain statements, and a row another
// program changed or deleted meanwhile is refused with nothing written.
TEST(OdbcEngine, AnUnknownDriversRowsAreChangedThroughPlainStatementsWithTheCheck) {
    if (const auto reason = SqliteThroughOdbc().unavailable()) GTEST_SKIP() << *reason;
    CTempDir dir;
    const std::string connect = SqliteThroughOdbc().make(dir.File("plain.db")) + "Unknown=1;";
    CDbEngineInstall unknown(
        {"Unknown ODBC", [](const CConnectString& c) { return c.Has("UNKNOWN"); },
         [](std::string_view s) { return OpenOdbcConnectionAsUnknownDriver(s); }});
    CDatabase db;
    db.OpenEx(connect);
    db.ExecuteSQL("CREATE TABLE [u] ([ID] int, [NAME] varchar(255))");
    CNameSet rs(&db);
    rs.Open(CRecordset::dynaset, "SELECT * FROM [u]");
    ASSERT_TRUE(rs.CanUpdate());
    for (const auto& [id, name] :
         {std::pair{1, "高橋"}, std::pair{2, "ｽｽﾞｷ"}, std::pair{3, "o'k"}}) {
        rs.AddNew();
        rs.id = id;
        rs.name = name;
        rs.Update();
    }
    rs.Requery();
    EXPECT_EQ(Rows(rs), (std::vector<std::string>{"1 高橋", "2 ｽｽﾞｷ", "3 o'k"}));

    rs.MoveFirst();
    rs.Edit();
    rs.name = "髙橋";
    rs.Update();
    // Another program changes the second row and deletes the third.
    {
        CDatabase other;
        other.OpenEx(connect);
        other.ExecuteSQL("UPDATE [u] SET [NAME] = '鈴木' WHERE [ID] = 2");
        other.ExecuteSQL("DELETE FROM [u] WHERE [ID] = 3");
    }
    for (const long row : {2L, 3L}) {
        SCOPED_TRACE(row);
        rs.SetAbsolutePosition(row);
        rs.Edit();
        rs.name = "mine";
        try {
            rs.Update();
            ADD_FAILURE() << "a row another program changed was written over";
        } catch (const CDBException& e) {
            EXPECT_EQ(e.m_nRetCode, DB_ERROR_ROW_CHANGED);
        }
        rs.CancelUpdate();
    }
    rs.SetAbsolutePosition(2);
    EXPECT_THROW(rs.Delete(), CDBException);
    rs.Requery();
    EXPECT_EQ(Rows(rs), (std::vector<std::string>{"1 髙橋", "2 鈴木"}));
    rs.MoveFirst();
    rs.Delete();
    rs.Requery();
    EXPECT_EQ(Rows(rs), (std::vector<std::string>{"2 鈴木"}));
}

}  // namespace
