#pragma once

#include <optional>
#include <string>
#include <string_view>

class CDatabase;

// The place name (KEN, SI and TYOU joined) of the code in the code table CODE; no value when the
// code is not there or the log has no code table. A table that cannot be read otherwise throws
// the database's error, for the caller to show.
std::optional<std::string> LookupPlaceName(CDatabase& database, std::string_view code);
