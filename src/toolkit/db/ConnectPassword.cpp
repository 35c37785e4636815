#include "toolkit/db/ConnectPassword.h"

#include "toolkit/db/ConnectString.h"
#include "toolkit/db/DBException.h"
#include "util/OrvText.h"

namespace {

// "PWD" and "Password", in any case: the keys drivers take a password under.
bool IsPasswordKey(std::string_view key) {
    return OrvEqualsNoCase(key, "PWD") || OrvEqualsNoCase(key, "Password");
}

}  // namespace

std::string ConnectWithoutPassword(std::string_view connect) {
    const CConnectString parsed = CConnectString::Parse(connect);
    std::string out = "ODBC;";
    bool removed = false;
    for (const auto& [key, value] : parsed.Pairs()) {
        if (IsPasswordKey(key)) {
            removed = true;
            continue;
        }
        out += key;
        if (!value.empty()) out += "=" + value;
        out += ';';
    }
    return removed ? out : std::string(connect);
}

std::string ConnectPassword(std::string_view connect) {
    const CConnectString parsed = CConnectString::Parse(connect);
    for (const auto& pair : parsed.Pairs())
        if (IsPasswordKey(pair.first)) return parsed.Get(pair.first);
    return {};
}

std::string ConnectWithPassword(std::string_view connect, std::string_view password) {
    std::string out = ConnectWithoutPassword(connect);
    if (out.empty()) out = "ODBC;";
    if (out.back() != ';') out += ';';
    // Always in braces: PostgreSQL's driver takes a bare value as %-encoded, so "a%41" would
    // reach the server as "aA".
    return out + "PWD=" + CConnectString::BraceValue(password) + ";";
}

bool NeedsPassword(const CDBException& e) {
    const std::string_view state = e.m_strState;
    if (state.rfind("28", 0) == 0) return true;
    if (state != "08001" && state != "08004") return false;
    return OrvAsciiLower(e.m_strError).find("password") != std::string::npos;
}

std::string HidePassword(std::string_view text, std::string_view password) {
    std::string out(text);
    if (password.empty()) return out;
    for (std::size_t at = out.find(password); at != std::string::npos;
         at = out.find(password, at + 4))
        out.replace(at, password.size(), "****");
    return out;
}
