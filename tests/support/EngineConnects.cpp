#include "support/EngineConnects.h"

#include <ostream>

namespace {

std::string SqliteFile(const std::string& file) {
    return "ODBC;Driver={SQLite3};Database=" + file + ";";
}

}  // namespace

const std::vector<CEngineConnect>& EngineConnects() {
    static const std::vector<CEngineConnect> engines{
        BuiltInSqlite(),
    };
    return engines;
}

const CEngineConnect& BuiltInSqlite() {
    static const CEngineConnect engine{"BuiltInSqlite", &SqliteFile};
    return engine;
}

std::string EngineConnectName(const ::testing::TestParamInfo<CEngineConnect>& info) {
    return info.param.name;
}

void PrintTo(const CEngineConnect& engine, std::ostream* out) { *out << engine.name; }
