#include "support/EngineConnects.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <ostream>

#include "support/TempDir.h"
#include "toolkit/db/ConnectString.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "util/OrvText.h"

namespace {

std::string SqliteFile(const std::string& file) {
    return "ODBC;Driver={SQLite3};Database=" + file + ";";
}

// The SQLite ODBC driver named by its library, which the built-in engine does not claim.
std::string SqliteOdbcFile(const std::string& file) {
    return "ODBC;Driver=libsqlite3odbc.so;Database=" + file + ";";
}

std::optional<std::string> Always() { return std::nullopt; }

std::optional<std::string> WithoutSqliteOdbc() {
    static const std::optional<std::string> reason = []() -> std::optional<std::string> {
        CTempDir dir;
        try {
            CDatabase db;
            db.OpenEx(SqliteOdbcFile(dir.File("probe.db")));
        } catch (const CDBException& e) {
            return "the SQLite ODBC driver cannot be loaded (scripts/deps installs it): " +
                   e.m_strError;
        }
        return std::nullopt;
    }();
    return reason;
}

std::string PostgresServer() {
    const char* connect = std::getenv("KORVANE_PG_CONNECT");
    return connect != nullptr ? connect : "";
}

std::optional<std::string> WithoutPostgres() {
    if (PostgresServer().empty())
        return "KORVANE_PG_CONNECT is not set: scripts/test starts a PostgreSQL server for "
               "these tests (scripts/pg-test-server start)";
    return std::nullopt;
}

// A schema of its own for each file, made on first use; the connection's search path goes
// there, so that the tables of one test never meet another's.
std::string PostgresFile(const std::string& file) {
    static std::mutex lock;
    static std::map<std::string, std::string> schemas;
    static int made = 0;
    const std::string server = PostgresServer();
    std::lock_guard<std::mutex> guard(lock);
    auto found = schemas.find(file);
    if (found == schemas.end()) {
        // The schemas stay until the server goes, and test processes that come one after
        // another are given the same process numbers again: the time the process began tells
        // them apart.
        static const auto started = std::chrono::system_clock::now().time_since_epoch().count();
        const std::string schema = "korvane_test_" + std::to_string(::getpid()) + "_" +
                                   std::to_string(started) + "_" + std::to_string(++made);
        CDatabase admin;
        admin.OpenEx(server);
        admin.ExecuteSQL("CREATE SCHEMA [" + schema + "]");
        found = schemas.emplace(file, schema).first;
    }
    std::string connect = server;
    if (!connect.empty() && connect.back() != ';') connect += ';';
    return connect + "ConnSettings=SET search_path TO " + found->second + ";";
}

std::string MariaServer() {
    const char* connect = std::getenv("KORVANE_MARIA_CONNECT");
    return connect != nullptr ? connect : "";
}

std::optional<std::string> WithoutMaria() {
    if (MariaServer().empty())
        return "KORVANE_MARIA_CONNECT is not set: scripts/test starts a MariaDB server for "
               "these tests (scripts/maria-test-server start)";
    return std::nullopt;
}

// A database of its own for each file, made on first use, named as the PostgreSQL schemas are.
std::string MariaFile(const std::string& file) {
    static std::mutex lock;
    static std::map<std::string, std::string> databases;
    static int made = 0;
    const std::string server = MariaServer();
    std::lock_guard<std::mutex> guard(lock);
    auto found = databases.find(file);
    if (found == databases.end()) {
        static const auto started = std::chrono::system_clock::now().time_since_epoch().count();
        const std::string database = "korvane_test_" + std::to_string(::getpid()) + "_" +
                                     std::to_string(started % 1000000000) + "_" +
                                     std::to_string(++made);
        CDatabase admin;
        admin.OpenEx(server);
        admin.ExecuteSQL("CREATE DATABASE [" + database + "] CHARACTER SET utf8mb4");
        found = databases.emplace(file, database).first;
    }
    std::string connect = "ODBC;";
    const CConnectString parsed = CConnectString::Parse(server);
    for (const auto& [key, value] : parsed.Pairs())
        if (!OrvEqualsNoCase(key, "DATABASE")) connect += key + "=" + value + ";";
    return connect + "Database=" + found->second + ";";
}

}  // namespace

const std::vector<CEngineConnect>& EngineConnects() {
    static const std::vector<CEngineConnect> engines{
        BuiltInSqlite(),
        SqliteThroughOdbc(),
        PostgresThroughOdbc(),
        MariaThroughOdbc(),
    };
    return engines;
}

const CEngineConnect& SqliteThroughOdbc() {
    static const CEngineConnect engine{"SqliteOdbc", &SqliteOdbcFile, &WithoutSqliteOdbc, true,
                                       true};
    return engine;
}

const CEngineConnect& PostgresThroughOdbc() {
    static const CEngineConnect engine{"PostgresOdbc", &PostgresFile, &WithoutPostgres, false,
                                       true};
    return engine;
}

const CEngineConnect& MariaThroughOdbc() {
    static const CEngineConnect engine{"MariaOdbc", &MariaFile, &WithoutMaria, false, true};
    return engine;
}

const CEngineConnect& BuiltInSqlite() {
    static const CEngineConnect engine{"BuiltInSqlite", &SqliteFile, &Always, true, false};
    return engine;
}

std::string EngineConnectName(const ::testing::TestParamInfo<CEngineConnect>& info) {
    return info.param.name;
}

void PrintTo(const CEngineConnect& engine, std::ostream* out) { *out << engine.name; }
