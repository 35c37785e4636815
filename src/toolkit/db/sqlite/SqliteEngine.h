#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "toolkit/db/DbEngine.h"

// The built-in engine: an SQLite file named by "Database=" (relative names against
// "DefaultDir=" when given), created when missing unless "NoCreat=1" is given; a file that
// cannot be written, or whose folder cannot, is opened read-only.
std::unique_ptr<IDbConnection> OpenSqliteConnection(std::string_view connectString);

// Begins walking the keys of a keyset over a plain select of a whole table (sql as OpenCursor
// takes it) on the file the connection string names, on a thread and a connection of their own;
// the first keyset cursor over the same statement on that file takes them when nothing was
// committed to it meanwhile. A string that names no file there walks nothing.
void SqliteWalkKeysAhead(std::string_view connectString, std::string_view sql);
// How many keysets took keys walked ahead so far, for the tests and the benchmarks.
std::uint64_t SqliteKeysTakenAhead();
