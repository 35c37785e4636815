#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An ODBC connection string: "ODBC;" (optional) and key=value pairs separated by ";", a value
// in braces may hold ";" (and "}" doubled).
class CConnectString {
public:
    static CConnectString Parse(std::string_view text);

    // A value as it goes into a connection string: in braces, with "}" doubled, when it holds
    // ";", a brace or blanks at either end (a path of the operator's); as it is otherwise.
    static std::string QuoteValue(std::string_view value);
    // A value in braces, with "}" doubled, whatever it holds.
    static std::string BraceValue(std::string_view value);

    // The value of a key (any case), braces removed and "}}" undone; empty when the key is
    // missing.
    std::string Get(std::string_view key) const;
    bool Has(std::string_view key) const;

    // The built-in SQLite engine serves "Driver=SQLite3" (any case, braces allowed).
    bool NamesBuiltInSqlite() const;

    // "ODBC;" and the pairs as they were given.
    std::string ToString() const;

    const std::vector<std::pair<std::string, std::string>>& Pairs() const { return m_pairs; }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;  // key, value as written
};
