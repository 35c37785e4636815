/*
 * Works on SQL as plain text: it quotes names and values, matches and translates LIKE patterns,
 * rewrites Access forms and takes simple SELECT statements apart. The rewriting functions split
 * the statement into tokens, change the ones they recognise and copy the other bytes as they
 * stand, so a statement with nothing to change comes back the same. CLikePattern is the one
 * reading of the LIKE syntax: Matches runs it against a text and GlobPattern turns its elements
 * into a GLOB pattern. Nothing is kept between calls, so the functions need no particular order.
 */
#include "toolkit/db/dialect/AccessSql.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "toolkit/db/dialect/SqlTokens.h"
#include "util/OrvDateTime.h"
#include "util/OrvText.h"

// Only the closing bracket is doubled, as it alone could end the name early: a]b becomes [a]]b].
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

std::string SqlDoubleQuoteName(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
    return out;
}

// An apostrophe is doubled so that it does not end the literal: O'Brien becomes 'O''Brien'.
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

// Puts each special character into a class of its own, so 50%_ becomes 50[%][_] and matches just
// that text. A closing bracket needs nothing, as it is ordinary outside a class. The result is a
// bare pattern and still has to be quoted before it goes into a statement.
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

// Undoes SqlQuoteName and SqlDoubleQuoteName, and takes backquotes too. A name whose first and
// last characters are not a matching pair, or that is a single character, is returned as it is.
std::string SqlUnquoteName(std::string_view name) {
    if (name.size() >= 2 && ((name.front() == '[' && name.back() == ']') ||
                             (name.front() == '"' && name.back() == '"') ||
                             (name.front() == '`' && name.back() == '`'))) {
        const char close = name.back();
        std::string out;
        for (std::size_t i = 1; i + 1 < name.size(); ++i) {
            out += name[i];
            // Of a doubled closing mark one is kept: [a]]b] gives a]b. The bound on i + 2 keeps
            // the final mark, which ends the name, from being taken as half of a pair.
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
    // The caller must make sure that pos lies inside the text. pos moves on by at least one byte
    // in every case, which is what ends the loops that call this.
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
        ++pos;
        return c;
    }
    // The lead byte tells how many bytes follow: 0xE3 announces two. A stray continuation byte,
    // 0x80 to 0xBF, gets 0 and stands for itself.
    const std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A sequence cut off by the end of the text is not read past it; its lead byte is returned
    // alone.
    if (extra == 0 || pos + extra >= text.size()) {
        ++pos;
        return c;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes. E3 81 82 gives 3, then 0xC1, then 0x3042.
    char32_t cp = c & (0x3F >> extra);
    for (std::size_t i = 1; i <= extra; ++i) {
        const auto t = static_cast<unsigned char>(text[pos + i]);
        if ((t & 0xC0) != 0x80) {
            // Just the lead byte is passed, so the byte that broke the sequence is read afresh as
            // the start of the next character.
            ++pos;
            return c;
        }
        cp = (cp << 6) | (t & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

// Folds ASCII letters alone, so accented and full-width letters have to match exactly.
constexpr char32_t FoldAscii(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

}  // namespace

bool CLikePattern::Element::MatchesChar(char32_t c) const {
    switch (kind) {
        case literal:
            // ch was folded when the pattern was compiled, so one side is enough here.
            return FoldAscii(c) == ch;
        case anyOne:
            return true;
        case charClass: {
            // Ranges are stored as written, so the character is tried in both cases: for [A-C] and
            // "b", the lower case misses and "B" hits.
            const char32_t lower = FoldAscii(c);
            const char32_t upper = (lower >= 'a' && lower <= 'z') ? lower - 32 : lower;
            bool in = false;
            for (const auto& [lo, hi] : ranges) {
                if ((lower >= lo && lower <= hi) || (upper >= lo && upper <= hi)) {
                    in = true;
                    break;
                }
            }
            // Negation is applied after both cases were tried, so [!a-c] refuses "B" as well as
            // "b".
            return in != negate;
        }
        // Matches deals with a run before it asks about a character, so this case just completes
        // the switch.
        case anyRun:
            return true;
    }
    return false;
}

CLikePattern::CLikePattern(std::string_view pattern, char32_t escape) : m_text(pattern) {
    std::vector<char32_t> chars;
    // The pattern is decoded first, so that a class member, a range end or an escaped character is
    // a whole character and not one byte of it.
    for (std::size_t pos = 0; pos < pattern.size();) chars.push_back(NextChar(pattern, pos));

    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        Element e;
        e.kind = Element::literal;
        // The character after the escape becomes a literal whatever it is. An escape at the very
        // end has nothing to act on and is read like any other character.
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
            // A class needs a closing bracket and at least one member. For "[]" or "[abc" the
            // bracket becomes a literal, and i stays put so that the characters after it are read
            // in the ordinary way.
            if (j < chars.size() && j > first) {
                e.kind = Element::charClass;
                e.negate = negate;
                for (std::size_t k = first; k < j; ++k) {
                    // A dash makes a range only between two members. In [a-cx-] this gives a to c,
                    // then x, then the dash itself.
                    if (k + 2 < j && chars[k + 1] == '-') {
                        e.ranges.emplace_back(chars[k], chars[k + 2]);
                        k += 2;
                    } else {
                        e.ranges.emplace_back(chars[k], chars[k]);
                    }
                }
                // Stops on the closing bracket, which the loop's own step then passes.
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
    // npos means that no "%" has been met yet, so there is nothing to go back to.
    std::size_t starP = std::string_view::npos;
    std::size_t starT = 0;
    const std::size_t n = m_elements.size();
    while (t < text.size()) {
        if (p < n && m_elements[p].kind == Element::anyRun) {
            // The run starts by taking nothing; starT remembers where the text after it begins.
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
        // This is also reached when the pattern is used up but text is left. For "%ab" and "aab",
        // the second "a" fails against "b", so the run takes the first "a" and matching resumes at
        // index 1, where "ab" fits.
        if (starP == std::string_view::npos) return false;
        p = starP + 1;
        // Called for its step alone: starT moves by one whole character, not one byte.
        NextChar(text, starT);
        t = starT;
    }
    while (p < n && m_elements[p].kind == Element::anyRun) ++p;
    // The text is used up, so what remains of the pattern may be runs and nothing else. An empty
    // text matches an empty pattern or "%", but not "_".
    return p == n;
}

bool SqlLikeMatch(std::string_view pattern, std::string_view text) {
    // The pattern is compiled on each call. To test many texts against one pattern, build one
    // CLikePattern and call Matches on it.
    return CLikePattern(pattern).Matches(text);
}

// ---------------------------------------------------------------------------------------------
// Access forms

std::optional<std::string> SqlDateLiteralText(std::string_view inside) {
    std::string text(inside);
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Without a value the caller keeps the original token, so this is not an error.
    if (text.empty()) return std::nullopt;

    // A time alone is a time on the zero date.
    if (text.find('/') == std::string::npos && text.find('-') == std::string::npos) {
        // "12:30" is parsed as "1899-12-30 12:30". The test above looks for a date separator, not
        // for a colon.
        COrvDateTime t = COrvDateTime::Parse("1899-12-30 " + text);
        if (!t.IsValid()) return std::nullopt;
        return t.Format("%Y-%m-%d %H:%M:%S");
    }
    // The general parser has the first say; month-first order is tried only on what it refuses.
    COrvDateTime value = COrvDateTime::Parse(text);
    if (!value.IsValid()) {
        // The American order of Access: #M/D/Y#.
        const std::size_t blank = text.find(' ');
        std::string date = text.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : text.substr(blank);
        int m = 0, d = 0, y = 0;
        char s1 = 0, s2 = 0;
        int used = 0;
        // The count of five leaves out %n, which stores how much was read: comparing that with the
        // length refuses a date with anything after the year, such as 3/4/2020x. Both separators
        // must be the same, and a year below 100 is refused, as its century would be a guess.
        if (std::sscanf(date.c_str(), "%d%c%d%c%d%n", &m, &s1, &d, &s2, &y, &used) == 5 &&
            s1 == s2 && (s1 == '/' || s1 == '-') && used == static_cast<int>(date.size()) &&
            y >= 100) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%04d-%d-%d", y, m, d);
            // rest still starts with its blank, so "3/4/2020 10:00" is parsed again as "2020-3-4
            // 10:00", the fourth of March.
            value = COrvDateTime::Parse(buffer + rest);
        }
    }
    if (!value.IsValid()) return std::nullopt;
    return value.Format("%Y-%m-%d %H:%M:%S");
}

std::string SqlRewriteAccessForms(std::string_view sql) {
    // Most statements hold neither form; leave them untouched without building anything.
    if (sql.find('#') == std::string_view::npos && sql.find("]]") == std::string_view::npos)
        return std::string(sql);

    std::string out;
    out.reserve(sql.size() + 16);
    // Blanks and comments are tokens too, so appending the tokens one after another gives the
    // statement back apart from the replaced ones.
    for (const CSqlToken& t : SqlTokenize(sql)) {
        const std::string_view text = SqlTokenText(sql, t);
        // The length test keeps a lone "#" from counting as both the opening and the closing mark.
        // What lies between the marks but is no date falls through and is copied unchanged.
        if (t.kind == SqlTokenKind::hash && text.size() >= 2 && text.back() == '#') {
            if (auto date = SqlDateLiteralText(text.substr(1, text.size() - 2))) {
                out += '\'';
                out += *date;
                out += '\'';
                continue;
            }
        } else if (t.kind == SqlTokenKind::bracket && text.find("]]") != std::string_view::npos) {
            // The name [a]]b] becomes "a]b" in double quotes, which needs no doubled bracket.
            // Bracketed names without a doubled bracket stay as they are.
            out += SqlDoubleQuoteName(SqlUnquoteName(text));
            continue;
        }
        out += text;
    }
    return out;
}

namespace {

// The leading part of a LIKE pattern that every match starts with byte for byte: ASCII without
// letters (letters match either case) up to the first wildcard or class.
std::string FixedPrefix(std::string_view pattern) {
    std::string prefix;
    for (char c : pattern) {
        // Stopping at 0x7F leaves room for SqlAddLikeRanges to add one to the last byte: the
        // highest kept byte, 0x7E, becomes 0x7F and is still ASCII. "2024-05%" gives "2024-05",
        // and "A1%" gives nothing.
        const auto u = static_cast<unsigned char>(c);
        if (c == '%' || c == '_' || c == '[' || u >= 0x7F || (u >= 'A' && u <= 'Z') ||
            (u >= 'a' && u <= 'z'))
            break;
        prefix += c;
    }
    return prefix;
}

bool IsOperand(std::string_view sql, const CSqlToken& t) {
    // The token before LIKE has to be a name that can be repeated in the added comparisons.
    if (t.kind == SqlTokenKind::bracket || t.kind == SqlTokenKind::dquoted) return true;
    if (t.kind != SqlTokenKind::word) return false;
    // These words can stand before LIKE without being a column. NOT matters most: the rows wanted
    // by NOT LIKE '12%' lie outside the range, so adding it would lose them.
    for (const char* keyword : {"NOT", "AND", "OR", "WHERE", "ON", "SELECT", "WHEN", "THEN", "ELSE",
                                "CASE", "BETWEEN", "IN", "IS"})
        if (SqlIsWord(sql, t, keyword)) return false;
    return true;
}

}  // namespace

std::string SqlAddLikeRanges(std::string_view sql) {
    // A cheap look before tokenising; the word may still turn out to be part of a name or a text.
    if (OrvAsciiUpper(sql).find("LIKE") == std::string::npos) return std::string(sql);
    const std::vector<CSqlToken> all = SqlTokenize(sql);
    const std::vector<std::size_t> code = SqlCodeTokens(all);

    std::string out;
    std::size_t copied = 0;  // sql is copied up to this byte
    // The bounds guarantee a token on either side of the one looked at, so the first and last
    // tokens are never taken for LIKE.
    for (std::size_t k = 1; k + 1 < code.size(); ++k) {
        const CSqlToken& like = all[code[k]];
        const CSqlToken& operand = all[code[k - 1]];
        const CSqlToken& pattern = all[code[k + 1]];
        if (!SqlIsWord(sql, like, "LIKE") || pattern.kind != SqlTokenKind::quoted ||
            !IsOperand(sql, operand))
            continue;
        if (k >= 2) {
            const CSqlToken& before = all[code[k - 2]];
            // For t.Code the operand token is just Code, and a parenthesis opened there would
            // split the name after its dot.
            if (before.kind == SqlTokenKind::punct && sql[before.begin] == '.') continue;
        }
        // With ESCAPE a character of the pattern may have another meaning, so the prefix could be
        // wrong.
        if (k + 2 < code.size() && SqlIsWord(sql, all[code[k + 2]], "ESCAPE")) continue;
        const std::string prefix = FixedPrefix(SqlLiteralText(SqlTokenText(sql, pattern)));
        if (prefix.empty()) continue;
        std::string upper = prefix;
        // Raising the last byte gives the first text after all those with the prefix: for "12" it
        // is "13".
        upper.back() = static_cast<char>(upper.back() + 1);
        const std::string_view name = SqlTokenText(sql, operand);
        out.append(sql.substr(copied, operand.begin - copied));
        out += '(';
        // The LIKE itself is kept, and the range is added beside it: Code LIKE '12%' becomes (Code
        // LIKE '12%' AND Code >= '12' AND Code < '13'). The parentheses hold the three together
        // when an OR stands next to them.
        out.append(sql.substr(operand.begin, pattern.end - operand.begin));
        out += " AND ";
        out += name;
        out += " >= " + SqlQuoteText(prefix) + " AND ";
        out += name;
        out += " < " + SqlQuoteText(upper) + ")";
        copied = pattern.end;
    }
    // A pattern never ends at byte 0, so 0 means that nothing was rewritten.
    if (copied == 0) return std::string(sql);
    out.append(sql.substr(copied));
    return out;
}

// Answers a byte offset into sql, or npos. Words inside parentheses are passed over, so in "SELECT
// (SELECT 1 FROM A) FROM B" the keyword FROM is found at 25, not in the inner query.
std::size_t SqlFindKeyword(std::string_view sql, std::string_view keyword) {
    int depth = 0;
    for (const CSqlToken& t : SqlTokenize(sql)) {
        if (t.kind == SqlTokenKind::punct) {
            if (sql[t.begin] == '(') ++depth;
            if (sql[t.begin] == ')') --depth;
        } else if (depth == 0 && SqlIsWord(sql, t, keyword)) {
            return t.begin;
        }
    }
    return std::string_view::npos;
}

// Splits "SELECT Id FROM T WHERE A=1 ORDER BY Id" into "Id", "T", "A=1" and "Id". Anything beyond
// one table with an optional WHERE and ORDER BY gives nullopt, so a caller has to be ready to
// handle the statement whole.
std::optional<CPlainSelect> SqlParsePlainSelect(std::string_view sql) {
    std::vector<CSqlToken> all = SqlTokenize(sql);
    std::vector<CSqlToken> toks;
    for (const CSqlToken& t : all)
        if (t.kind != SqlTokenKind::space && t.kind != SqlTokenKind::comment) toks.push_back(t);
    if (toks.empty() || !SqlIsWord(sql, toks[0], "SELECT")) return std::nullopt;

    static constexpr std::array kAggregates = {"COUNT", "SUM",          "AVG",   "MIN", "MAX",
                                               "TOTAL", "GROUP_CONCAT", "FIRST", "LAST"};
    // As bare words these refuse the statement at any depth, even inside parentheses. A column
    // with such a name gets through when it is bracketed, since it is then no word token.
    static constexpr std::array kRefused = {"DISTINCT", "DISTINCTROW", "TOP",    "GROUP", "HAVING",
                                            "UNION",    "INTERSECT",   "EXCEPT", "LIMIT", "JOIN",
                                            "WINDOW",   "INTO",        "OFFSET"};

    // The select list runs to the first top-level FROM.
    std::size_t i = 1;
    int depth = 0;
    std::size_t from = 0;
    for (; i < toks.size(); ++i) {
        const CSqlToken& t = toks[i];
        if (t.kind == SqlTokenKind::punct && sql[t.begin] == '(') ++depth;
        if (t.kind == SqlTokenKind::punct && sql[t.begin] == ')') --depth;
        if (t.kind == SqlTokenKind::word) {
            for (const char* w : kRefused)
                if (SqlIsWord(sql, t, w)) return std::nullopt;
            // An aggregate name counts only with a parenthesis right after it, so a column called
            // Count is still accepted.
            for (const char* w : kAggregates)
                if (SqlIsWord(sql, t, w) && i + 1 < toks.size() && sql[toks[i + 1].begin] == '(')
                    return std::nullopt;
            if (depth == 0 && SqlIsWord(sql, t, "FROM")) {
                from = i;
                break;
            }
        }
    }
    // Token 0 is SELECT, so 0 means that no FROM was found; 1 means that the select list is empty.
    // The last test makes sure that a token follows for the table.
    if (from == 0 || from == 1 || from + 1 >= toks.size()) return std::nullopt;

    const CSqlToken& table = toks[from + 1];
    if (table.kind != SqlTokenKind::word && table.kind != SqlTokenKind::bracket &&
        table.kind != SqlTokenKind::dquoted)
        return std::nullopt;
    if (table.kind == SqlTokenKind::word) {
        // One of these words in this place means that the table name is missing.
        for (const char* w : {"SELECT", "WHERE", "ORDER", "VALUES"})
            if (SqlIsWord(sql, table, w)) return std::nullopt;
    }

    CPlainSelect result;
    // Cut from the statement in one piece, so the blanks and comments between the first and last
    // token are kept.
    result.selectList = std::string(sql.substr(toks[1].begin, toks[from - 1].end - toks[1].begin));
    result.table = std::string(SqlTokenText(sql, table));

    // After the table only WHERE and ORDER BY may follow, at the top level.
    std::size_t j = from + 2;
    // 0 can mean "not seen", because a clause never starts at token 0.
    std::size_t whereBegin = 0, orderBegin = 0;
    depth = 0;
    for (; j < toks.size(); ++j) {
        const CSqlToken& t = toks[j];
        if (t.kind == SqlTokenKind::punct) {
            const char c = sql[t.begin];
            if (c == '(') ++depth;
            if (c == ')') --depth;
            if (depth < 0) return std::nullopt;
            // A comma before any clause would bring in a second table; after WHERE or ORDER BY it
            // belongs to an expression or the sort list.
            if (depth == 0 && (c == ',' || c == ';') && whereBegin == 0 && orderBegin == 0)
                return std::nullopt;
            if (c == ';') return std::nullopt;
        }
        if (t.kind != SqlTokenKind::word) {
            // This also turns away a qualified table name, whose dot comes straight after the
            // first part.
            if (j == from + 2) return std::nullopt;  // an alias or anything else after the name
            continue;
        }
        for (const char* w : kRefused)
            if (SqlIsWord(sql, t, w)) return std::nullopt;
        if (depth != 0) continue;
        if (SqlIsWord(sql, t, "WHERE")) {
            // Refuses a second WHERE and one that comes after ORDER BY.
            if (whereBegin != 0 || orderBegin != 0) return std::nullopt;
            whereBegin = j;
        } else if (SqlIsWord(sql, t, "ORDER")) {
            if (orderBegin != 0 || j + 1 >= toks.size() || !SqlIsWord(sql, toks[j + 1], "BY"))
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
    // The condition ends before ORDER when there is one, otherwise at the last token. The sort
    // list below skips two tokens, ORDER and BY.
    if (whereBegin != 0) result.where = span(whereBegin + 1, orderBegin != 0 ? orderBegin : end);
    if (orderBegin != 0) result.orderBy = span(orderBegin + 2, end);
    // A clause keyword with nothing after it is refused, so an empty where or orderBy in the
    // result means that the clause was absent.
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

// A range of a class and, for its ASCII letters, the same letters in the other case.
void AppendGlobRange(std::string& out, char32_t low, char32_t high) {
    const auto put = [&out](char32_t from, char32_t to) {
        OrvAppendUtf8(out, from);
        if (to != from) {
            out += '-';
            OrvAppendUtf8(out, to);
        }
    };
    // The range goes out as written, and then its overlap with A-Z and with a-z in the other case.
    // X-b is followed by x-z, from X to Z, and A-B, from a to b. A range without letters, such as
    // 0-9, adds nothing.
    put(low, high);
    for (const auto& [a, z] : {std::pair<char32_t, char32_t>{'A', 'Z'}, {'a', 'z'}}) {
        const char32_t from = std::max(low, a), to = std::min(high, z);
        if (from <= to) put(static_cast<char32_t>(OtherCase(from)), OtherCase(to));
    }
}

// A LIKE pattern as the GLOB pattern that matches the same texts, from the pattern as the
// SQLite engine compiles it: "%" any run, "_" one character, letters match either case, a class
// keeps its ranges and gets their letters' other case.
std::string GlobPattern(std::string_view pattern) {
    // Going through the compiled form settles the special cases once: an unclosed bracket is
    // already a literal here, and repeated "%" are one run.
    const CLikePattern compiled(pattern);
    std::string out;
    for (const CLikePattern::Element& e : compiled.Elements()) {
        switch (e.kind) {
            case CLikePattern::Element::anyRun:
                out += '*';
                break;
            case CLikePattern::Element::anyOne:
                out += '?';
                break;
            case CLikePattern::Element::charClass:
                // LIKE classes may be negated with "!" or "^", but GLOB knows only "^".
                out += e.negate ? "[^" : "[";
                for (const auto& [low, high] : e.ranges) AppendGlobRange(out, low, high);
                out += ']';
                break;
            case CLikePattern::Element::literal:
                // GLOB distinguishes case, so a letter becomes a class of both: "a" gives [aA].
                if (const char other = OtherCase(e.ch)) {
                    out += '[';
                    out += static_cast<char>(e.ch);
                    out += other;
                    out += ']';
                } else if (e.ch == '*' || e.ch == '?' || e.ch == '[') {
                    out += '[';
                    out += static_cast<char>(e.ch);
                    out += ']';
                } else {
                    OrvAppendUtf8(out, e.ch);
                }
                break;
        }
    }
    return out;
}

}  // namespace

// Code LIKE '[ab]1%' becomes Code GLOB '[aAbB]1*'. The rewriting starts at LIKE itself, so a NOT
// before it stays in place and NOT LIKE turns into NOT GLOB.
std::string SqlRewriteLikeClassesAsGlob(std::string_view sql) {
    if (OrvAsciiUpper(sql).find("LIKE") == std::string::npos) return std::string(sql);
    const std::vector<CSqlToken> all = SqlTokenize(sql);
    const std::vector<std::size_t> code = SqlCodeTokens(all);
    std::string out;
    std::size_t copied = 0;
    for (std::size_t k = 1; k + 1 < code.size(); ++k) {
        const CSqlToken& like = all[code[k]];
        const CSqlToken& pattern = all[code[k + 1]];
        if (!SqlIsWord(sql, like, "LIKE") || pattern.kind != SqlTokenKind::quoted) continue;
        // GLOB has no ESCAPE clause in SQLite, so such a comparison is left as it is.
        if (k + 2 < code.size() && SqlIsWord(sql, all[code[k + 2]], "ESCAPE")) continue;
        const std::string text = SqlLiteralText(SqlTokenText(sql, pattern));
        // SQLite's own LIKE handles "%" and "_" but has no classes, so a pattern without a bracket
        // does not need changing.
        if (text.find('[') == std::string::npos) continue;
        out.append(sql.substr(copied, like.begin - copied));
        out += "GLOB ";
        out += SqlQuoteText(GlobPattern(text));
        // The next copy starts after the pattern, which leaves out the old LIKE and its literal.
        copied = pattern.end;
    }
    if (copied == 0) return std::string(sql);
    out.append(sql.substr(copied));
    return out;
}
