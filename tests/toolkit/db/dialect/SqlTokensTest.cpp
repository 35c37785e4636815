#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "toolkit/db/dialect/SqlTokens.h"

namespace {

using Kind = SqlTokenKind;

std::vector<std::pair<Kind, std::string>> Tokens(std::string_view sql) {
    std::vector<std::pair<Kind, std::string>> out;
    for (const CSqlToken& t : SqlTokenize(sql)) out.emplace_back(t.kind, SqlTokenText(sql, t));
    return out;
}

TEST(SqlTokens, QuotesNamesCommentsAndDatesAreSingleTokens) {
    using V = std::vector<std::pair<Kind, std::string>>;
    EXPECT_EQ(Tokens("SELECT [A]]B] FROM t WHERE x='it''s [x]' -- [y]\n"),
              (V{{Kind::word, "SELECT"},
                 {Kind::space, " "},
                 {Kind::bracket, "[A]]B]"},
                 {Kind::space, " "},
                 {Kind::word, "FROM"},
                 {Kind::space, " "},
                 {Kind::word, "t"},
                 {Kind::space, " "},
                 {Kind::word, "WHERE"},
                 {Kind::space, " "},
                 {Kind::word, "x"},
                 {Kind::punct, "="},
                 {Kind::quoted, "'it''s [x]'"},
                 {Kind::space, " "},
                 {Kind::comment, "-- [y]"},
                 {Kind::space, "\n"}}));
    EXPECT_EQ(Tokens("\"a\"\"b\"/* 'c */#2001/1/5#>=7.5"), (V{{Kind::dquoted, "\"a\"\"b\""},
                                                              {Kind::comment, "/* 'c */"},
                                                              {Kind::hash, "#2001/1/5#"},
                                                              {Kind::punct, ">"},
                                                              {Kind::punct, "="},
                                                              {Kind::number, "7.5"}}));
}

TEST(SqlTokens, UnclosedFormsRunToTheEnd) {
    using V = std::vector<std::pair<Kind, std::string>>;
    EXPECT_EQ(Tokens("x 'abc"), (V{{Kind::word, "x"}, {Kind::space, " "}, {Kind::quoted, "'abc"}}));
    EXPECT_EQ(Tokens("[a /* b"), (V{{Kind::bracket, "[a /* b"}}));
    EXPECT_EQ(Tokens("/* a"), (V{{Kind::comment, "/* a"}}));
    // A "#" without its pair is one character, not the rest of the statement.
    EXPECT_EQ(Tokens("# 1"), (V{{Kind::hash, "#"}, {Kind::space, " "}, {Kind::number, "1"}}));
}

TEST(SqlTokens, EveryByteBelongsToOneTokenAndCodeSkipsBlanksAndComments) {
    const std::string sql = "SELECT /*c*/ [x] -- d\n FROM 'q";
    const std::vector<CSqlToken> tokens = SqlTokenize(sql);
    std::size_t at = 0;
    for (const CSqlToken& t : tokens) {
        EXPECT_EQ(t.begin, at);
        EXPECT_GT(t.end, t.begin);
        at = t.end;
    }
    EXPECT_EQ(at, sql.size());
    std::vector<std::string> code;
    for (const std::size_t i : SqlCodeTokens(tokens))
        code.emplace_back(SqlTokenText(sql, tokens[i]));
    EXPECT_EQ(code, (std::vector<std::string>{"SELECT", "[x]", "FROM", "'q"}));
    EXPECT_TRUE(SqlIsWord(sql, tokens[0], "select"));
    EXPECT_FALSE(SqlIsWord(sql, tokens[0], "selec"));
}

}  // namespace
