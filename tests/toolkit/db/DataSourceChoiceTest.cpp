#include <gtest/gtest.h>

#include "support/EnvironmentVariable.h"
#include "support/TempDir.h"
#include "toolkit/db/ConnectString.h"
#include "toolkit/db/DataSourceChoice.h"

namespace {

TEST(DataSourceChoice, EachKindGivesItsConnectStringOrSaysWhatIsMissing) {
    struct Case {
        const char* name;
        CDataSourceChoice::Kind kind;
        const char* value;
        const char* connect;  // or the problem, when problem is set
        bool problem;
    } cases[] = {
        {"a file", CDataSourceChoice::sqliteFile, "/logs/ログ.db",
         "ODBC;Driver={SQLite3};Database=/logs/ログ.db;", false},
        {"a file whose name ends a value", CDataSourceChoice::sqliteFile, "/logs/a;b.db",
         "ODBC;Driver={SQLite3};Database={/logs/a;b.db};", false},
        {"no file", CDataSourceChoice::sqliteFile, "", "ﾌｧｲﾙ名を入力してください｡", true},
        {"a data source", CDataSourceChoice::odbcDataSource, "Club Log", "ODBC;DSN=Club Log;",
         false},
        {"a data source of odd name", CDataSourceChoice::odbcDataSource, "x;y", "ODBC;DSN={x;y};",
         false},
        {"no data source", CDataSourceChoice::odbcDataSource, "", "ﾃﾞｰﾀｿｰｽを選択してください｡",
         true},
        {"a typed string", CDataSourceChoice::connectString, "DSN=ﾛｸﾞ;UID=ja1abc",
         "DSN=ﾛｸﾞ;UID=ja1abc", false},
        {"nothing typed", CDataSourceChoice::connectString, "ODBC; ",
         "接続文字列を入力してください｡", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDataSourceChoice choice;
        choice.kind = c.kind;
        // The values of the other kinds are not the choice's.
        choice.file = "/other.db";
        choice.dataSource = "Other";
        choice.connect = "DSN=Other";
        (c.kind == CDataSourceChoice::sqliteFile       ? choice.file
         : c.kind == CDataSourceChoice::odbcDataSource ? choice.dataSource
                                                       : choice.connect) = c.value;
        if (c.problem) {
            EXPECT_EQ(choice.Problem(), c.connect);
        } else {
            EXPECT_EQ(choice.Problem(), "");
            EXPECT_EQ(choice.ConnectString(), c.connect);
        }
    }
}

TEST(DataSourceChoice, APickedDriverStartsAStringThatNamesIt) {
    for (const char* driver : {"PostgreSQL Unicode", "SQLite3", "odd}name"}) {
        SCOPED_TRACE(driver);
        const std::string connect = CDataSourceChoice::DriverConnectString(driver);
        EXPECT_EQ(CConnectString::Parse(connect).Get("Driver"), driver);
        EXPECT_EQ(connect.substr(0, 12), "ODBC;Driver=");
        EXPECT_EQ(connect.back(), ';');
    }
}

// The driver the built-in engine claims is named as that engine, in any spelling it claims.
TEST(DataSourceChoice, TheBuiltInEnginesDriverIsNamedSo) {
    const std::pair<const char*, const char*> cases[] = {
        {"SQLite3", "SQLite3 (内蔵の SQLite ｴﾝｼﾞﾝ)"},
        {"sqlite3", "sqlite3 (内蔵の SQLite ｴﾝｼﾞﾝ)"},
        {"SQLite", "SQLite"},
        {"MariaDB Unicode", "MariaDB Unicode"},
    };
    for (const auto& [driver, caption] : cases)
        EXPECT_EQ(CDataSourceChoice::DriverCaption(driver), caption);
}

TEST(DataSourceChoice, ListsWhatTheDriverManagerKnows) {
    CTempDir dir;
    const CEnvironmentVariable systemFolder("ODBCSYSINI", dir.Path());
    const CEnvironmentVariable userFile("ODBCINI", dir.File("user.ini"));
    dir.WriteBytes("odbcinst.ini", "[Korvane SQLite]\nDriver=libsqlite3odbc.so\n");
    dir.WriteBytes("user.ini", "[My Log]\nDriver=Korvane SQLite\n");
    CDataSourceChoice choice;
    choice.ListOdbc();
    EXPECT_EQ(choice.dataSources,
              (std::vector<COdbcDataSource>{{"My Log", "Korvane SQLite", false}}));
    EXPECT_EQ(choice.drivers, std::vector<std::string>{"Korvane SQLite"});
}

}  // namespace
