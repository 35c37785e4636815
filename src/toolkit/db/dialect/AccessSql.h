#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The SQL the program and its operators write is Access-flavoured: names in square brackets,
// LIKE with character classes, #...# date literals. These helpers let any engine accept it.

// "[name]", with a "]" inside the name doubled.
std::string SqlQuoteName(std::string_view name);
// "\"name\"", with a "\"" inside the name doubled: the standard form, for an engine that knows
// no brackets.
std::string SqlDoubleQuoteName(std::string_view name);
// "'text'", with a "'" inside the text doubled.
std::string SqlQuoteText(std::string_view text);
// A name as written in SQL without its brackets or quotes ("[NO]" -> "NO").
std::string SqlUnquoteName(std::string_view name);
// A LIKE pattern that matches only the text itself: Access LIKE has no ESCAPE, but a class of
// one character matches that character ("50%" -> "50[%]").
std::string SqlLikeLiteral(std::string_view text);

// A compiled LIKE pattern: "%" any run of characters, "_" one character, "[...]" one character
// of a list or range, "[!...]" or "[^...]" one character not in it. ASCII letters match without
// regard to case, as Access does. Texts and patterns are UTF-8.
class CLikePattern {
public:
    explicit CLikePattern(std::string_view pattern, char32_t escape = 0);
    ~CLikePattern();
    CLikePattern(CLikePattern&&) noexcept;
    CLikePattern& operator=(CLikePattern&&) noexcept;

    bool Matches(std::string_view text) const;
    const std::string& Text() const { return m_text; }

    // The pattern as compiled, one element per character it matches (runs of "%" are one), for
    // a rewrite into another engine's form that must match exactly the same texts.
    struct Element {
        enum Kind { literal, anyOne, anyRun, charClass } kind = literal;
        char32_t ch = 0;  // a literal, its ASCII letters in lower case
        bool negate = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;  // of a class, as written

        bool MatchesChar(char32_t c) const;
    };
    const std::vector<Element>& Elements() const { return m_elements; }

private:
    std::string m_text;
    std::vector<Element> m_elements;
};

bool SqlLikeMatch(std::string_view pattern, std::string_view text);

// Rewrites the Access forms an engine does not know, outside quoted text and comments:
// #Y/M/D [H:M[:S]]# (also #M/D/Y#, "-" as separator) becomes 'YYYY-MM-DD HH:MM:SS', the form in
// which date-time values are stored; a bracketed name holding a doubled "]" becomes a
// double-quoted name. Everything else is left exactly as it was.
std::string SqlRewriteAccessForms(std::string_view sql);

// The inside of a #...# literal as the stored text of its date and time, "YYYY-MM-DD HH:MM:SS",
// or nothing when it is not a date the forms above accept.
std::optional<std::string> SqlDateLiteralText(std::string_view inside);

// For an engine whose LIKE cannot use an index: "X like 'p...'" whose pattern starts with a
// fixed part p that holds no letters becomes "(X like 'p...' AND X >= 'p' AND X < 'q')", with q
// the fixed part's last byte raised by one. Every match lies in that range, so the result is
// the same, and the range lets an index on X narrow the rows first (code searches, bands).
std::string SqlAddLikeRanges(std::string_view sql);

// For an engine whose LIKE knows no character classes but which has GLOB (SQLite through its
// ODBC driver): "X like 'p'" whose pattern holds a class becomes "X GLOB 'g'", g matching
// exactly the texts the Access pattern matches, ASCII letters in either case. Other LIKEs
// stay as they are.
std::string SqlRewriteLikeClassesAsGlob(std::string_view sql);

// The parts of a plain select from one table: "SELECT list FROM table [WHERE c] [ORDER BY o]"
// with no DISTINCT, aggregate, join, grouping, union or limit. Such a statement can be read
// through the keys of its rows.
struct CPlainSelect {
    std::string selectList;
    std::string table;  // as written, brackets included
    std::string where;  // empty when there is none
    std::string orderBy;
};
std::optional<CPlainSelect> SqlParsePlainSelect(std::string_view sql);

// The position of the first top-level keyword (case-insensitive, whole word, outside quotes,
// brackets and parentheses) in sql, or npos.
std::size_t SqlFindKeyword(std::string_view sql, std::string_view keyword);
