#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The one scanner of the program's SQL, shared by every rewrite so that they all agree on what
// is quoted text, a bracketed name or a comment.

enum class SqlTokenKind { word, bracket, quoted, dquoted, number, punct, comment, space, hash };

// A token is the bytes [begin, end) of the statement. An unclosed quote, bracket or comment runs
// to the end of the statement; a "#" without a closing "#" is a hash token of one byte.
struct CSqlToken {
    SqlTokenKind kind;
    std::size_t begin;
    std::size_t end;
};

// Splits SQL into tokens; quoted text, bracketed names and comments are single tokens, so that
// nothing inside them is ever taken for syntax. Every byte belongs to exactly one token.
std::vector<CSqlToken> SqlTokenize(std::string_view sql);

std::string_view SqlTokenText(std::string_view sql, const CSqlToken& t);
// The text of a quoted literal token ('...'), its doubled quotes undone.
std::string SqlLiteralText(std::string_view token);

// Whether the token is the word, in any case.
bool SqlIsWord(std::string_view sql, const CSqlToken& t, std::string_view word);

// The indexes of the tokens that are neither blanks nor comments.
std::vector<std::size_t> SqlCodeTokens(const std::vector<CSqlToken>& tokens);
