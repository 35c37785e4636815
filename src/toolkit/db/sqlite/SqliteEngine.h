#pragma once

#include <memory>
#include <string_view>

#include "toolkit/db/DbEngine.h"

// The built-in engine: an SQLite file named by "Database=" (relative names against
// "DefaultDir=" when given), created when missing unless "NoCreat=1" is given; a file that
// cannot be written, or whose folder cannot, is opened read-only.
std::unique_ptr<IDbConnection> OpenSqliteConnection(std::string_view connectString);
