#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One way of reaching a database file: the connection string an engine opens it with.
struct CEngineConnect {
    std::string name;                              // names the test instantiation
    std::string (*make)(const std::string& file);  // the connection string for a database file
};

// Every engine the database and store tests run on.
const std::vector<CEngineConnect>& EngineConnects();

// The built-in SQLite engine alone, for the tests of what only it does.
const CEngineConnect& BuiltInSqlite();

// Names a value-parameterized test after its engine.
std::string EngineConnectName(const ::testing::TestParamInfo<CEngineConnect>& info);

// So that a failing case prints its engine.
void PrintTo(const CEngineConnect& engine, std::ostream* out);
