#include "toolkit/db/dialect/AccessSql.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "util/OrvDateTime.h"
#include "util/OrvText.h"

std::string SqlQuoteName(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '[';
    for (char c : name) {
        out += c;
        if (c == ']') out += ']';
    }
    out += ']';
    return out;
}

std::string SqlQuoteText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

std::string SqlLikeLiteral(std::string_view text) {
    std::string pattern;
    pattern.reserve(text.size());
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '[') {
            pattern += '[';
            pattern += c;
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

std::string SqlUnquoteName(std::string_view name) {
    if (name.size() >= 2 && ((name.front() == '[' && name.back() == ']') ||
                             (name.front() == '"' && name.back() == '"') ||
                             (name.front() == '`' && name.back() == '`'))) {
        const char close = name.back();
        std::string out;
        for (std::size_t i = 1; i + 1 < name.size(); ++i) {
            out += name[i];
            if (name[i] == close && i + 2 < name.size() && name[i + 1] == close) ++i;
        }
        return out;
    }
    return std::string(name);
}

// ---------------------------------------------------------------------------------------------
// LIKE

namespace {

// Decodes one UTF-8 character at text[pos]; malformed bytes stand for themselves.
char32_t NextChar(std::string_view text, std::size_t& pos) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
        ++pos;
        return c;
    }
    const std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra == 0 || pos + extra >= text.size()) {
        ++pos;
        return c;
    }
    char32_t cp = c & (0x3F >> extra);
    for (std::size_t i = 1; i <= extra; ++i) {
        const auto t = static_cast<unsigned char>(text[pos + i]);
        if ((t & 0xC0) != 0x80) {
            ++pos;
            return c;
        }
        cp = (cp << 6) | (t & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

constexpr char32_t FoldAscii(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

}  // namespace

struct CLikePattern::Element {
    enum Kind { literal, anyOne, anyRun, charClass } kind = literal;
    char32_t ch = 0;
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool MatchesChar(char32_t c) const {
        switch (kind) {
            case literal:
                return FoldAscii(c) == ch;
            case anyOne:
                return true;
            case charClass: {
                const char32_t lower = FoldAscii(c);
                const char32_t upper = (lower >= 'a' && lower <= 'z') ? lower - 32 : lower;
                bool in = false;
                for (const auto& [lo, hi] : ranges) {
                    if ((lower >= lo && lower <= hi) || (upper >= lo && upper <= hi)) {
                        in = true;
                        break;
                    }
                }
                return in != negate;
            }
            case anyRun:
                return true;
        }
        return false;
    }
};

CLikePattern::CLikePattern(std::string_view pattern, char32_t escape) : m_text(pattern) {
    std::vector<char32_t> chars;
    for (std::size_t pos = 0; pos < pattern.size();) chars.push_back(NextChar(pattern, pos));

    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        Element e;
        e.kind = Element::literal;
        if (escape != 0 && c == escape && i + 1 < chars.size()) {
            e.ch = FoldAscii(chars[++i]);
        } else if (c == '%') {
            // Runs of "%" are one run.
            if (!m_elements.empty() && m_elements.back().kind == Element::anyRun) continue;
            e.kind = Element::anyRun;
        } else if (c == '_') {
            e.kind = Element::anyOne;
        } else if (c == '[') {
            std::size_t j = i + 1;
            bool negate = false;
            if (j < chars.size() && (chars[j] == '!' || chars[j] == '^')) {
                negate = true;
                ++j;
            }
            const std::size_t first = j;
            while (j < chars.size() && chars[j] != ']') ++j;
            if (j < chars.size() && j > first) {
                e.kind = Element::charClass;
                e.negate = negate;
                for (std::size_t k = first; k < j; ++k) {
                    if (k + 2 < j && chars[k + 1] == '-') {
                        e.ranges.emplace_back(chars[k], chars[k + 2]);
                        k += 2;
                    } else {
                        e.ranges.emplace_back(chars[k], chars[k]);
                    }
                }
                i = j;
            } else {
                e.ch = '[';  // no closing bracket: an ordinary character
            }
        } else {
            e.ch = FoldAscii(c);
        }
        m_elements.push_back(std::move(e));
    }
}

CLikePattern::~CLikePattern() = default;
CLikePattern::CLikePattern(CLikePattern&&) noexcept = default;
CLikePattern& CLikePattern::operator=(CLikePattern&&) noexcept = default;

bool CLikePattern::Matches(std::string_view text) const {
    // Iterative wildcard matching: on a mismatch, go back to the last "%" and let it take one
    // more character. Linear for patterns with one "%", as the program's patterns are.
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starT = 0;
    const std::size_t n = m_elements.size();
    while (t < text.size()) {
        if (p < n && m_elements[p].kind == Element::anyRun) {
            starP = p++;
            starT = t;
            continue;
        }
        std::size_t next = t;
        const char32_t c = NextChar(text, next);
        if (p < n && m_elements[p].MatchesChar(c)) {
            ++p;
            t = next;
            continue;
        }
        if (starP == std::string_view::npos) return false;
        p = starP + 1;
        NextChar(text, starT);
        t = starT;
    }
    while (p < n && m_elements[p].kind == Element::anyRun) ++p;
    return p == n;
}

bool SqlLikeMatch(std::string_view pattern, std::string_view text) {
    return CLikePattern(pattern).Matches(text);
}

// ---------------------------------------------------------------------------------------------
// Tokens

namespace {

enum class TokKind { word, bracket, quoted, dquoted, number, punct, comment, space, hash };

struct Token {
    TokKind kind;
    std::size_t begin;
    std::size_t end;
};

bool IsWordChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c >= 0x80;
}

// Splits SQL into tokens; quoted text, bracketed names and comments are single tokens, so that
// nothing inside them is ever taken for syntax.
std::vector<Token> Tokenize(std::string_view sql) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    const std::size_t n = sql.size();
    auto closeQuoted = [&](char close) {
        std::size_t j = i + 1;
        while (j < n) {
            if (sql[j] == close) {
                if (j + 1 < n && sql[j + 1] == close) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    };
    while (i < n) {
        const auto c = static_cast<unsigned char>(sql[i]);
        Token tok{TokKind::punct, i, i + 1};
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            std::size_t j = i;
            while (j < n && (sql[j] == ' ' || sql[j] == '\t' || sql[j] == '\r' || sql[j] == '\n'))
                ++j;
            tok = {TokKind::space, i, j};
        } else if (c == '\'') {
            tok = {TokKind::quoted, i, closeQuoted('\'')};
        } else if (c == '"') {
            tok = {TokKind::dquoted, i, closeQuoted('"')};
        } else if (c == '[') {
            tok = {TokKind::bracket, i, closeQuoted(']')};
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            std::size_t j = i;
            while (j < n && sql[j] != '\n') ++j;
            tok = {TokKind::comment, i, j};
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const std::size_t close = sql.find("*/", i + 2);
            tok = {TokKind::comment, i, close == std::string_view::npos ? n : close + 2};
        } else if (c == '#') {
            const std::size_t close = sql.find('#', i + 1);
            tok = {TokKind::hash, i, close == std::string_view::npos ? i + 1 : close + 1};
        } else if (c >= '0' && c <= '9') {
            std::size_t j = i;
            while (j < n && (IsWordChar(static_cast<unsigned char>(sql[j])) || sql[j] == '.')) ++j;
            tok = {TokKind::number, i, j};
        } else if (IsWordChar(c)) {
            std::size_t j = i;
            while (j < n && IsWordChar(static_cast<unsigned char>(sql[j]))) ++j;
            tok = {TokKind::word, i, j};
        }
        tokens.push_back(tok);
        i = tok.end;
    }
    return tokens;
}

std::string_view TokText(std::string_view sql, const Token& t) {
    return sql.substr(t.begin, t.end - t.begin);
}

bool IsWord(std::string_view sql, const Token& t, std::string_view word) {
    return t.kind == TokKind::word && OrvEqualsNoCase(TokText(sql, t), word);
}

// Reads the inside of a #...# literal as a date and time; answers the stored text form.
std::optional<std::string> DateLiteralText(std::string_view inside) {
    std::string text(inside);
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) return std::nullopt;

    // A time alone is a time on the zero date.
    if (text.find('/') == std::string::npos && text.find('-') == std::string::npos) {
        COrvDateTime t = COrvDateTime::Parse("1899-12-30 " + text);
        if (!t.IsValid()) return std::nullopt;
        return t.Format("%Y-%m-%d %H:%M:%S");
    }
    COrvDateTime value = COrvDateTime::Parse(text);
    if (!value.IsValid()) {
        // The American order of Access: #M/D/Y#.
        const std::size_t blank = text.find(' ');
        std::string date = text.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : text.substr(blank);
        int m = 0, d = 0, y = 0;
        char s1 = 0, s2 = 0;
        int used = 0;
        if (std::sscanf(date.c_str(), "%d%c%d%c%d%n", &m, &s1, &d, &s2, &y, &used) == 5 &&
            s1 == s2 && (s1 == '/' || s1 == '-') && used == static_cast<int>(date.size()) &&
            y >= 100) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%04d-%d-%d", y, m, d);
            value = COrvDateTime::Parse(buffer + rest);
        }
    }
    if (!value.IsValid()) return std::nullopt;
    return value.Format("%Y-%m-%d %H:%M:%S");
}

}  // namespace

std::string SqlRewriteAccessForms(std::string_view sql) {
    // Most statements hold neither form; leave them untouched without building anything.
    if (sql.find('#') == std::string_view::npos && sql.find("]]") == std::string_view::npos)
        return std::string(sql);

    std::string out;
    out.reserve(sql.size() + 16);
    for (const Token& t : Tokenize(sql)) {
        const std::string_view text = TokText(sql, t);
        if (t.kind == TokKind::hash && text.size() >= 2 && text.back() == '#') {
            if (auto date = DateLiteralText(text.substr(1, text.size() - 2))) {
                out += '\'';
                out += *date;
                out += '\'';
                continue;
            }
        } else if (t.kind == TokKind::bracket && text.find("]]") != std::string_view::npos) {
            std::string name = SqlUnquoteName(text);
            out += '"';
            for (char c : name) {
                out += c;
                if (c == '"') out += '"';
            }
            out += '"';
            continue;
        }
        out += text;
    }
    return out;
}

namespace {

// The text of a quoted literal token, its doubled quotes undone.
std::string LiteralText(std::string_view token) {
    std::string out;
    for (std::size_t i = 1; i + 1 < token.size(); ++i) {
        out += token[i];
        if (token[i] == '\'' && i + 2 < token.size() && token[i + 1] == '\'') ++i;
    }
    return out;
}

// The leading part of a LIKE pattern that every match starts with byte for byte: ASCII without
// letters (letters match either case) up to the first wildcard or class.
std::string FixedPrefix(std::string_view pattern) {
    std::string prefix;
    for (char c : pattern) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '%' || c == '_' || c == '[' || u >= 0x7F || (u >= 'A' && u <= 'Z') ||
            (u >= 'a' && u <= 'z'))
            break;
        prefix += c;
    }
    return prefix;
}

bool IsOperand(std::string_view sql, const Token& t) {
    if (t.kind == TokKind::bracket || t.kind == TokKind::dquoted) return true;
    if (t.kind != TokKind::word) return false;
    for (const char* keyword : {"NOT", "AND", "OR", "WHERE", "ON", "SELECT", "WHEN", "THEN", "ELSE",
                                "CASE", "BETWEEN", "IN", "IS"})
        if (IsWord(sql, t, keyword)) return false;
    return true;
}

}  // namespace

std::string SqlAddLikeRanges(std::string_view sql) {
    if (OrvAsciiUpper(sql).find("LIKE") == std::string::npos) return std::string(sql);
    const std::vector<Token> all = Tokenize(sql);
    std::vector<std::size_t> code;  // indexes of the tokens that are not blanks or comments
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].kind != TokKind::space && all[i].kind != TokKind::comment) code.push_back(i);

    std::string out;
    std::size_t copied = 0;  // sql is copied up to this byte
    for (std::size_t k = 1; k + 1 < code.size(); ++k) {
        const Token& like = all[code[k]];
        const Token& operand = all[code[k - 1]];
        const Token& pattern = all[code[k + 1]];
        if (!IsWord(sql, like, "LIKE") || pattern.kind != TokKind::quoted ||
            !IsOperand(sql, operand))
            continue;
        if (k >= 2) {
            const Token& before = all[code[k - 2]];
            if (before.kind == TokKind::punct && sql[before.begin] == '.') continue;
        }
        if (k + 2 < code.size() && IsWord(sql, all[code[k + 2]], "ESCAPE")) continue;
        const std::string prefix = FixedPrefix(LiteralText(TokText(sql, pattern)));
        if (prefix.empty()) continue;
        std::string upper = prefix;
        upper.back() = static_cast<char>(upper.back() + 1);
        const std::string_view name = TokText(sql, operand);
        out.append(sql.substr(copied, operand.begin - copied));
        out += '(';
        out.append(sql.substr(operand.begin, pattern.end - operand.begin));
        out += " AND ";
        out += name;
        out += " >= " + SqlQuoteText(prefix) + " AND ";
        out += name;
        out += " < " + SqlQuoteText(upper) + ")";
        copied = pattern.end;
    }
    if (copied == 0) return std::string(sql);
    out.append(sql.substr(copied));
    return out;
}

std::size_t SqlFindKeyword(std::string_view sql, std::string_view keyword) {
    int depth = 0;
    for (const Token& t : Tokenize(sql)) {
        if (t.kind == TokKind::punct) {
            if (sql[t.begin] == '(') ++depth;
            if (sql[t.begin] == ')') --depth;
        } else if (depth == 0 && IsWord(sql, t, keyword)) {
            return t.begin;
        }
    }
    return std::string_view::npos;
}

std::optional<CPlainSelect> SqlParsePlainSelect(std::string_view sql) {
    std::vector<Token> all = Tokenize(sql);
    std::vector<Token> toks;
    for (const Token& t : all)
        if (t.kind != TokKind::space && t.kind != TokKind::comment) toks.push_back(t);
    if (toks.empty() || !IsWord(sql, toks[0], "SELECT")) return std::nullopt;

    static constexpr std::array kAggregates = {"COUNT", "SUM",          "AVG",   "MIN", "MAX",
                                               "TOTAL", "GROUP_CONCAT", "FIRST", "LAST"};
    static constexpr std::array kRefused = {"DISTINCT", "DISTINCTROW", "TOP",    "GROUP", "HAVING",
                                            "UNION",    "INTERSECT",   "EXCEPT", "LIMIT", "JOIN",
                                            "WINDOW",   "INTO",        "OFFSET"};

    // The select list runs to the first top-level FROM.
    std::size_t i = 1;
    int depth = 0;
    std::size_t from = 0;
    for (; i < toks.size(); ++i) {
        const Token& t = toks[i];
        if (t.kind == TokKind::punct && sql[t.begin] == '(') ++depth;
        if (t.kind == TokKind::punct && sql[t.begin] == ')') --depth;
        if (t.kind == TokKind::word) {
            for (const char* w : kRefused)
                if (IsWord(sql, t, w)) return std::nullopt;
            for (const char* w : kAggregates)
                if (IsWord(sql, t, w) && i + 1 < toks.size() && sql[toks[i + 1].begin] == '(')
                    return std::nullopt;
            if (depth == 0 && IsWord(sql, t, "FROM")) {
                from = i;
                break;
            }
        }
    }
    if (from == 0 || from == 1 || from + 1 >= toks.size()) return std::nullopt;

    const Token& table = toks[from + 1];
    if (table.kind != TokKind::word && table.kind != TokKind::bracket &&
        table.kind != TokKind::dquoted)
        return std::nullopt;
    if (table.kind == TokKind::word) {
        for (const char* w : {"SELECT", "WHERE", "ORDER", "VALUES"})
            if (IsWord(sql, table, w)) return std::nullopt;
    }

    CPlainSelect result;
    result.selectList = std::string(sql.substr(toks[1].begin, toks[from - 1].end - toks[1].begin));
    result.table = std::string(TokText(sql, table));

    // After the table only WHERE and ORDER BY may follow, at the top level.
    std::size_t j = from + 2;
    std::size_t whereBegin = 0, orderBegin = 0;
    depth = 0;
    for (; j < toks.size(); ++j) {
        const Token& t = toks[j];
        if (t.kind == TokKind::punct) {
            const char c = sql[t.begin];
            if (c == '(') ++depth;
            if (c == ')') --depth;
            if (depth < 0) return std::nullopt;
            if (depth == 0 && (c == ',' || c == ';') && whereBegin == 0 && orderBegin == 0)
                return std::nullopt;
            if (c == ';') return std::nullopt;
        }
        if (t.kind != TokKind::word) {
            if (j == from + 2) return std::nullopt;  // an alias or anything else after the name
            continue;
        }
        for (const char* w : kRefused)
            if (IsWord(sql, t, w)) return std::nullopt;
        if (depth != 0) continue;
        if (IsWord(sql, t, "WHERE")) {
            if (whereBegin != 0 || orderBegin != 0) return std::nullopt;
            whereBegin = j;
        } else if (IsWord(sql, t, "ORDER")) {
            if (orderBegin != 0 || j + 1 >= toks.size() || !IsWord(sql, toks[j + 1], "BY"))
                return std::nullopt;
            orderBegin = j;
        } else if (j == from + 2) {
            return std::nullopt;  // an alias
        }
    }
    if (depth != 0) return std::nullopt;

    auto span = [&](std::size_t firstTok, std::size_t endTok) {
        if (firstTok >= endTok) return std::string();
        return std::string(
            sql.substr(toks[firstTok].begin, toks[endTok - 1].end - toks[firstTok].begin));
    };
    const std::size_t end = toks.size();
    if (whereBegin != 0) result.where = span(whereBegin + 1, orderBegin != 0 ? orderBegin : end);
    if (orderBegin != 0) result.orderBy = span(orderBegin + 2, end);
    if ((whereBegin != 0 && result.where.empty()) || (orderBegin != 0 && result.orderBy.empty()))
        return std::nullopt;
    return result;
}

namespace {

// An ASCII letter's other case; 0 for anything else.
char OtherCase(char32_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
    return 0;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A character as a regular expression takes it: itself, or escaped when it means more.
void AppendRegexChar(std::string& out, char32_t c) {
    if (c < 0x80 &&
        std::string_view("\\.^$*+?()[]{}|-").find(static_cast<char>(c)) != std::string_view::npos)
        out += '\\';
    AppendUtf8(out, c);
}

// A range of a class and, for its ASCII letters, the same letters in the other case.
void AppendClassRange(std::string& out, char32_t low, char32_t high, bool regex) {
    const auto put = [&out, regex](char32_t from, char32_t to) {
        if (regex)
            AppendRegexChar(out, from);
        else
            AppendUtf8(out, from);
        if (to != from) {
            out += '-';
            if (regex)
                AppendRegexChar(out, to);
            else
                AppendUtf8(out, to);
        }
    };
    put(low, high);
    for (const auto& [a, z] : {std::pair<char32_t, char32_t>{'A', 'Z'}, {'a', 'z'}}) {
        const char32_t from = std::max(low, a), to = std::min(high, z);
        if (from <= to) put(static_cast<char32_t>(OtherCase(from)), OtherCase(to));
    }
}

// A LIKE pattern as the GLOB pattern, or the anchored regular expression, that matches the same
// texts: "%" any run, "_" one character, letters match either case, a class keeps its ranges
// and gets their letters' other case.
std::string ClassPattern(std::string_view pattern, bool regex) {
    std::vector<char32_t> chars;
    for (std::size_t pos = 0; pos < pattern.size();) chars.push_back(NextChar(pattern, pos));
    std::string out = regex ? "^" : "";
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == '%') {
            out += regex ? ".*" : "*";
        } else if (c == '_') {
            out += regex ? "." : "?";
        } else if (c == '[') {
            std::size_t j = i + 1;
            bool negate = false;
            if (j < chars.size() && (chars[j] == '!' || chars[j] == '^')) {
                negate = true;
                ++j;
            }
            const std::size_t first = j;
            while (j < chars.size() && chars[j] != ']') ++j;
            if (j < chars.size() && j > first) {
                out += negate ? "[^" : "[";
                for (std::size_t k = first; k < j; ++k) {
                    if (k + 2 < j && chars[k + 1] == '-') {
                        AppendClassRange(out, chars[k], chars[k + 2], regex);
                        k += 2;
                    } else {
                        AppendClassRange(out, chars[k], chars[k], regex);
                    }
                }
                out += ']';
                i = j;
            } else {
                out += regex ? "\\[" : "[[]";
            }
        } else if (const char other = OtherCase(c)) {
            out += '[';
            out += static_cast<char>(c);
            out += other;
            out += ']';
        } else if (regex) {
            AppendRegexChar(out, c);
        } else if (c == '*' || c == '?') {
            out += '[';
            out += static_cast<char>(c);
            out += ']';
        } else {
            AppendUtf8(out, c);
        }
    }
    if (regex) out += '$';
    return out;
}

}  // namespace

std::string SqlRewriteLikeClasses(std::string_view sql, CLikeClassForm form) {
    if (OrvAsciiUpper(sql).find("LIKE") == std::string::npos) return std::string(sql);
    const bool regex = form == CLikeClassForm::regex;
    const std::vector<Token> all = Tokenize(sql);
    std::vector<std::size_t> code;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].kind != TokKind::space && all[i].kind != TokKind::comment) code.push_back(i);
    std::string out;
    std::size_t copied = 0;
    for (std::size_t k = 1; k + 1 < code.size(); ++k) {
        const Token& like = all[code[k]];
        const Token& pattern = all[code[k + 1]];
        if (!IsWord(sql, like, "LIKE") || pattern.kind != TokKind::quoted) continue;
        if (k + 2 < code.size() && IsWord(sql, all[code[k + 2]], "ESCAPE")) continue;
        const std::string text = LiteralText(TokText(sql, pattern));
        if (text.find('[') == std::string::npos) continue;
        // "NOT LIKE" is one operator of a regular expression.
        const bool negated = regex && k >= 2 && IsWord(sql, all[code[k - 1]], "NOT");
        const Token& from = negated ? all[code[k - 1]] : like;
        out.append(sql.substr(copied, from.begin - copied));
        out += regex ? (negated ? "!~ " : "~ ") : "GLOB ";
        out += SqlQuoteText(ClassPattern(text, regex));
        copied = pattern.end;
    }
    if (copied == 0) return std::string(sql);
    out.append(sql.substr(copied));
    return out;
}
