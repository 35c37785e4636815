/*
 * Exercises the toolkit's handling of Access-style SQL as plain string functions, with no database
 * opened. Matching comes first: SqlLikeMatch and CLikePattern decide whether a text fits a LIKE
 * pattern, and SqlLikeLiteral turns a text into a pattern for itself. The rewriting tests feed a
 * statement in and compare the whole result, so spacing and keyword case in the expected strings
 * count. The rest covers quoting names and texts, splitting a simple SELECT into its clauses, and
 * finding a keyword outside quotes and parentheses. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "toolkit/db/dialect/AccessSql.h"

namespace {

// One row of the matching table. The pattern has to cover the whole text, so "100110[A-Z]" takes
// "100110A" but not "100110AB".
struct LikeCase {
    const char* pattern;
    const char* text;
    bool matches;
};

// The band patterns, the code search of the default JCCG condition and Access's own forms.
const LikeCase kLikeCases[] = {
    {"3.[78]%", "3.798", true},
    {"3.[78]%", "3.5", false},
    {"3.[78]%", "3.8", true},
    {"5[0-3].%", "50.2", true},
    {"5[0-3].%", "53.99", true},
    {"5[0-3].%", "54.0", false},
    {"5[0-3].%", "5.0", false},
    {"14[45].%", "145.00", true},
    {"14[45].%", "144", false},  // a band pattern selects by leading text, not by value
    {"14[45].%", "14.2", false},
    {"7.%", "7", false},
    {"7.%", "7.025", true},
    {"43%", "430", true},
    {"10[012]%", "10100", true},
    {"100110[A-Z]", "100110A", true},
    {"100110[A-Z]", "100110a", true},  // ASCII letters without regard to case, as Access
    {"100110[A-Z]", "1001101", false},
    {"100110[A-Z]", "100110AB", false},
    {"%[!0-9]", "12a", true},
    {"%[!0-9]", "123", false},
    {"%[^0-9]", "12a", true},
    {"ja1%", "JA1ABC", true},
    {"JA_ABC", "JA1ABC", true},
    {"JA_ABC", "JAABC", false},
    {"%abc%", "xxabcxx", true},
    {"%abc%", "xxabxx", false},
    {"a%b%c", "aXbYc", true},
    {"a%b%c", "aXcYb", false},
    {"%", "", true},
    {"", "", true},
    {"", "x", false},
    {"東京%", "東京都", true},
    {"_京都", "東京都", true},  // "_" is one character, not one byte
    {"[東西]京%", "西京区", true},
    {"a[b", "a[b", true},  // an unclosed bracket is an ordinary character
    {"%%%x", "abcx", true},
};

TEST(AccessLike, MatchesLikeAccess) {
    for (const LikeCase& c : kLikeCases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        // Pattern first, then text. Both are strings, so swapped arguments would still compile.
        EXPECT_EQ(SqlLikeMatch(c.pattern, c.text), c.matches);
    }
}

// Without escaping, "[x]" would be a class that matches "x" and not "[x]", so the first check in
// the loop would fail. The added "Z" catches a "%" left as a wildcard.
TEST(AccessLike, ALiteralPatternMatchesOnlyItsText) {
    for (const char* text : {"50%", "A_B", "[x]", "1001"}) {
        SCOPED_TRACE(text);
        const CLikePattern pattern(SqlLikeLiteral(text));
        EXPECT_TRUE(pattern.Matches(text));
        EXPECT_FALSE(pattern.Matches(std::string(text) + "Z"));
    }
    EXPECT_FALSE(CLikePattern(SqlLikeLiteral("50%")).Matches("500"));
    // The loop can't show that "_" was escaped, because "A_BZ" is too long for "A_B" either way.
    // "AXB" has the right length and tells the two apart.
    EXPECT_FALSE(CLikePattern(SqlLikeLiteral("A_B")).Matches("AXB"));
}

TEST(AccessLike, EscapeMakesWildcardLiteral) {
    EXPECT_TRUE(CLikePattern("100!%", U'!').Matches("100%"));
    EXPECT_FALSE(CLikePattern("100!%", U'!').Matches("1000"));
}

// A missing time becomes 00:00:00 and missing seconds become 00, while month and day are padded to
// two digits. With four-digit years, that fixed width makes text order the same as time order,
// which the comparisons and BETWEEN depend on.
TEST(AccessSqlRewrite, DateLiteralsBecomeStoredText) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"SELECT * FROM [t] WHERE [DATE] >= #2001/1/5#",
         "SELECT * FROM [t] WHERE [DATE] >= '2001-01-05 00:00:00'"},
        {"[DATE] < #2001-12-31 23:59#", "[DATE] < '2001-12-31 23:59:00'"},
        {"[DATE] < #12/31/2001 10:00:30#", "[DATE] < '2001-12-31 10:00:30'"},
        {"[DATE] BETWEEN #2001/1/1# AND #2001/2/1#",
         "[DATE] BETWEEN '2001-01-01 00:00:00' AND '2001-02-01 00:00:00'"},
        // Inside quoted text and names nothing changes.
        {"[REM1] = '#2001/1/5#'", "[REM1] = '#2001/1/5#'"},
        {"SELECT [#2001/1/5#] FROM t", "SELECT [#2001/1/5#] FROM t"},
        // Not a date: left for the engine to refuse.
        {"x = #abc#", "x = #abc#"},
        {"x = #2001/2/30#", "x = #2001/2/30#"},
        // A doubled "]" inside a name.
        {"SELECT * FROM [A]]B]", "SELECT * FROM \"A]B\""},
        {"no forms at all", "no forms at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(SqlRewriteAccessForms(c.in), c.out);
    }
}

// The prefix stops at the first wildcard or letter, so '7K%' gives only '7'. The upper bound is
// the prefix with its last character raised by one: '100110' gives '100111', and '7.' gives '7/'
// because "/" follows "." in ASCII. The LIKE stays because the range is wider than the pattern:
// '1001105' lies inside it but doesn't match '100110[A-Z]'. The added parentheses keep a preceding
// NOT, or a neighbouring OR, applied to the whole condition.
TEST(AccessSqlLikeRanges, FixedPrefixesWithoutLettersGetARange) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"[CODE] like '100110[A-Z]'",
         "([CODE] like '100110[A-Z]' AND [CODE] >= '100110' AND [CODE] < '100111')"},
        {"WHERE ([CODE]='1001' or [CODE] LIKE '1001[A-Z]') and [FREQ] like '7.%'",
         "WHERE ([CODE]='1001' or ([CODE] LIKE '1001[A-Z]' AND [CODE] >= '1001' AND [CODE] < "
         "'1002')) and ([FREQ] like '7.%' AND [FREQ] >= '7.' AND [FREQ] < '7/')"},
        {"NOT [FREQ] like '14%'", "NOT ([FREQ] like '14%' AND [FREQ] >= '14' AND [FREQ] < '15')"},
        {"[CALL] like '7K%'", "([CALL] like '7K%' AND [CALL] >= '7' AND [CALL] < '8')"},
        {"[NAME] like '1''%'", "([NAME] like '1''%' AND [NAME] >= '1''' AND [NAME] < '1(')"},
        // Letters match either case, wildcards first, NOT LIKE, ESCAPE, quoted text: left alone.
        {"[CALL] like 'JA1%'", "[CALL] like 'JA1%'"},
        {"[FREQ] like '%7'", "[FREQ] like '%7'"},
        {"[FREQ] not like '7.%'", "[FREQ] not like '7.%'"},
        {"[FREQ] like '7!%' escape '!'", "[FREQ] like '7!%' escape '!'"},
        {"[REM1] = 'a like ''7%'''", "[REM1] = 'a like ''7%'''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(SqlAddLikeRanges(c.in), c.out);
    }
}

// A closing delimiter inside a name or text is doubled, and unquoting undoes this. SqlUnquoteName
// accepts brackets, double quotes or a bare name, which comes back unchanged.
TEST(AccessSqlQuote, NamesAndTexts) {
    EXPECT_EQ(SqlQuoteName("7K1ABC"), "[7K1ABC]");
    EXPECT_EQ(SqlQuoteName("A]B"), "[A]]B]");
    EXPECT_EQ(SqlDoubleQuoteName("A\"B"), "\"A\"\"B\"");
    EXPECT_EQ(SqlUnquoteName(SqlDoubleQuoteName("A\"B")), "A\"B");
    EXPECT_EQ(SqlQuoteText("O'Hara"), "'O''Hara'");
    EXPECT_EQ(SqlUnquoteName("[A]]B]"), "A]B");
    EXPECT_EQ(SqlUnquoteName("[No]"), "No");
    EXPECT_EQ(SqlUnquoteName("CALL"), "CALL");
}

TEST(AccessSqlPlainSelect, RecognisesOneTableSelects) {
    auto s =
        SqlParsePlainSelect("SELECT * FROM [JA1ABC] WHERE [CALL]='JA1XYZ' ORDER BY [DATE] DESC");
    // ASSERT rather than EXPECT, since the lines below dereference the optional.
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->selectList, "*");
    EXPECT_EQ(s->table, "[JA1ABC]");
    EXPECT_EQ(s->where, "[CALL]='JA1XYZ'");
    EXPECT_EQ(s->orderBy, "[DATE] DESC");

    // The words ORDER BY inside the literal must not end the WHERE clause. With no real ORDER BY,
    // that field is empty and the parse still succeeds.
    s = SqlParsePlainSelect("select [CALL], [DATE] from t where ([CODE]='1 ORDER BY 2')");
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->selectList, "[CALL], [DATE]");
    EXPECT_EQ(s->where, "([CODE]='1 ORDER BY 2')");
    EXPECT_EQ(s->orderBy, "");
}

// DISTINCT, aggregates and UNION give rows that need not stand for one row of one table, and a
// join draws on several. An alias, LIMIT, a subquery, a second ORDER BY and an empty WHERE are
// refused too, with an empty optional instead of a partial result.
TEST(AccessSqlPlainSelect, RefusesWhatKeysCannotServe) {
    for (const char* sql : {
             "SELECT DISTINCT [CALL] FROM t",
             "SELECT count(*) FROM t",
             "SELECT [CALL], max([DATE]) FROM t GROUP BY [CALL]",
             "SELECT * FROM a, b",
             "SELECT * FROM a JOIN b ON a.x = b.x",
             "SELECT * FROM a x",
             "SELECT * FROM t UNION SELECT * FROM u",
             "SELECT * FROM t LIMIT 5",
             "SELECT * FROM (SELECT * FROM t)",
             "SELECT * FROM t ORDER BY [DATE] ORDER BY [NO]",
             "SELECT * FROM t WHERE",
             "DELETE FROM t",
         }) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(SqlParsePlainSelect(sql).has_value());
    }
}

TEST(AccessSqlKeyword, FoundOnlyAtTopLevel) {
    // The position is a zero-based offset: "SELECT * FROM t " is 16 characters long.
    EXPECT_EQ(SqlFindKeyword("SELECT * FROM t ORDER BY x", "ORDER"), 16u);
    EXPECT_EQ(SqlFindKeyword("SELECT * FROM t WHERE a='ORDER'", "ORDER"), std::string::npos);
    // Both occurrences are hidden, one inside parentheses and one as a bracketed name.
    EXPECT_EQ(SqlFindKeyword("SELECT (SELECT 1 ORDER BY 1) FROM [ORDER]", "ORDER"),
              std::string::npos);
}

}  // namespace
