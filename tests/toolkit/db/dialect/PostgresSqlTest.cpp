#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "codes/CodeSet.h"
#include "document/KorvaneDoc.h"
#include "form/QsoStatus.h"
#include "import/QsoImport.h"
#include "store/KorvaneSet.h"
#include "support/FaultyEngine.h"
#include "support/NewLog.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "toolkit/db/dialect/PostgresSql.h"
#include "toolkit/db/dialect/SqlTokens.h"
#include "util/OrvText.h"

namespace {

struct RewriteCase {
    const char* in;
    const char* out;
};

void ExpectRewrites(std::initializer_list<RewriteCase> cases) {
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(SqlRewriteForPostgres(c.in), c.out);
    }
}

// ---------------------------------------------------------------------------------------------
// A matcher for the regular expressions the rewrite writes, as PostgreSQL reads them: "^" and
// "$" anchor at the ends of the text, "." is any character (a line break too), ".*" any run,
// "[...]" a bracket expression with "^", ranges and "\" escapes, "\c" the character c, and
// everything else itself. Anything outside that subset is refused, so a test fails when the
// rewrite writes a form this matcher (and so the test) does not know.

std::u32string Decode(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out += cp;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

struct ReNode {
    enum Kind { begin, end, any, anyRun, set } kind;
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool Matches(char32_t c) const {
        if (kind == any) return true;
        bool in = false;
        for (const auto& [lo, hi] : ranges) in = in || (c >= lo && c <= hi);
        return in != negate;
    }
};

std::optional<std::vector<ReNode>> ParseRegex(std::string_view source) {
    if (source.substr(0, 4) != "(?s)") return std::nullopt;
    const std::u32string re = Decode(source.substr(4));
    std::vector<ReNode> nodes;
    for (std::size_t i = 0; i < re.size();) {
        const char32_t c = re[i];
        if (c == '^' || c == '$') {
            nodes.push_back({c == '^' ? ReNode::begin : ReNode::end, false, {}});
            ++i;
        } else if (c == '.') {
            const bool run = i + 1 < re.size() && re[i + 1] == '*';
            nodes.push_back({run ? ReNode::anyRun : ReNode::any, false, {}});
            i += run ? 2 : 1;
        } else if (c == '\\') {
            if (i + 1 >= re.size()) return std::nullopt;
            nodes.push_back({ReNode::set, false, {{re[i + 1], re[i + 1]}}});
            i += 2;
        } else if (c == '[') {
            ReNode node{ReNode::set, false, {}};
            ++i;
            if (i < re.size() && re[i] == '^') {
                node.negate = true;
                ++i;
            }
            auto member = [&](char32_t& out) {
                if (i >= re.size()) return false;
                if (re[i] == '\\') ++i;
                if (i >= re.size()) return false;
                out = re[i++];
                return true;
            };
            bool first = true;
            while (i < re.size() && (first || re[i] != ']')) {
                // "[." "[=" "[:" open elements this matcher does not know.
                if (re[i] == '[' && i + 1 < re.size() &&
                    std::u32string_view(U".=:").find(re[i + 1]) != std::u32string_view::npos)
                    return std::nullopt;
                char32_t lo = 0, hi = 0;
                if (!member(lo)) return std::nullopt;
                hi = lo;
                if (i + 1 < re.size() && re[i] == '-' && re[i + 1] != ']') {
                    ++i;
                    if (!member(hi) || hi < lo) return std::nullopt;
                }
                node.ranges.emplace_back(lo, hi);
                first = false;
            }
            if (i >= re.size()) return std::nullopt;
            ++i;  // "]"
            nodes.push_back(std::move(node));
        } else if (std::u32string_view(U"*+?(){}|]").find(c) != std::u32string_view::npos) {
            return std::nullopt;
        } else {
            nodes.push_back({ReNode::set, false, {{c, c}}});
            ++i;
        }
    }
    return nodes;
}

bool MatchFrom(const std::vector<ReNode>& nodes, std::size_t n, const std::u32string& text,
               std::size_t t) {
    if (n == nodes.size()) return true;
    const ReNode& node = nodes[n];
    switch (node.kind) {
        case ReNode::begin:
            return t == 0 && MatchFrom(nodes, n + 1, text, t);
        case ReNode::end:
            return t == text.size() && MatchFrom(nodes, n + 1, text, t);
        case ReNode::anyRun:
            for (std::size_t u = t; u <= text.size(); ++u)
                if (MatchFrom(nodes, n + 1, text, u)) return true;
            return false;
        default:
            return t < text.size() && node.Matches(text[t]) && MatchFrom(nodes, n + 1, text, t + 1);
    }
}

// A regular-expression match finds the expression anywhere in the text.
bool RegexMatches(const std::vector<ReNode>& nodes, std::string_view text) {
    const std::u32string chars = Decode(text);
    for (std::size_t start = 0; start <= chars.size(); ++start)
        if (MatchFrom(nodes, 0, chars, start)) return true;
    return false;
}

// The regular expression the rewrite gives for "[CALL] LIKE 'pattern'": the statement must be
// exactly the quoted column, "~" and one string literal, plain or escape string.
std::optional<std::string> RegexOf(std::string_view pattern, std::string_view escape = {}) {
    std::string sql = "[CALL] LIKE " + SqlQuoteText(pattern);
    if (!escape.empty()) sql += " ESCAPE " + SqlQuoteText(escape);
    const std::string out = SqlRewriteForPostgres(sql);
    const std::string head = "\"CALL\" ~ ";
    if (out.compare(0, head.size(), head) != 0) return std::nullopt;
    std::string_view literal = std::string_view(out).substr(head.size());
    const bool escapeString = !literal.empty() && literal.front() == 'E';
    if (escapeString) literal.remove_prefix(1);
    const auto tokens = SqlTokenize(literal);
    if (tokens.size() != 1 || tokens[0].kind != SqlTokenKind::quoted || literal.size() < 2 ||
        literal.back() != '\'')
        return std::nullopt;
    std::string re;
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        const char c = literal[i];
        if ((c == '\'' || (escapeString && c == '\\')) && i + 2 < literal.size() &&
            literal[i + 1] == c) {
            ++i;
        } else if (c == '\'' || (escapeString && c == '\\')) {
            return std::nullopt;  // a lone quote, or an escape other than "\\"
        }
        re += c;
    }
    return re;
}

// ---------------------------------------------------------------------------------------------
// Names

TEST(PostgresSqlNames, BracketsBecomeQuotesAndColumnsTheirUpperCaseName) {
    ExpectRewrites({
        {"SELECT * FROM [JA1abc] WHERE [CALL]='JA1XYZ' ORDER BY [DATE] DESC",
         "SELECT * FROM \"JA1abc\" WHERE \"CALL\"='JA1XYZ' COLLATE \"C\" ORDER BY \"DATE\" DESC"},
        {"SELECT * FROM [JA1ABC/1]", "SELECT * FROM \"JA1ABC/1\""},
        {"SELECT * FROM [A]]B\"C]", "SELECT * FROM \"A]B\"\"C\""},
        // Bare, bracketed or double-quoted, in any case: the column as it was created.
        {"SELECT * FROM [T] WHERE CALL='JA1XYZ'",
         "SELECT * FROM \"T\" WHERE \"CALL\"='JA1XYZ' COLLATE \"C\""},
        {"SELECT [No], call, \"Mode\", Foo, \"Bar\" FROM x",
         "SELECT \"NO\", \"CALL\", \"MODE\", Foo, \"Bar\" FROM x"},
        {"INSERT INTO CODE (CODE, AREA) VALUES ('1001', 5)",
         "INSERT INTO \"CODE\" (\"CODE\", \"AREA\") VALUES ('1001', 5)"},
        {"SELECT t.CALL FROM [T] t", "SELECT t.\"CALL\" FROM \"T\" t"},
        // A condition on its own, as a recordset's filter holds it.
        {"CALL='JA1XYZ' AND CODE IN ('1001')",
         "\"CALL\"='JA1XYZ' COLLATE \"C\" AND \"CODE\" IN ('1001')"},
        {"CALL refresh_log(1)", "CALL refresh_log(1)"},
        // A word spelt as a column that is a function, a type or a typed literal stays.
        {"SELECT date([DATE]), count(*) FROM [T]", "SELECT date(\"DATE\"), count(*) FROM \"T\""},
        {"SELECT CAST([NO] AS text), [DATE]::date FROM [T]",
         "SELECT CAST(\"NO\" AS text), \"DATE\"::date FROM \"T\""},
        {"SELECT * FROM [T] WHERE [DATE] >= DATE '2001-01-05'",
         "SELECT * FROM \"T\" WHERE \"DATE\" >= DATE '2001-01-05'"},
        {"SELECT * FROM [T]; SELECT CODE FROM [T]",
         "SELECT * FROM \"T\"; SELECT \"CODE\" FROM \"T\""},
        // Comments, quoted text and an unclosed name are left as they are.
        {"SELECT [CALL] -- [x] 'y' #2001/1/1#\nFROM [T] /* [z] */",
         "SELECT \"CALL\" -- [x] 'y' #2001/1/1#\nFROM \"T\" /* [z] */"},
        {"SELECT '[CALL]', 'CALL' FROM [T]", "SELECT '[CALL]', 'CALL' FROM \"T\""},
        {"SELECT [CALL", "SELECT [CALL"},
        {"SELECT * FROM [A]]", "SELECT * FROM [A]]"},
        {"SELECT * FROM [T] WHERE [CALL]='A''", "SELECT * FROM \"T\" WHERE \"CALL\"='A''"},
        {"", ""},
    });
}

// Every column the program creates is known to the rewrite, so that a bare or lower-case
// mention of it still finds the quoted upper-case column.
TEST(PostgresSqlNames, EveryColumnOfTheProgramsTablesIsKnown) {
    CKorvaneSet qsos(nullptr);
    CCodeSet codes(nullptr);
    int columns = 0;
    for (const std::string& definitions : {qsos.GetTableColumns(), codes.GetTableColumns()}) {
        const std::vector<CSqlToken> tokens = SqlTokenize(definitions);
        for (const CSqlToken& t : tokens) {
            if (t.kind != SqlTokenKind::bracket) continue;
            const std::string name = SqlUnquoteName(SqlTokenText(definitions, t));
            SCOPED_TRACE(name);
            ++columns;
            EXPECT_EQ(SqlRewriteForPostgres("SELECT " + OrvAsciiLower(name) + " FROM [T]"),
                      "SELECT \"" + OrvAsciiUpper(name) + "\" FROM \"T\"");
        }
    }
    EXPECT_EQ(columns, 17 + 10);
}

// ---------------------------------------------------------------------------------------------
// CREATE TABLE

TEST(PostgresSqlCreate, TheProgramsTablesGetPostgresTypesAndByteCollation) {
    EXPECT_EQ(
        SqlRewriteForPostgres(CKorvaneSet::CreateTableStatement("JA1ABC")),
        "create table \"JA1ABC\" ( \"NO\" int NOT NULL, \"CALL\" varchar(255) COLLATE \"C\", "
        "\"PTBL\" varchar(255) COLLATE \"C\", \"DATE\" timestamp, \"HIS\"  varchar(255) COLLATE "
        "\"C\", \"MY\"   varchar(255) COLLATE \"C\", \"FREQ\" varchar(255) COLLATE \"C\", \"MODE\" "
        "varchar(255) COLLATE \"C\", \"GL\"   varchar(255) COLLATE \"C\", \"CODE\" varchar(255) "
        "COLLATE \"C\", \"NAME\" varchar(255) COLLATE \"C\", \"QTH\"  varchar(255) COLLATE \"C\", "
        "\"QSL\"  varchar(255) COLLATE \"C\", \"SEND\" varchar(255) COLLATE \"C\", \"RCV\"  "
        "varchar(255) COLLATE \"C\", \"REM1\" varchar(255) COLLATE \"C\", \"REM2\" varchar(255) "
        "COLLATE \"C\"  )");
    // The code table, as CExtRecordset::CreateTable writes it.
    const CCodeSet codes(nullptr);
    EXPECT_EQ(
        SqlRewriteForPostgres("CREATE TABLE [JCC] ( " + codes.GetTableColumns() + " )"),
        "CREATE TABLE \"JCC\" ( \"CODE\" varchar(255) COLLATE \"C\", \"AREA\" numeric,       "
        "\"TYPE\" varchar(255) COLLATE \"C\", \"KEN\"  varchar(255) COLLATE \"C\", \"SI\"   "
        "varchar(255) COLLATE \"C\", \"TYOU\" varchar(255) COLLATE \"C\", \"YOMI\" varchar(255) "
        "COLLATE \"C\", \"DEL\"  varchar(255) COLLATE \"C\", \"POSE\" float,    \"POSN\" float     "
        " "
        ")");
    const std::vector<std::string> indexes = CKorvaneSet::IndexStatements("JA1ABC");
    ASSERT_FALSE(indexes.empty());
    EXPECT_EQ(SqlRewriteForPostgres(indexes[0]),
              "CREATE INDEX IF NOT EXISTS \"JA1ABC_CALL_DATE\" ON \"JA1ABC\" (\"CALL\", \"DATE\")");
}

TEST(PostgresSqlCreate, TypesAndConstraintsOfOtherDefinitions) {
    ExpectRewrites({
        {"create table t (a text, b char(3), c character varying(10), d varchar(20) COLLATE "
         "\"x\", e DATE, f DATETIME, g Number(5, 2), PRIMARY KEY (a))",
         "create table t (a text COLLATE \"C\", b char(3) COLLATE \"C\", c character varying(10) "
         "COLLATE \"C\", d varchar(20) COLLATE \"x\", e DATE, f timestamp, g numeric(5, 2), "
         "PRIMARY KEY (a))"},
        {"CREATE TABLE IF NOT EXISTS CODE ([CODE] varchar(255) NOT NULL)",
         "CREATE TABLE IF NOT EXISTS \"CODE\" (\"CODE\" varchar(255) COLLATE \"C\" NOT NULL)"},
        {"CREATE TEMP TABLE [x] ([datetime] datetime DEFAULT #2001/1/1#)",
         "CREATE TEMP TABLE \"x\" (\"datetime\" timestamp DEFAULT TIMESTAMP '2001-01-01 "
         "00:00:00')"},
        // Outside CREATE TABLE a type name is left alone.
        {"SELECT CAST(x AS number), 'datetime' FROM [T]",
         "SELECT CAST(x AS number), 'datetime' FROM \"T\""},
        {"CREATE TABLE t (LIKE u)", "CREATE TABLE t (LIKE u)"},
    });
}

// ---------------------------------------------------------------------------------------------
// Date literals

TEST(PostgresSqlDates, HashLiteralsBecomeTimestamps) {
    ExpectRewrites({
        {"[DATE] BETWEEN #2001/1/1# AND #12/31/2001 23:59:59#",
         "\"DATE\" BETWEEN TIMESTAMP '2001-01-01 00:00:00' AND TIMESTAMP '2001-12-31 23:59:59'"},
        {"[DATE] < #2001-12-31 23:59#", "\"DATE\" < TIMESTAMP '2001-12-31 23:59:00'"},
        {"[DATE] > #10:30#", "\"DATE\" > TIMESTAMP '1899-12-30 10:30:00'"},
        // Inside quoted text and names nothing changes; what is no date is left to the server.
        {"[REM1] = '#2001/1/5#'", "\"REM1\" = '#2001/1/5#' COLLATE \"C\""},
        {"SELECT [#2001/1/5#] FROM t", "SELECT \"#2001/1/5#\" FROM t"},
        {"x = #abc#", "x = #abc#"},
        {"x = #2001/2/30#", "x = #2001/2/30#"},
        {"x # 3", "x # 3"},
    });
    // A date to the minute and to the second.
    EXPECT_EQ(SqlRewriteForPostgres("[DATE]=#2024/05/01 10:07#"),
              "\"DATE\"=TIMESTAMP '2024-05-01 10:07:00'");
    EXPECT_EQ(SqlRewriteForPostgres("[DATE]=#2024/05/01 10:07:30#"),
              "\"DATE\"=TIMESTAMP '2024-05-01 10:07:30'");
}

// ---------------------------------------------------------------------------------------------
// Comparisons

TEST(PostgresSqlCollation, TextComparedWithALiteralComparesByBytes) {
    ExpectRewrites({
        {"[NO]>=3 AND [CALL]<>'A'", "\"NO\">=3 AND \"CALL\"<>'A' COLLATE \"C\""},
        {"'A' <= [CALL]", "'A' COLLATE \"C\" <= \"CALL\""},
        {"[CALL] != 'A' OR [CALL]<'B' OR [CALL]>'C' OR [CALL]=='D'",
         "\"CALL\" != 'A' COLLATE \"C\" OR \"CALL\"<'B' COLLATE \"C\" OR \"CALL\">'C' COLLATE "
         "\"C\" OR \"CALL\"=='D' COLLATE \"C\""},
        {"[CODE] BETWEEN '100' AND '200'",
         "\"CODE\" BETWEEN '100' COLLATE \"C\" AND '200' COLLATE \"C\""},
        {"[CODE] NOT BETWEEN '100' AND '200'",
         "\"CODE\" NOT BETWEEN '100' COLLATE \"C\" AND '200' COLLATE \"C\""},
        {"[CALL] = 'a' || 'b'", "\"CALL\" = 'a' COLLATE \"C\" || 'b'"},
        {"[REM1] = 'a like ''7%'''", "\"REM1\" = 'a like ''7%''' COLLATE \"C\""},
        // Already collated, cast, or not a comparison: left alone.
        {"[CALL] > 'A' COLLATE \"POSIX\"", "\"CALL\" > 'A' COLLATE \"POSIX\""},
        {"[CALL] = 'x'::text", "\"CALL\" = 'x'::text"},
        {"[CALL] IN ('A', 'B')", "\"CALL\" IN ('A', 'B')"},
        {"INSERT INTO [T] ([CALL]) VALUES ('A')", "INSERT INTO \"T\" (\"CALL\") VALUES ('A')"},
        // Numbers, dates and numbers in text compare as what they are.
        {"[NO] = '5'", "\"NO\" = '5'"},
        {"[AREA] BETWEEN '1' AND '3'", "\"AREA\" BETWEEN '1' AND '3'"},
        {"[DATE] >= '2001-01-05 00:00:00'", "\"DATE\" >= '2001-01-05 00:00:00'"},
        {"1 = '1'", "1 = '1'"},
    });
}

// The status look-up narrows by a range on the code that only holds when text compares by its
// bytes; every literal of it carries the byte collation.
TEST(PostgresSqlCollation, TheStatusRangeComparesByBytes) {
    EXPECT_EQ(SqlRewriteForPostgres(QsoStatusCondition("1001", "CW", std::string("7.%"))),
              "\"CODE\">='1001' COLLATE \"C\" and \"CODE\"<'1001{' COLLATE \"C\" and "
              "(\"CODE\"='1001' COLLATE \"C\" or \"CODE\" ~ '(?s)^1001[A-Za-z]$') and "
              "\"MODE\"='CW' COLLATE \"C\" and  \"FREQ\" ~ '(?s)^7[.].*$'");
}

// ---------------------------------------------------------------------------------------------
// LIKE

TEST(PostgresSqlLike, LiteralPatternsBecomeRegularExpressions) {
    ExpectRewrites({
        {"[CALL] like 'JA1%'", "\"CALL\" ~ '(?s)^[jJ][aA]1.*$'"},
        {"[FREQ] not like '7.%'", "\"FREQ\" !~ '(?s)^7[.].*$'"},
        {"NOT [FREQ] LIKE '14[45].%'", "NOT \"FREQ\" ~ '(?s)^14[45][.].*$'"},
        {"[FREQ] like '5[0-3].%' and [CODE] like '10[012]%'",
         "\"FREQ\" ~ '(?s)^5[0-3][.].*$' and \"CODE\" ~ '(?s)^10[0-2].*$'"},
        {"[CODE] like '%[!0-9]'", "\"CODE\" ~ '(?s)^.*[^0-9]$'"},
        {"[NAME] like '_京%'", "\"NAME\" ~ '(?s)^.京.*$'"},
        {"[REM1] like 'O''Hara%'", "\"REM1\" ~ '(?s)^[oO]''[hH][aA][rR][aA].*$'"},
        {"[REM1] like '%.*+?(){}|$'", "\"REM1\" ~ '(?s)^.*[.][*][+][?][(][)][{][}][|][$]$'"},
        {"[REM1] like '[]x' or [REM1] like 'a[b'",
         "\"REM1\" ~ '(?s)^[[][]][xX]$' or \"REM1\" ~ '(?s)^[aA][[][bB]$'"},
        // A backslash needs an escape string, which reads the same under any server setting.
        {"[REM1] like 'a\\b^c'", "\"REM1\" ~ E'(?s)^[aA]\\\\\\\\[bB]\\\\^[cC]$'"},
        {"[CALL] like '[-a]'", "\"CALL\" ~ E'(?s)^[\\\\-Aa]$'"},
        // Classes hold letters of either case, as the SQLite engine's LIKE does.
        {"[CALL] like '[Z-a]'", "\"CALL\" ~ '(?s)^[AZ-az]$'"},
        {"[REM1] like '[z-a]' or [REM1] like '[!z-a]x'",
         "\"REM1\" ~ '(?s)^$.$' or \"REM1\" ~ '(?s)^.[xX]$'"},
        {"[REM1] like '50!%' escape '!'", "\"REM1\" ~ '(?s)^50%$'"},
        {"[REM1] like '50!%' /* c */ ESCAPE '!' AND x", "\"REM1\" ~ '(?s)^50%$'/* c */ AND x"},
        // Columns that are not text are matched in their stored text form.
        {"[NO] like '1%'", "\"NO\"::text ~ '(?s)^1.*$'"},
        {"[DATE] like '2001-01%'",
         "to_char(\"DATE\", 'YYYY-MM-DD HH24:MI:SS') ~ '(?s)^2001-01.*$'"},
        // A pattern only known when the statement runs.
        {"[CALL] like ?", "\"CALL\" ILIKE ?"},
        {"[CALL] NOT LIKE [REM1]", "\"CALL\" NOT ILIKE \"REM1\""},
        {"[CALL] like 'a' || '%'", "\"CALL\" ILIKE 'a' || '%'"},
    });
}

// The patterns of the program and of Access against texts that tell them apart; each pair is
// decided by the SQLite engine's own pattern and by the regular expression.
TEST(PostgresSqlLike, RegularExpressionsMatchWhatTheSqliteEngineMatches) {
    const char* patterns[] = {
        "3.[78]%",   "5[0-3].%", "14[45].%", "7.%",       "43%",   "10[012]%", "100110[A-Z]",
        "%[!0-9]",   "%[^0-9]",  "ja1%",     "JA_ABC",    "%abc%", "a%b%c",    "%",
        "",          "東京%",    "_京都",    "[東西]京%", "a[b",   "%%%x",     "1001",
        "1001[A-Z]", "[Z-a]",    "[!a-c]%",  "[z-a]",     "[]",    "[!]",      "a\\b",
        "^$.",       "a*b",      "[a-東]",   "%\n%",      "50[%]", "[_]%",     "x[!]y",
    };
    const char* texts[] = {
        "",       "3.7",    "3.798",  "3.5",    "50.2",    "54.0",    "145.00",  "14.2",
        "7",      "7.025",  "430",    "10100",  "100110A", "100110a", "1001101", "100110AB",
        "12a",    "123",    "JA1ABC", "ja1abc", "JAABC",   "xxabcxx", "aXbYc",   "aXcYb",
        "東京都", "西京区", "a[b",    "abcx",   "1001",    "1001A",   "10011",   "1001{",
        "Z",      "z",      "[",      "_",      "`",       "A",       "a",       "d",
        "[]",     "[!]",    "a\\b",   "^$.",    "a*b",     "aab",     "b",       "é",
        "x\ny",   "50%",    "500",    "_x",     "x!y",     "x]y",     "\n",      "東",
    };
    int matched = 0;
    int refused = 0;
    for (const char* pattern : patterns) {
        const auto re = RegexOf(pattern);
        ASSERT_TRUE(re.has_value()) << pattern;
        const auto nodes = ParseRegex(*re);
        ASSERT_TRUE(nodes.has_value()) << pattern << " -> " << *re;
        const CLikePattern like(pattern);
        for (const char* text : texts) {
            const bool expected = like.Matches(text);
            EXPECT_EQ(RegexMatches(*nodes, text), expected)
                << "'" << pattern << "' -> " << *re << " on '" << text << "'";
            (expected ? matched : refused)++;
        }
    }
    // Both outcomes are well represented, so agreement means something.
    EXPECT_GT(matched, 60);
    EXPECT_GT(refused, 600);
}

TEST(PostgresSqlLike, RandomPatternsMatchAsOnSqlite) {
    // Characters that mean something to LIKE, to regular expressions or to SQL, letters at the
    // edges of the ranges between them, and some beyond ASCII.
    const std::vector<std::string> alphabet = {"a", "A", "z", "Z", "m", "0",  "5",  "9",  ".", "-",
                                               "[", "]", "!", "^", "%", "_",  "\\", "'",  "$", "(",
                                               "*", "{", "`", "@", " ", "\n", "é",  "東", "|", "?"};
    std::mt19937 random(20261220);
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    auto randomText = [&](std::size_t maxLength) {
        std::string s;
        for (std::size_t n = pick(maxLength + 1); n > 0; --n) s += alphabet[pick(alphabet.size())];
        return s;
    };
    // A text made after the pattern, so that many of them match.
    auto textLike = [&](const std::string& pattern) {
        std::string s;
        for (const char c : pattern) {
            if (c == '%') {
                s += randomText(2);
            } else if (c == '_' || c == '[' || c == ']') {
                s += alphabet[pick(alphabet.size())];
            } else if (pick(2) == 0 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
                s += static_cast<char>(c ^ 0x20);
            } else {
                s += c;
            }
        }
        return s;
    };
    int matched = 0;
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string pattern = randomText(8);
        const std::string escape = pick(8) == 0 ? alphabet[pick(alphabet.size())] : "";
        const auto re = RegexOf(pattern, escape);
        ASSERT_TRUE(re.has_value()) << pattern;
        const auto nodes = ParseRegex(*re);
        ASSERT_TRUE(nodes.has_value()) << pattern << " -> " << *re;
        const CLikePattern like(pattern,
                                escape.empty() ? 0 : static_cast<unsigned char>(escape[0]));
        for (int k = 0; k < 12; ++k) {
            const std::string text = k % 2 == 0 ? textLike(pattern) : randomText(8);
            const bool expected = like.Matches(text);
            ASSERT_EQ(RegexMatches(*nodes, text), expected)
                << "'" << pattern << "' escape '" << escape << "' -> " << *re << " on '" << text
                << "'";
            (expected ? matched : refused)++;
        }
    }
    EXPECT_GT(matched, 3000);
    EXPECT_GT(refused, 3000);
}

// ---------------------------------------------------------------------------------------------
// Any statement

// The quoted literals of a statement, but for LIKE patterns (those become regular expressions)
// and what the rewrite itself writes (the regular expressions and the text of timestamps).
std::vector<std::string> KeptLiterals(std::string_view sql) {
    const std::vector<CSqlToken> all = SqlTokenize(sql);
    const std::vector<std::size_t> code = SqlCodeTokens(all);
    std::vector<std::string> literals;
    for (std::size_t k = 0; k < code.size(); ++k) {
        const CSqlToken& t = all[code[k]];
        if (t.kind != SqlTokenKind::quoted) continue;
        std::size_t before = k;
        if (before > 0 && SqlIsWord(sql, all[code[before - 1]], "E")) --before;
        if (before > 0) {
            const CSqlToken& p = all[code[before - 1]];
            const std::string_view text = SqlTokenText(sql, p);
            if (text == "~" || SqlIsWord(sql, p, "LIKE") || SqlIsWord(sql, p, "TIMESTAMP"))
                continue;
        }
        literals.emplace_back(SqlTokenText(sql, t));
    }
    return literals;
}

TEST(PostgresSqlAnyStatement, QuotedTextSurvivesEveryStatementShape) {
    // Texts that hold what the rewrite looks for outside quotes.
    const std::vector<std::string> pieces = {
        "[", "]",    "]]",   "#", "#2001/1/5#", "'",       "\"",    "--", "/*", "*/",
        "%", "_",    "A",    "z", "1",          " ",       "\n",    "東", "\\", "?",
        ";", "LIKE", "CALL", "{", "<>",         "COLLATE", "[A-Z]", "E'", ":"};
    std::mt19937 random(1220);
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    auto text = [&] {
        std::string s;
        for (std::size_t n = pick(6); n > 0; --n) s += pieces[pick(pieces.size())];
        return s;
    };
    auto quoted = [&] { return SqlQuoteText(text()); };
    auto name = [&] { return SqlQuoteName(text()); };

    int likes = 0;
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::string> kept;  // the literals that must come out as they went in
        std::string sql;
        for (int part = 0, parts = 1 + static_cast<int>(pick(3)); part < parts; ++part) {
            if (part > 0) sql += "; ";
            const std::string table = name();
            const std::string a = quoted();
            const std::string b = quoted();
            const std::string c = quoted();
            const std::string p = quoted();
            const std::string q = quoted();
            switch (pick(8)) {
                case 0:
                    sql +=
                        "SELECT * FROM " + table + " WHERE [CALL]=" + a + " ORDER BY [DATE] DESC";
                    kept.insert(kept.end(), {a});
                    break;
                case 1:
                    sql += "SELECT * FROM " + table + " WHERE ([CODE]=" + a + " or [CODE] like " +
                           p + ") and [MODE]=" + b + " and  [FREQ] not like " + q;
                    kept.insert(kept.end(), {a, b});
                    likes += 2;
                    break;
                case 2:
                    sql += "SELECT * FROM " + table + " WHERE [CODE]>=" + a + " and [CODE]<" + b +
                           " and (NOT QSL=" + c + ")";
                    kept.insert(kept.end(), {a, b, c});
                    break;
                case 3:
                    sql += "INSERT INTO " + table + " ([NO], [CALL], [REM1]) VALUES (1, " + a +
                           ", " + b + ")";
                    kept.insert(kept.end(), {a, b});
                    break;
                case 4:
                    sql += "UPDATE " + table + " SET [REM1]=" + a + " WHERE [NO]=3";
                    kept.insert(kept.end(), {a});
                    break;
                case 5:
                    sql += "DELETE FROM " + table + " WHERE CALL=" + a +
                           " AND [DATE]=#2001/1/5 10:00# AND CODE=" + b;
                    kept.insert(kept.end(), {a, b});
                    break;
                case 6:
                    sql += CKorvaneSet::CreateTableStatement(text());
                    break;
                default:
                    sql += "SELECT * FROM " + table + " WHERE [REM1] LIKE " + p +
                           " ESCAPE '!' OR [REM2] BETWEEN " + a + " AND " + b;
                    kept.insert(kept.end(), {a, b});
                    ++likes;
                    break;
            }
        }
        SCOPED_TRACE(sql);
        std::string out;
        ASSERT_NO_THROW(out = SqlRewriteForPostgres(sql));
        ASSERT_EQ(KeptLiterals(out), kept);
        // What PostgreSQL takes it takes as it is: a statement rewritten twice is unharmed.
        ASSERT_EQ(SqlRewriteForPostgres(out), out);
        // No bracket or date literal is left outside quoted text.
        for (const CSqlToken& t : SqlTokenize(out)) {
            ASSERT_NE(t.kind, SqlTokenKind::bracket);
            ASSERT_NE(t.kind, SqlTokenKind::hash);
        }
    }
    EXPECT_GT(likes, 500);
}

// ---------------------------------------------------------------------------------------------
// The statements of a log as the operator makes them

class PostgresSqlLogTest : public ::testing::Test {
protected:
    CTempDir dir;
    CWorkingDir cwd{dir.Path()};
    CScriptedUi ui;
    CFaultyEngine engine;  // passes every statement on and keeps its text
    CKorvaneDoc doc;
};

// A new log, a QSO saved, Enter in Call with the default conditions and the worked status: every
// statement the program sends becomes one without brackets or date literals, and those of the
// searches and the status are exactly what PostgreSQL must get.
TEST_F(PostgresSqlLogTest, TheStatementsOfANewLogAndItsSearches) {
    ASSERT_TRUE(cwd.Entered());
    ASSERT_TRUE(MakeNewLog(doc, ui, dir.Path(), "JA1ABC"));
    for (const char* code : {"1001A", "10011"}) {
        CQsoRecord qso;
        qso.CALL = "JA1XYZ";
        qso.DATE = COrvDateTime(2024, 5, 1, 10, 7, 0);
        qso.FREQ = "7.025";
        qso.MODE = "CW";
        qso.CODE = code;
        ASSERT_EQ(doc.StoreQso(qso), 0);
    }

    // Enter in Call with code 1001 typed: the conditions, then the status.
    CQsoRecord typed;
    typed.CALL = "JA1XYZ";
    typed.FREQ = "7.025";
    typed.MODE = "CW";
    typed.CODE = "1001";
    doc.Search(4).autoSearch = 1;  // JCCG, as the operator ticks it in its settings
    doc.RunSearches(typed);
    EXPECT_EQ(doc.Search(0).ResultCount(), 2);
    EXPECT_EQ(doc.Search(4).ResultCount(), 1);  // 1001A, not 10011
    ASSERT_NE(doc.GetDatabase(), nullptr);
    const CQsoStatusResult status = ComputeQsoStatus(*doc.GetDatabase(), "JA1ABC", typed);
    EXPECT_NE(status.status, QsoStatus::first);
    EXPECT_EQ(status.failure, "");

    std::vector<std::string> rewritten;
    bool created = false;
    for (const std::string& sql : engine.Statements()) {
        SCOPED_TRACE(sql);
        rewritten.push_back(SqlRewriteForPostgres(sql));
        created = created ||
                  rewritten.back().starts_with("create table \"JA1ABC\" ( \"NO\" int NOT NULL");
        for (const CSqlToken& t : SqlTokenize(rewritten.back())) {
            EXPECT_NE(t.kind, SqlTokenKind::bracket);
            EXPECT_NE(t.kind, SqlTokenKind::hash);
        }
    }
    EXPECT_TRUE(created);
    auto sent = [&](const std::string& sql) {
        return std::find(rewritten.begin(), rewritten.end(), sql) != rewritten.end();
    };
    EXPECT_TRUE(
        sent("SELECT * FROM \"JA1ABC\" WHERE \"CALL\"='JA1XYZ' COLLATE \"C\" ORDER BY "
             "\"DATE\" DESC"));
    EXPECT_TRUE(
        sent("SELECT * FROM \"JA1ABC\" WHERE (\"CODE\"='1001' COLLATE \"C\" or \"CODE\" ~ "
             "'(?s)^1001[A-Za-z]$') and \"MODE\"='CW' COLLATE \"C\" and  \"FREQ\" ~ "
             "'(?s)^7[.].*$'"));
    EXPECT_TRUE(
        sent("SELECT * FROM \"JA1ABC\" WHERE \"CODE\">='1001' COLLATE \"C\" and "
             "\"CODE\"<'1001{' COLLATE \"C\" and (\"CODE\"='1001' COLLATE \"C\" or "
             "\"CODE\" ~ '(?s)^1001[A-Za-z]$') and \"MODE\"='CW' COLLATE \"C\" and  "
             "\"FREQ\" ~ '(?s)^7[.].*$'"));
    if (HasFailure())
        for (const std::string& sql : rewritten) ADD_FAILURE() << "sent: " << sql;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The same rewrite for MariaDB and MySQL

namespace {

TEST(MariaDbSql, StatementsOfTheProgramBecomeMariaDbs) {
    const RewriteCase cases[] = {
        // Names in backquotes, their case kept; a "`" in a name doubled; text stays text.
        {"SELECT * FROM [JA1abc] WHERE [call]='x' AND CALL = \"y\"",
         "SELECT * FROM `JA1abc` WHERE `CALL`='x' COLLATE utf8mb4_bin AND `CALL` = \"y\""},
        {"SELECT [a`b] FROM [t]", "SELECT `a``b` FROM `t`"},
        // Tables compare by bytes and get the key that stays with a row; Access's number and
        // float are doubles.
        {"CREATE TABLE [t] ([NO] int, [CALL] varchar(255), [DATE] datetime, [F] float, [N] number)",
         "CREATE TABLE `t` (`NO` int, `CALL` varchar(255) CHARACTER SET utf8mb4 COLLATE "
         "utf8mb4_bin, `DATE` datetime, `F` double, `N` double, `korvane_row` BIGINT NOT NULL "
         "INVISIBLE AUTO_INCREMENT PRIMARY KEY) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin"},
        // Dates and LIKE with classes; the regular expression's backslash stays as it is.
        {"SELECT * FROM [t] WHERE [DATE] >= #2001/1/5#",
         "SELECT * FROM `t` WHERE `DATE` >= TIMESTAMP '2001-01-05 00:00:00'"},
        {"SELECT * FROM [t] WHERE [CODE] LIKE '1[0-3]_%' AND [CALL] NOT LIKE 'J^\\%'",
         "SELECT * FROM `t` WHERE `CODE` REGEXP '(?s-i)^1[0-3]..*$' AND `CALL` NOT REGEXP "
         "'(?s-i)^[jJ]\\^\\\\.*$'"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(SqlRewriteForMariaDb(c.in), c.out);
    }
    // A table that names the key itself gets no second one.
    EXPECT_EQ(SqlRewriteForMariaDb("CREATE TABLE [t] ([korvane_row] int)"),
              "CREATE TABLE `t` (`korvane_row` int)");
}

}  // namespace
