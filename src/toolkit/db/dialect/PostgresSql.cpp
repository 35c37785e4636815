#include "toolkit/db/dialect/PostgresSql.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "toolkit/db/dialect/AccessSql.h"
#include "toolkit/db/dialect/SqlTokens.h"
#include "util/OrvText.h"

namespace {

struct CKnownColumn {
    std::string_view name;
    bool text;
};

// The columns of the program's tables, the QSO table and the code table. A bare name folds to
// lower case on PostgreSQL while the tables are created with quoted upper-case names, so these
// are written quoted and in upper case wherever they stand. The non-text ones take no text
// collation and are read as text for LIKE.
constexpr CKnownColumn kKnownColumns[] = {
    {"NO", false},   {"CALL", true}, {"PTBL", true},  {"DATE", false}, {"HIS", true},
    {"MY", true},    {"FREQ", true}, {"MODE", true},  {"GL", true},    {"CODE", true},
    {"NAME", true},  {"QTH", true},  {"QSL", true},   {"SEND", true},  {"RCV", true},
    {"REM1", true},  {"REM2", true}, {"AREA", false}, {"TYPE", true},  {"KEN", true},
    {"SI", true},    {"TYOU", true}, {"YOMI", true},  {"DEL", true},   {"POSE", false},
    {"POSN", false},
};

const CKnownColumn* KnownColumn(std::string_view name) {
    for (const CKnownColumn& column : kKnownColumns)
        if (OrvEqualsNoCase(column.name, name)) return &column;
    return nullptr;
}

// The server a statement is rewritten for: PostgreSQL, or MariaDB and MySQL.
enum class CServer { postgres, mariadb };

// Text compared by its bytes, as on SQLite.
constexpr const char* kMariaRowKey = "`korvane_row`";
constexpr std::string_view kCollateC = " COLLATE \"C\"";
constexpr std::string_view kCollateBin = " COLLATE utf8mb4_bin";
constexpr std::string_view kMariaText = " CHARACTER SET utf8mb4 COLLATE utf8mb4_bin";

// A name in MariaDB's quotes, with "`" inside it doubled.
std::string BacktickName(std::string_view name) {
    std::string out = "`";
    for (const char c : name) {
        out += c;
        if (c == '`') out += c;
    }
    out += '`';
    return out;
}

// Whether a quoted token ends with its closing quote rather than with the statement: the
// closing character stands alone, every one before it is doubled.
bool IsClosed(std::string_view token, char close) {
    for (std::size_t i = 1; i < token.size(); ++i) {
        if (token[i] != close) continue;
        if (i + 1 == token.size()) return true;
        if (token[i + 1] != close) return false;
        ++i;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// LIKE as a regular expression

bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One character to match as itself, outside a bracket expression. Metacharacters go into a
// bracket expression of their own rather than behind a backslash, so that most patterns need
// no escape-string literal.
void AppendLiteralChar(std::string& re, char32_t c) {
    if (c >= 0x80) {
        OrvAppendUtf8(re, c);
        return;
    }
    const char a = static_cast<char>(c);
    if (IsAsciiLetter(c)) {
        re += '[';
        re += OrvAsciiLower(std::string_view(&a, 1));
        re += OrvAsciiUpper(std::string_view(&a, 1));
        re += ']';
    } else if (a == '^' || a == '\\') {
        re += '\\';
        re += a;
    } else if (std::string_view(".[]()*+?{}|$").find(a) != std::string_view::npos) {
        re += '[';
        re += a;
        re += ']';
    } else {
        re += a;
    }
}

// One member of a bracket expression, where "\" still escapes.
void AppendClassChar(std::string& re, char32_t c) {
    if (c < 0x80 && std::string_view("\\]^-[").find(static_cast<char>(c)) != std::string_view::npos)
        re += '\\';
    OrvAppendUtf8(re, c);
}

// The members of a class as ranges of code points: ASCII as the class matches it (letters of
// either case), and beyond ASCII the ranges as written, without the surrogates no text holds.
std::vector<std::pair<char32_t, char32_t>> ClassMembers(const CLikePattern::Element& e) {
    CLikePattern::Element positive = e;
    positive.negate = false;
    std::vector<std::pair<char32_t, char32_t>> members;
    // No text on the server holds a NUL, and a literal cannot.
    for (char32_t c = 1; c < 0x80; ++c) {
        if (!positive.MatchesChar(c)) continue;
        if (!members.empty() && members.back().second + 1 == c)
            members.back().second = c;
        else
            members.emplace_back(c, c);
    }
    auto add = [&](char32_t lo, char32_t hi) {
        if (lo <= hi) members.emplace_back(lo, hi);
    };
    for (auto [lo, hi] : e.ranges) {
        lo = std::max<char32_t>(lo, 0x80);
        hi = std::min<char32_t>(hi, 0x10FFFF);
        if (lo > hi) continue;
        if (hi < 0xD800 || lo > 0xDFFF) {
            add(lo, hi);
        } else {
            add(lo, 0xD7FF);
            add(0xE000, hi);
        }
    }
    return members;
}

void AppendClass(std::string& re, const CLikePattern::Element& e) {
    const auto members = ClassMembers(e);
    if (members.empty()) {
        // A class of nothing, such as [z-a]: "any character" negated, and else a character
        // after the end of the text, which never matches.
        re += e.negate ? "." : "$.";
        return;
    }
    re += e.negate ? "[^" : "[";
    for (const auto& [lo, hi] : members) {
        AppendClassChar(re, lo);
        if (hi == lo) continue;
        if (hi > lo + 1) re += '-';
        AppendClassChar(re, hi);
    }
    re += ']';
}

// The regular expression that matches exactly what the pattern matches. "(?s)": "." and
// negated classes match a line break too (the default, said so that no setting changes it).
// MariaDB matches without regard to case under a case-insensitive collation unless told.
std::string LikeRegex(const CLikePattern& pattern, CServer server) {
    std::string re = server == CServer::mariadb ? "(?s-i)^" : "(?s)^";
    for (const CLikePattern::Element& e : pattern.Elements()) {
        switch (e.kind) {
            case CLikePattern::Element::literal:
                AppendLiteralChar(re, e.ch);
                break;
            case CLikePattern::Element::anyOne:
                re += '.';
                break;
            case CLikePattern::Element::anyRun:
                re += ".*";
                break;
            case CLikePattern::Element::charClass:
                AppendClass(re, e);
                break;
        }
    }
    re += '$';
    return re;
}

// The regular expression as a string literal. One that holds a backslash is an escape string,
// which reads the same whatever standard_conforming_strings says. MariaDB's connections read
// backslashes as they are (NO_BACKSLASH_ESCAPES).
std::string RegexLiteral(std::string_view re, CServer server) {
    const bool escape = server == CServer::postgres && re.find('\\') != std::string_view::npos;
    std::string out = escape ? "E'" : "'";
    for (const char c : re) {
        out += c;
        if (c == '\'' || (escape && c == '\\')) out += c;
    }
    out += '\'';
    return out;
}

// ---------------------------------------------------------------------------------------------
// The statement

class CServerRewrite {
public:
    CServerRewrite(std::string_view sql, CServer server)
        : m_server(server),
          m_sql(sql),
          m_all(SqlTokenize(sql)),
          m_code(SqlCodeTokens(m_all)),
          m_out(m_all.size()),
          m_prefix(m_all.size()),
          m_suffix(m_all.size()),
          m_typeAt(m_code.size(), false),
          m_nameAt(m_code.size(), false),
          m_patternAt(m_code.size(), false) {
        for (std::size_t i = 0; i < m_all.size(); ++i) m_out[i] = SqlTokenText(sql, m_all[i]);
    }

    std::string Run() {
        MarkCreateTables();
        RewriteLikes();
        CollateComparedLiterals();
        RewriteNamesAndDates();
        std::string out;
        out.reserve(m_sql.size() + m_sql.size() / 4 + 16);
        for (std::size_t i = 0; i < m_all.size(); ++i) {
            out += m_prefix[i];
            out += m_out[i];
            out += m_suffix[i];
        }
        return out;
    }

private:
    bool Maria() const { return m_server == CServer::mariadb; }
    std::string QuoteName(std::string_view name) const {
        return Maria() ? BacktickName(name) : SqlDoubleQuoteName(name);
    }

    // Code tokens are addressed by their index k among the tokens that are not blanks or
    // comments; out of range is nothing.
    bool Has(std::ptrdiff_t k) const {
        return k >= 0 && static_cast<std::size_t>(k) < m_code.size();
    }
    const CSqlToken& Tok(std::ptrdiff_t k) const {
        return m_all[m_code[static_cast<std::size_t>(k)]];
    }
    std::size_t All(std::ptrdiff_t k) const { return m_code[static_cast<std::size_t>(k)]; }
    std::string_view Text(std::ptrdiff_t k) const { return SqlTokenText(m_sql, Tok(k)); }
    bool IsWord(std::ptrdiff_t k, std::string_view word) const {
        return Has(k) && SqlIsWord(m_sql, Tok(k), word);
    }
    bool IsPunct(std::ptrdiff_t k, char c) const {
        return Has(k) && Tok(k).kind == SqlTokenKind::punct && m_sql[Tok(k).begin] == c;
    }
    bool IsClosedLiteral(std::ptrdiff_t k) const {
        if (!Has(k) || Tok(k).kind != SqlTokenKind::quoted) return false;
        return IsClosed(Text(k), '\'');
    }
    bool IsStatementStart(std::ptrdiff_t k) const { return k == 0 || IsPunct(k - 1, ';'); }

    // The name a token stands for, brackets or quotes removed; nothing for other tokens.
    std::optional<std::string> NameOf(std::ptrdiff_t k) const {
        if (!Has(k)) return std::nullopt;
        const std::string_view text = Text(k);
        switch (Tok(k).kind) {
            case SqlTokenKind::bracket:
                if (!IsClosed(text, ']')) return std::nullopt;
                return SqlUnquoteName(text);
            case SqlTokenKind::dquoted:
                if (!IsClosed(text, '"')) return std::nullopt;
                return SqlUnquoteName(text);
            case SqlTokenKind::word:
                return std::string(text);
            default:
                return std::nullopt;
        }
    }

    bool IsNonTextColumn(std::ptrdiff_t k) const {
        const auto name = NameOf(k);
        if (!name) return false;
        const CKnownColumn* column = KnownColumn(*name);
        return column != nullptr && !column->text;
    }

    // The matching ")" of the "(" at k, or the end.
    std::ptrdiff_t Closing(std::ptrdiff_t k) const {
        int depth = 0;
        for (; Has(k); ++k) {
            if (IsPunct(k, '(')) ++depth;
            if (IsPunct(k, ')') && --depth == 0) return k;
        }
        return k - 1;
    }

    // CREATE TABLE: the table's name is a name even before "(", the word after a column's name
    // is its type, and text types compare by bytes.
    void MarkCreateTables() {
        for (std::ptrdiff_t s = 0; Has(s); ++s) {
            if (!IsStatementStart(s) || !IsWord(s, "CREATE")) continue;
            std::ptrdiff_t k = s + 1;
            if (IsWord(k, "TEMP") || IsWord(k, "TEMPORARY")) ++k;
            if (!IsWord(k, "TABLE")) continue;
            ++k;
            if (IsWord(k, "IF") && IsWord(k + 1, "NOT") && IsWord(k + 2, "EXISTS")) k += 3;
            if (!Has(k)) continue;
            m_nameAt[static_cast<std::size_t>(k)] = true;
            ++k;
            if (!IsPunct(k, '(')) continue;
            const std::ptrdiff_t close = Closing(k);
            // A statement rewritten before has its key already.
            bool keyed = false;
            for (std::ptrdiff_t j = k; j < close; ++j)
                keyed = keyed || (NameOf(j) && OrvEqualsNoCase(*NameOf(j), "korvane_row"));
            if (Maria() && IsPunct(close, ')') && !keyed) {
                // A key of every row that stays with it, which MariaDB's tables lack: invisible,
                // so that "SELECT *" and INSERT without columns do not see it.
                m_prefix[All(close)] = std::string(", ") + kMariaRowKey +
                                       " BIGINT NOT NULL INVISIBLE AUTO_INCREMENT PRIMARY KEY";
                m_suffix[All(close)] = std::string(kMariaText);
            }
            std::ptrdiff_t def = k + 1;
            while (def < close) {
                // A definition runs to the next "," at the top level of the parentheses.
                std::ptrdiff_t end = def;
                for (int depth = 0; end < close; ++end) {
                    if (IsPunct(end, '(')) ++depth;
                    if (IsPunct(end, ')')) --depth;
                    if (depth == 0 && IsPunct(end, ',')) break;
                }
                ColumnDefinition(def, end);
                def = end + 1;
            }
        }
    }

    void ColumnDefinition(std::ptrdiff_t def, std::ptrdiff_t end) {
        for (const char* constraint : {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"})
            if (IsWord(def, constraint)) return;
        const std::ptrdiff_t type = def + 1;
        if (type >= end || Tok(type).kind != SqlTokenKind::word) return;
        m_typeAt[static_cast<std::size_t>(type)] = true;
        std::ptrdiff_t typeEnd = type;
        bool text = false;
        if (IsWord(type, "datetime")) {
            if (!Maria()) m_out[All(type)] = "timestamp";
        } else if (IsWord(type, "number")) {
            // Access's number is a double; MariaDB's decimal without digits would cut it.
            m_out[All(type)] = Maria() ? "double" : "numeric";
        } else if (Maria() && IsWord(type, "float")) {
            m_out[All(type)] = "double";
        } else if (IsWord(type, "varchar") || IsWord(type, "char") || IsWord(type, "text") ||
                   IsWord(type, "character")) {
            text = true;
            if (IsWord(type, "character") && IsWord(type + 1, "varying")) ++typeEnd;
            if (IsPunct(typeEnd + 1, '(')) typeEnd = Closing(typeEnd + 1);
        }
        if (!text) return;
        for (std::ptrdiff_t k = type; k < end; ++k)
            if (IsWord(k, "COLLATE")) return;
        m_suffix[All(typeEnd)] += Maria() ? kMariaText : kCollateC;
    }

    // Whether the literal pattern at k stands alone, so that the match can take it as a
    // regular expression: nothing that binds tighter than LIKE follows it.
    bool StandsAlone(std::ptrdiff_t k) const {
        const std::ptrdiff_t next = k + 1;
        if (!Has(next)) return true;
        if (Tok(next).kind == SqlTokenKind::word) return !IsWord(next, "COLLATE");
        for (const char c : {')', ',', ';', '=', '<', '>'})
            if (IsPunct(next, c)) return true;
        return false;
    }

    // Drops the code tokens after `from` up to `to` and the blanks between them.
    void DropBetween(std::ptrdiff_t from, std::ptrdiff_t to) {
        for (std::size_t i = All(from) + 1; i <= All(to); ++i)
            if (m_all[i].kind != SqlTokenKind::comment) m_out[i].clear();
    }

    void RewriteLikes() {
        for (std::ptrdiff_t k = 1; Has(k); ++k) {
            if (!IsWord(k, "LIKE")) continue;
            const bool negated = IsWord(k - 1, "NOT");
            const std::ptrdiff_t operand = negated ? k - 2 : k - 1;
            // "CREATE TABLE t (LIKE u)" copies a table.
            if (!Has(operand) || IsPunct(operand, '(') || IsPunct(operand, ',')) continue;

            const std::ptrdiff_t pattern = k + 1;
            std::ptrdiff_t last = pattern;  // the last token of the pattern and its ESCAPE
            char32_t escape = 0;
            bool literal = IsClosedLiteral(pattern);
            if (literal && IsWord(pattern + 1, "ESCAPE")) {
                literal = IsClosedLiteral(pattern + 2);
                last = pattern + 2;
                // The SQLite engine takes the escape's first byte, as its LIKE function does.
                const std::string e = literal ? SqlLiteralText(Text(last)) : std::string();
                if (!e.empty()) escape = static_cast<unsigned char>(e[0]);
            }
            literal = literal && StandsAlone(last);
            if (!literal) {
                // Not known until the statement runs: the nearest PostgreSQL has, without
                // classes; MariaDB's LIKE as it is.
                if (!Maria()) m_out[All(k)] = "ILIKE";
                continue;
            }

            const CLikePattern like(SqlLiteralText(Text(pattern)), escape);
            // "NOT LIKE" becomes "!~" and the ESCAPE clause goes; comments between stay.
            if (negated) {
                m_out[All(k - 1)] = Maria() ? "NOT REGEXP" : "!~";
                DropBetween(k - 1, k);
            } else {
                m_out[All(k)] = Maria() ? "REGEXP" : "~";
            }
            m_out[All(pattern)] = RegexLiteral(LikeRegex(like, m_server), m_server);
            DropBetween(pattern, last);
            m_patternAt[static_cast<std::size_t>(pattern)] = true;

            // Columns that are not text are matched in the text form SQLite stores them in,
            // which MariaDB gives them itself.
            if (!Maria() && IsNonTextColumn(operand)) {
                if (OrvEqualsNoCase(*NameOf(operand), "DATE") && !IsPunct(operand - 1, '.')) {
                    m_prefix[All(operand)] = "to_char(";
                    m_suffix[All(operand)] = ", 'YYYY-MM-DD HH24:MI:SS')";
                } else {
                    m_suffix[All(operand)] = "::text";
                }
            }
            k = last;
        }
    }

    // The comparison operator that ends just before token k (backwards) or starts just after it
    // (forwards), as the index of the operand on its other side; nothing when there is none.
    std::optional<std::ptrdiff_t> ComparedWith(std::ptrdiff_t k, bool forwards) const {
        const int step = forwards ? 1 : -1;
        std::string op;
        std::ptrdiff_t j = k + step;
        while (Has(j) && Tok(j).kind == SqlTokenKind::punct &&
               std::string_view("=<>!").find(m_sql[Tok(j).begin]) != std::string_view::npos) {
            // The characters of one operator touch each other.
            if (!op.empty() &&
                (forwards ? Tok(j - 1).end != Tok(j).begin : Tok(j).end != Tok(j + 1).begin))
                break;
            if (forwards)
                op += m_sql[Tok(j).begin];
            else
                op.insert(op.begin(), m_sql[Tok(j).begin]);
            j += step;
        }
        for (const char* known : {"=", "==", "<>", "!=", "<", "<=", ">", ">="})
            if (op == known) return Has(j) ? std::optional(j) : std::nullopt;
        return std::nullopt;
    }

    // Whether a literal compared with the operand at k compares as text.
    bool ComparesAsText(std::ptrdiff_t k) const {
        return Tok(k).kind != SqlTokenKind::number && !IsNonTextColumn(k);
    }

    void Collate(std::ptrdiff_t k) {
        // Before a "::" cast the collation would be taken for the cast's operand.
        if (IsWord(k + 1, "COLLATE") || IsPunct(k + 1, ':') ||
            m_patternAt[static_cast<std::size_t>(k)])
            return;
        m_suffix[All(k)] = Maria() ? kCollateBin : kCollateC;
    }

    // SQLite compares text by its bytes; PostgreSQL by the database's collation, under which a
    // range such as ">= '1001' and < '1001{'" can miss rows.
    void CollateComparedLiterals() {
        for (std::ptrdiff_t k = 0; Has(k); ++k) {
            if (!IsClosedLiteral(k)) continue;
            if (IsWord(k - 1, "BETWEEN")) {
                const std::ptrdiff_t operand = IsWord(k - 2, "NOT") ? k - 3 : k - 2;
                if (!Has(operand) || !ComparesAsText(operand)) continue;
                Collate(k);
                if (IsWord(k + 1, "AND") && IsClosedLiteral(k + 2)) Collate(k + 2);
                continue;
            }
            auto operand = ComparedWith(k, false);
            if (!operand) operand = ComparedWith(k, true);
            if (operand && ComparesAsText(*operand)) Collate(k);
        }
    }

    // Whether the bare word at k, spelt as a known column, is used as something else.
    bool IsOtherThanAName(std::ptrdiff_t k) const {
        if (m_nameAt[static_cast<std::size_t>(k)]) return false;
        if (m_typeAt[static_cast<std::size_t>(k)]) return true;
        // "CALL procedure(...)"; a condition on its own ("CALL='JA1XYZ'") names the column.
        if (IsStatementStart(k) && IsWord(k, "CALL") && Has(k + 1) &&
            (Tok(k + 1).kind == SqlTokenKind::word || Tok(k + 1).kind == SqlTokenKind::dquoted) &&
            IsPunct(k + 2, '('))
            return true;
        // A function, unless a table's name stands here, as in "INSERT INTO CODE (...)".
        if (IsPunct(k + 1, '(')) {
            for (const char* before : {"TABLE", "INTO", "EXISTS", "ON", "FROM", "JOIN", "UPDATE"})
                if (IsWord(k - 1, before)) return false;
            return true;
        }
        // A typed literal (DATE '2001-01-05'), a cast ("::date", "CAST(x AS date)").
        if (Has(k + 1) && Tok(k + 1).kind == SqlTokenKind::quoted) return true;
        if (IsPunct(k - 1, ':')) return true;
        return IsWord(k - 1, "AS") && IsPunct(k + 1, ')');
    }

    void RewriteNamesAndDates() {
        for (std::ptrdiff_t k = 0; Has(k); ++k) {
            const std::string_view text = Text(k);
            switch (Tok(k).kind) {
                case SqlTokenKind::dquoted:
                    // A text in MariaDB, as in Access.
                    if (Maria()) break;
                    [[fallthrough]];
                case SqlTokenKind::bracket:
                    if (const auto name = NameOf(k)) {
                        const CKnownColumn* column = KnownColumn(*name);
                        m_out[All(k)] = QuoteName(column ? column->name : *name);
                    }
                    break;
                case SqlTokenKind::word:
                    if (const CKnownColumn* column = KnownColumn(text);
                        column != nullptr && !IsOtherThanAName(k))
                        m_out[All(k)] = QuoteName(column->name);
                    break;
                case SqlTokenKind::hash:
                    if (text.size() >= 2 && text.back() == '#') {
                        if (const auto date = SqlDateLiteralText(text.substr(1, text.size() - 2)))
                            m_out[All(k)] = "TIMESTAMP '" + *date + "'";
                    }
                    break;
                default:
                    break;
            }
        }
    }

    CServer m_server;
    std::string_view m_sql;
    std::vector<CSqlToken> m_all;
    std::vector<std::size_t> m_code;
    // What each token (of all) becomes, and what goes before and after it.
    std::vector<std::string> m_out;
    std::vector<std::string> m_prefix;
    std::vector<std::string> m_suffix;
    // By code token: a type in a column definition, a name even before "(", a LIKE pattern
    // already rewritten.
    std::vector<bool> m_typeAt;
    std::vector<bool> m_nameAt;
    std::vector<bool> m_patternAt;
};

}  // namespace

std::string SqlRewriteForPostgres(std::string_view accessSql) {
    return CServerRewrite(accessSql, CServer::postgres).Run();
}

std::string SqlRewriteForMariaDb(std::string_view accessSql) {
    return CServerRewrite(accessSql, CServer::mariadb).Run();
}
