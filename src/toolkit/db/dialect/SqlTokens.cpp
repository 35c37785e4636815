#include "toolkit/db/dialect/SqlTokens.h"

#include "util/OrvText.h"

namespace {

bool IsWordChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c >= 0x80;
}

}  // namespace

std::vector<CSqlToken> SqlTokenize(std::string_view sql) {
    std::vector<CSqlToken> tokens;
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
        CSqlToken tok{SqlTokenKind::punct, i, i + 1};
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            std::size_t j = i;
            while (j < n && (sql[j] == ' ' || sql[j] == '\t' || sql[j] == '\r' || sql[j] == '\n'))
                ++j;
            tok = {SqlTokenKind::space, i, j};
        } else if (c == '\'') {
            tok = {SqlTokenKind::quoted, i, closeQuoted('\'')};
        } else if (c == '"') {
            tok = {SqlTokenKind::dquoted, i, closeQuoted('"')};
        } else if (c == '[') {
            tok = {SqlTokenKind::bracket, i, closeQuoted(']')};
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            std::size_t j = i;
            while (j < n && sql[j] != '\n') ++j;
            tok = {SqlTokenKind::comment, i, j};
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const std::size_t close = sql.find("*/", i + 2);
            tok = {SqlTokenKind::comment, i, close == std::string_view::npos ? n : close + 2};
        } else if (c == '#') {
            const std::size_t close = sql.find('#', i + 1);
            tok = {SqlTokenKind::hash, i, close == std::string_view::npos ? i + 1 : close + 1};
        } else if (c >= '0' && c <= '9') {
            std::size_t j = i;
            while (j < n && (IsWordChar(static_cast<unsigned char>(sql[j])) || sql[j] == '.')) ++j;
            tok = {SqlTokenKind::number, i, j};
        } else if (IsWordChar(c)) {
            std::size_t j = i;
            while (j < n && IsWordChar(static_cast<unsigned char>(sql[j]))) ++j;
            tok = {SqlTokenKind::word, i, j};
        }
        tokens.push_back(tok);
        i = tok.end;
    }
    return tokens;
}

std::string_view SqlTokenText(std::string_view sql, const CSqlToken& t) {
    return sql.substr(t.begin, t.end - t.begin);
}

bool SqlIsWord(std::string_view sql, const CSqlToken& t, std::string_view word) {
    return t.kind == SqlTokenKind::word && OrvEqualsNoCase(SqlTokenText(sql, t), word);
}

std::vector<std::size_t> SqlCodeTokens(const std::vector<CSqlToken>& tokens) {
    std::vector<std::size_t> code;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind != SqlTokenKind::space && tokens[i].kind != SqlTokenKind::comment)
            code.push_back(i);
    return code;
}

std::string SqlLiteralText(std::string_view token) {
    std::string out;
    for (std::size_t i = 1; i + 1 < token.size(); ++i) {
        out += token[i];
        if (token[i] == '\'' && i + 2 < token.size() && token[i + 1] == '\'') ++i;
    }
    return out;
}
