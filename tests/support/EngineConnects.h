#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// One way of reaching a database file: the connection string an engine opens it with.
struct CEngineConnect {
    std::string name;                              // names the test instantiation
    std::string (*make)(const std::string& file);  // the connection string for a database file
    // Why the engine cannot be reached on this machine (its driver or server is missing);
    // nothing when it can.
    std::optional<std::string> (*unavailable)();
    // Whether a new row can take the key of a row deleted before (SQLite's rowid can; a
    // PostgreSQL row version never comes back).
    bool keysComeBack;
    // Whether the rows a cursor inserts in an insert batch are held back and written many in
    // one statement (the engines through ODBC do; the built-in engine writes each at once).
    bool holdsInserts;
};

// Every engine the database and store tests run on: the built-in SQLite engine, SQLite through
// the ODBC driver manager, and PostgreSQL through it when KORVANE_PG_CONNECT names a server's
// database (scripts/pg-test-server starts one), and MariaDB through it when
// KORVANE_MARIA_CONNECT names one (scripts/maria-test-server). On PostgreSQL, each file is a
// schema of its own in that database, on MariaDB a database of its own on the server, so that
// every test starts empty.
const std::vector<CEngineConnect>& EngineConnects();

// The built-in SQLite engine alone, for the tests of what only it does; the others alone.
const CEngineConnect& BuiltInSqlite();
const CEngineConnect& SqliteThroughOdbc();
const CEngineConnect& PostgresThroughOdbc();
const CEngineConnect& MariaThroughOdbc();

// Names a value-parameterized test after its engine.
std::string EngineConnectName(const ::testing::TestParamInfo<CEngineConnect>& info);

// So that a failing case prints its engine.
void PrintTo(const CEngineConnect& engine, std::ostream* out);
