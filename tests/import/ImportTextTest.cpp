#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/ImportText.h"
#include "util/OrvText.h"

namespace {

using namespace std::string_literals;

struct FieldCase {
    std::string cp932;
    std::size_t maxBytes;
    std::string utf8;
};

TEST(ImportText, AFieldIsTrimmedCutAndConverted) {
    const std::vector<FieldCase> cases{
        {" \t\v\fJA1ABC\r\n ", 255, "JA1ABC"},
        {"a b", 255, "a b"},
        {"", 255, ""},
        {" \t ", 255, ""},
        {OrvUtf8ToCp932("東京都"), 5, "東京"},  // the third character would be split
        {OrvUtf8ToCp932("ｱｲｳｴ"), 3, "ｱｲｳ"},     // half-width katakana count one byte
        {"\0 JA\0"
         "1 \0"s,
         255, "JA1"},             // NULs dropped, then trimmed again
        {"\x83", 255, "\uFFFD"},  // a lead byte without its trail
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(ImportFieldText(c.cp932, c.maxBytes), c.utf8) << c.utf8;
    EXPECT_EQ(ImportTrim(" \tx y\n"), "x y");
}

}  // namespace
