#include <gtest/gtest.h>

#include <optional>

#include "support/TempDir.h"
#include "toolkit/db/ConnectString.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/DbEngine.h"

namespace {

// Claims the strings of one driver and opens them through the engines below it, noting each.
class CRecordingEngine {
public:
    explicit CRecordingEngine(std::string name, std::string driver)
        : m_install(CDbEngine{
              name,
              [driver](const CConnectString& parsed) { return parsed.Get("Driver") == driver; },
              [this, name](std::string_view connectString) {
                  opened.push_back(name + ": " + std::string(connectString));
                  return m_install.OpenBelow(connectString);
              },
          }) {}

    std::vector<std::string> opened;

private:
    CDbEngineInstall m_install;
};

TEST(DbEngine, TheBuiltInSqliteEngineClaimsOnlyItsDriverAndOdbcEveryOtherString) {
    EXPECT_EQ(DbEngineNames(), (std::vector<std::string>{"SQLite", "ODBC"}));
    struct Case {
        const char* connect;
        const char* engine;
    } cases[] = {
        {"ODBC;Driver={SQLite3};Database=a.db;", "SQLite"},
        {"driver=sqlite3;database=a.db", "SQLite"},
        {"ODBC;Driver={PostgreSQL Unicode};Server=localhost;", "ODBC"},
        {"ODBC;DSN=Korvane", "ODBC"},
        {"ODBC;Driver=libsqlite3odbc.so;Database=a.db;", "ODBC"},
        {"ODBC;", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connect);
        EXPECT_EQ(DbEngineFor(c.connect), c.engine);
    }
}

TEST(DbEngine, InstalledEnginesGoAheadForTheirLifetimeAndOpenThroughTheOnesBelow) {
    CTempDir dir;
    const std::string sqlite = "ODBC;Driver={SQLite3};Database=" + dir.File("a.db") + ";";
    std::optional<CRecordingEngine> outer(std::in_place, "Outer", "SQLite3");
    {
        // An engine for a driver nobody else serves stands in for it; here it opens the file
        // the SQLite engine would, which is what a wrapping engine does.
        CDbEngineInstall stand(CDbEngine{
            "Stand-in",
            [](const CConnectString& parsed) { return parsed.Get("Driver") == "Elsewhere"; },
            [&stand, &sqlite](std::string_view) { return stand.OpenBelow(sqlite); },
        });
        CRecordingEngine inner("Inner", "SQLite3");
        EXPECT_EQ(DbEngineNames(),
                  (std::vector<std::string>{"Inner", "Stand-in", "Outer", "SQLite", "ODBC"}));
        EXPECT_EQ(DbEngineFor(sqlite), "Inner");
        EXPECT_EQ(DbEngineFor("Driver=Elsewhere"), "Stand-in");

        CDatabase db;
        db.OpenEx(sqlite);
        db.ExecuteSQL("CREATE TABLE [t] ([ID] int)");
        EXPECT_EQ(inner.opened, std::vector<std::string>{"Inner: " + sqlite});
        EXPECT_EQ(outer->opened, std::vector<std::string>{"Outer: " + sqlite});

        CDatabase elsewhere;
        elsewhere.OpenEx("Driver=Elsewhere");
        EXPECT_NO_THROW(elsewhere.ExecuteSQL("INSERT INTO [t] VALUES (1)"));
        EXPECT_EQ(outer->opened.size(), 2u);  // the stand-in's string went through the outer one
        EXPECT_EQ(inner.opened.size(), 1u);

        // Removed in another order than installed, each takes only itself away.
        outer.reset();
        EXPECT_EQ(DbEngineNames(),
                  (std::vector<std::string>{"Inner", "Stand-in", "SQLite", "ODBC"}));
    }
    EXPECT_EQ(DbEngineNames(), (std::vector<std::string>{"SQLite", "ODBC"}));
    // Without the stand-in the string goes to the driver manager, which knows no such driver.
    try {
        OpenDbConnection("Driver=Elsewhere");
        ADD_FAILURE() << "a driver nobody has was opened";
    } catch (const CDBException& e) {
        EXPECT_EQ(e.m_nRetCode, DB_ERROR_DRIVER_NOT_AVAILABLE);
        EXPECT_NE(e.m_strError.find("Elsewhere"), std::string::npos) << e.m_strError;
    }
}

}  // namespace
