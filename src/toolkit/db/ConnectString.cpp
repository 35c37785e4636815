#include "toolkit/db/ConnectString.h"

#include "util/OrvText.h"

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string StripBraces(std::string_view value) {
    value = Trim(value);
    if (value.size() < 2 || value.front() != '{' || value.back() != '}') return std::string(value);
    std::string out;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        out += value[i];
        if (value[i] == '}' && i + 2 < value.size() && value[i + 1] == '}') ++i;
    }
    return out;
}

// The end of a braced value that starts at open: just past its closing "}", a doubled "}"
// being part of the value; the end of the text when it is not closed.
std::size_t BracedEnd(std::string_view text, std::size_t open) {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] != '}') continue;
        if (i + 1 < text.size() && text[i + 1] == '}') {
            ++i;
            continue;
        }
        return i + 1;
    }
    return text.size();
}

}  // namespace

CConnectString CConnectString::Parse(std::string_view text) {
    CConnectString result;
    std::string_view rest = Trim(text);
    if (rest.size() >= 5 && OrvEqualsNoCase(rest.substr(0, 5), "ODBC;"))
        rest.remove_prefix(5);
    else if (OrvEqualsNoCase(rest, "ODBC"))
        rest = {};

    std::size_t i = 0;
    while (i < rest.size()) {
        const std::size_t eq = rest.find('=', i);
        const std::size_t semi = rest.find(';', i);
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
            // A piece without "=": keep it as a key with no value.
            const std::size_t end = semi == std::string_view::npos ? rest.size() : semi;
            std::string_view key = Trim(rest.substr(i, end - i));
            if (!key.empty()) result.m_pairs.emplace_back(std::string(key), std::string());
            i = end + 1;
            continue;
        }
        std::string_view key = Trim(rest.substr(i, eq - i));
        std::size_t v = eq + 1;
        while (v < rest.size() && (rest[v] == ' ' || rest[v] == '\t')) ++v;
        std::size_t end;
        if (v < rest.size() && rest[v] == '{') {
            end = BracedEnd(rest, v);
            const std::size_t next = rest.find(';', end);
            end = next == std::string_view::npos ? rest.size() : next;
        } else {
            end = semi == std::string_view::npos ? rest.size() : semi;
        }
        result.m_pairs.emplace_back(std::string(key),
                                    std::string(Trim(rest.substr(eq + 1, end - eq - 1))));
        i = end + 1;
    }
    return result;
}

std::string CConnectString::QuoteValue(std::string_view value) {
    const bool plain = value.find_first_of(";{}") == std::string_view::npos &&
                       (value.empty() || (value.front() != ' ' && value.front() != '\t' &&
                                          value.back() != ' ' && value.back() != '\t'));
    if (plain) return std::string(value);
    return BraceValue(value);
}

std::string CConnectString::BraceValue(std::string_view value) {
    std::string out = "{";
    for (const char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    out += '}';
    return out;
}

std::string CConnectString::Get(std::string_view key) const {
    for (const auto& [k, v] : m_pairs)
        if (OrvEqualsNoCase(k, key)) return StripBraces(v);
    return {};
}

bool CConnectString::Has(std::string_view key) const {
    for (const auto& pair : m_pairs)
        if (OrvEqualsNoCase(pair.first, key)) return true;
    return false;
}

bool CConnectString::NamesBuiltInSqlite() const {
    return OrvEqualsNoCase(Trim(Get("DRIVER")), "SQLite3");
}

std::string CConnectString::ToString() const {
    std::string out = "ODBC;";
    for (const auto& [k, v] : m_pairs) {
        out += k;
        if (!v.empty()) out += "=" + v;
        out += ';';
    }
    return out;
}
