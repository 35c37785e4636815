#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "support/EnvironmentVariable.h"
#include "support/TempDir.h"
#include "toolkit/db/odbc/OdbcSources.h"

void PrintTo(const COdbcDataSource& source, std::ostream* out) {
    *out << source.name << " (" << source.driver << (source.system ? ", system)" : ")");
}

namespace {

bool Lists(const std::vector<std::string>& drivers, const std::string& driver) {
    return std::find(drivers.begin(), drivers.end(), driver) != drivers.end();
}

// The driver manager's files of a test's own: its drivers and system data sources in the
// folder ODBCSYSINI names, the operator's data sources in the file ODBCINI names.
class OdbcSourcesTest : public ::testing::Test {
protected:
    CTempDir dir;
    CEnvironmentVariable systemFolder{"ODBCSYSINI", dir.Path()};
    CEnvironmentVariable userFile{"ODBCINI", dir.File("user.ini")};
};

TEST_F(OdbcSourcesTest, ListsTheOperatorsDataSourcesThenTheSystemsAndTheDrivers) {
    dir.WriteBytes("odbcinst.ini",
                   "[Korvane SQLite]\nDriver=libsqlite3odbc.so\n\n"
                   "[日本語ﾄﾞﾗｲﾊﾞ]\nDriver=libsqlite3odbc.so\n");
    dir.WriteBytes("odbc.ini",
                   "[Club Log]\nDriver=Korvane SQLite\nDatabase=" + dir.File("club.db") + "\n");
    dir.WriteBytes("user.ini",
                   "[My Log]\nDriver=Korvane SQLite\nDatabase=" + dir.File("mine.db") +
                       "\n\n[移動運用]\nDriver=日本語ﾄﾞﾗｲﾊﾞ\nDatabase=" + dir.File("p.db") + "\n");

    EXPECT_EQ(ListOdbcDataSources(), (std::vector<COdbcDataSource>{
                                         {"My Log", "Korvane SQLite", false},
                                         {"移動運用", "日本語ﾄﾞﾗｲﾊﾞ", false},
                                         {"Club Log", "Korvane SQLite", true},
                                     }));
    EXPECT_EQ(ListOdbcDrivers(), (std::vector<std::string>{"Korvane SQLite", "日本語ﾄﾞﾗｲﾊﾞ"}));
}

// The user of a string: its own, else the one its data source names (the drivers spell the
// key three ways); the operator's entry before the system's.
TEST_F(OdbcSourcesTest, TheUserComesFromTheStringElseFromItsDataSource) {
    dir.WriteBytes("odbc.ini", "[club]\nDriver=x\nUID=system\n\n[pg]\nDriver=x\nUsername=ja1pg\n");
    dir.WriteBytes("user.ini", "[club]\nDriver=x\nUser=ja1abc\n\n[bare]\nDriver=x\n");
    const struct {
        const char* connect;
        const char* user;
    } cases[] = {
        {"ODBC;DSN=club;", "ja1abc"},
        {"ODBC;DSN=club;UID=typed;", "typed"},
        {"ODBC;DSN=pg;", "ja1pg"},
        {"ODBC;DSN=bare;", ""},
        {"ODBC;Driver={MariaDB Unicode};Server=h;", ""},
        {"ODBC;Driver={MariaDB Unicode};USER=ja1my;", "ja1my"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connect);
        EXPECT_EQ(ConnectUser(c.connect), c.user);
    }
}

TEST_F(OdbcSourcesTest, NoFilesListNothing) {
    EXPECT_TRUE(ListOdbcDataSources().empty());
    EXPECT_TRUE(ListOdbcDrivers().empty());
}

// The drivers the program's packages install, as Debian registers them. The driver manager keeps
// what it has read of its files for the rest of the process, so this case sees the machine's
// files only in a process of its own, as CTest runs every case.
TEST(OdbcSources, TheMachinesDriversIncludeSqliteAndPostgres) {
    const std::vector<std::string> drivers = ListOdbcDrivers();
    if (!Lists(drivers, "SQLite3") && !Lists(drivers, "PostgreSQL Unicode"))
        GTEST_SKIP() << "no ODBC drivers registered (scripts/deps installs them)";
    EXPECT_TRUE(Lists(drivers, "SQLite3"));
    EXPECT_TRUE(Lists(drivers, "PostgreSQL Unicode"));
}

}  // namespace
