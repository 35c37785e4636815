/*
 * Pins down conversion between UTF-8 and CP932 at byte level, along with cutting to a byte limit,
 * UTF-8 validation, ASCII case folding and the reading of a leading integer. The table-driven
 * checks share one pattern: a case struct, an empty fixture, one TEST_P body and a list of values,
 * with the case's name serving both as test name and in failure output. Encoding cases also tie
 * OrvCp932Length to the size of the encoded text. Separate tests walk the whole code space and
 * start conversions from several threads at once.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "util/OrvText.h"

namespace {

// CP932 bytes written out, so that a test states what is on disk.
std::string Bytes(std::initializer_list<unsigned> bytes) {
    std::string out;
    // The cast keeps the bit pattern of values above 0x7F even where char is signed. Values must
    // fit one byte, as higher bits would be dropped.
    for (unsigned b : bytes) out += static_cast<char>(b);
    return out;
}

// Works for any case struct with a name member. gtest allows only letters, digits and underscores
// in these names and needs them to be unique within a table.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

struct RoundTripCase {
    const char* name;
    std::string utf8;
    std::string cp932;
};

// gtest finds this through argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it, failure output would show the raw bytes of the case.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class Cp932RoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Both directions are compared exactly, so only characters that come back unchanged belong in this
// table. One-way mappings, such as the yen sign to 0x5C, are listed under Utf8ToCp932.
TEST_P(Cp932RoundTrip, EncodesToTheBytesAndDecodesBack) {
    const RoundTripCase& c = GetParam();
    EXPECT_EQ(OrvUtf8ToCp932(c.utf8), c.cp932);
    EXPECT_EQ(OrvCp932ToUtf8(c.cp932), c.utf8);
    // The length counts CP932 bytes: "東京都" gives 6, although it takes 9 bytes in UTF-8.
    EXPECT_EQ(OrvCp932Length(c.utf8), c.cp932.size());
}

// Half-width katakana take one byte each in CP932 but three in UTF-8. The user-defined case spells
// U+E000, the first private-use character, as EE 80 80 and expects it at F0 40.
INSTANTIATE_TEST_SUITE_P(
    Text, Cp932RoundTrip,
    testing::Values(
        RoundTripCase{"Empty", "", ""},
        RoundTripCase{"Ascii", "JA1ZZZ [CALL]='%Call%' \\~", "JA1ZZZ [CALL]='%Call%' \\~"},
        RoundTripCase{"HalfWidthKatakana", "ﾌｧｲﾙ(&F)", Bytes({0xCC, 0xA7, 0xB2, 0xD9}) + "(&F)"},
        RoundTripCase{"Kanji", "東京都", Bytes({0x93, 0x8C, 0x8B, 0x9E, 0x93, 0x73})},
        RoundTripCase{
            "FullWidthWithBlank", "ＭＳ ゴシック",
            Bytes({0x82, 0x6C, 0x82, 0x72, 0x20, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E})},
        // Trail bytes that are ASCII letters and "\" must not be taken for text of their own.
        RoundTripCase{"TrailBytesInAsciiRange", "ソ表ア",
                      Bytes({0x83, 0x5C, 0x95, 0x5C, 0x83, 0x41})},
        RoundTripCase{"FullWidthTildeAsWindowsDecodesIt", "～", Bytes({0x81, 0x60})},
        RoundTripCase{"FullWidthMinusAsWindowsDecodesIt", "－", Bytes({0x81, 0x7C})},
        RoundTripCase{"NecRow13", "①㈱", Bytes({0x87, 0x40, 0x87, 0x8A})},
        RoundTripCase{"IbmExtensionKanji", "髙", Bytes({0xFB, 0xFC})},
        RoundTripCase{"UserDefinedArea", "\xEE\x80\x80", Bytes({0xF0, 0x40})}),
    CaseName<RoundTripCase>);

struct EncodeCase {
    const char* name;
    std::string utf8;
    std::string cp932;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class Utf8ToCp932 : public testing::TestWithParam<EncodeCase> {};

// Tests one direction only, because some of these inputs share a code with another character or
// turn into question marks and could not be decoded back.
TEST_P(Utf8ToCp932, Encodes) {
    const EncodeCase& c = GetParam();
    EXPECT_EQ(OrvUtf8ToCp932(c.utf8), c.cp932);
    // The count must hold for replaced input too, where each question mark is one byte.
    EXPECT_EQ(OrvCp932Length(c.utf8), c.cp932.size());
}

INSTANTIATE_TEST_SUITE_P(Text, Utf8ToCp932,
                         testing::Values(
                             // What Linux input methods type for these has no CP932 code of its
                             // own; Windows writes the look-alike.
                             EncodeCase{"WaveDashBecomesFullWidthTilde", "〜", Bytes({0x81, 0x60})},
                             EncodeCase{"MinusSignBecomesFullWidthMinus", "−", Bytes({0x81, 0x7C})},
                             EncodeCase{"YenSignBecomesBackslashByte", "¥", "\\"},
                             // Characters with two codes get the one Windows writes.
                             EncodeCase{"RomanNumeralTakesNecCode", "Ⅰ", Bytes({0x87, 0x54})},
                             EncodeCase{"SmallRomanNumeralTakesIbmCode", "ⅰ", Bytes({0xFA, 0x40})},
                             EncodeCase{"NotSignTakesJisCode", "￢", Bytes({0x81, 0xCA})},
                             EncodeCase{"BecauseTakesJisCode", "∵", Bytes({0x81, 0xE6})},
                             EncodeCase{"NecSelectedKanjiTakesIbmCode", "纊", Bytes({0xFA, 0x5C})},
                             EncodeCase{"EmojiBecomesQuestionMark", "a😀b", "a?b"},
                             EncodeCase{"HangulBecomesQuestionMark", "한", "?"},
                             EncodeCase{"LoneContinuationByte", "a\x80z", "a?z"},
                             EncodeCase{"TruncatedSequenceByteByByte", "a\xE6\x9Dz", "a??z"},
                             EncodeCase{"OverlongSlash", "\xC0\xAF", "??"},
                             EncodeCase{"EncodedSurrogate", "\xED\xA0\x80", "???"},
                             EncodeCase{"AboveUnicode", "\xF4\x90\x80\x80", "????"},
                             EncodeCase{"SequenceCutAtEnd", "東\xE4\xBA",
                                        Bytes({0x93, 0x8C}) + "??"}),
                         CaseName<EncodeCase>);

struct DecodeCase {
    const char* name;
    std::string cp932;
    std::string utf8;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Cp932ToUtf8 : public testing::TestWithParam<DecodeCase> {};

TEST_P(Cp932ToUtf8, Decodes) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(OrvCp932ToUtf8(c.cp932), c.utf8);
}

// A lead byte followed by a byte that cannot be a trail byte consumes only itself, so 93 20 78
// becomes U+FFFD, a blank and "x", and no separator is swallowed. A well-formed pair without a
// character, 85 40, is consumed whole and gives a single U+FFFD. The NUL case passes its length of
// 3 because construction from the bare literal would stop at the zero.
INSTANTIATE_TEST_SUITE_P(
    Text, Cp932ToUtf8,
    testing::Values(
        DecodeCase{"UndefinedSingleBytes",
                   Bytes({'a', 0x80, 'b', 0xA0, 'c', 0xFD, 0xFE, 0xFF, 'd'}),
                   "a\uFFFDb\uFFFDc\uFFFD\uFFFD\uFFFDd"},
        DecodeCase{"LeadByteAtEnd", Bytes({'a', 0x93}), "a\uFFFD"},
        DecodeCase{"LeadByteBeforeBlankKeepsBlank", Bytes({0x93, ' ', 'x'}), "\uFFFD x"},
        DecodeCase{"LeadByteBeforeControlKeepsIt", Bytes({0x82, '\t', 0x82, 0xA0}), "\uFFFD\tあ"},
        DecodeCase{"LeadByteBeforeUndefinedByte", Bytes({0x82, 0xFD, 'a'}), "\uFFFD\uFFFDa"},
        DecodeCase{"LeadByteBefore7F", Bytes({0x81, 0x7F}), "\uFFFD\x7F"},
        DecodeCase{"UndefinedPairIsOneCharacter", Bytes({'<', 0x85, 0x40, '>'}), "<\uFFFD>"},
        DecodeCase{"NulByteKept", std::string("a\0b", 3), std::string("a\0b", 3)}),
    CaseName<DecodeCase>);

// Does not ask for the original bytes back: where two codes share a character, encoding picks one
// of them, and only the character has to survive.
TEST(Cp932Table, EveryDecodedCharacterEncodesToACodeThatDecodesToIt) {
    std::vector<std::string> codes;
    // This includes lead bytes on their own; they decode to U+FFFD and drop out in the loop below.
    for (unsigned b = 0; b < 0x100; ++b) codes.push_back(Bytes({b}));
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        // The range also spans the half-width katakana at 0xA1 to 0xDF, which are single bytes and
        // not lead bytes.
        if (!OrvIsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            // 0x7F lies inside the range of trail bytes but is not one of them.
            if (trail != 0x7F) codes.push_back(Bytes({lead, trail}));
        }
    }
    std::size_t defined = 0;
    for (const std::string& code : codes) {
        const std::string utf8 = OrvCp932ToUtf8(code);
        if (utf8 == "\uFFFD") continue;
        ++defined;
        SCOPED_TRACE(testing::PrintToString(code));
        const std::string back = OrvUtf8ToCp932(utf8);
        EXPECT_EQ(OrvCp932ToUtf8(back), utf8);
        EXPECT_EQ(OrvCp932Length(utf8), back.size());
    }
    // ASCII, 63 katakana and the double-byte set (JIS X 0208, NEC, IBM, user-defined): a
    // table that failed to build would hold ASCII alone.
    EXPECT_GE(defined, 9700u);
}

TEST(Cp932Table, BuildsOnceWhenManyThreadsStartTogether) {
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and the vector is not resized after this point, so
    // the captured references stay valid and no lock is needed.
    for (std::string& result : results) {
        threads.emplace_back([&result] { result = OrvCp932ToUtf8(OrvUtf8ToCp932("東京都ﾌｧｲﾙ")); });
    }
    // Joining makes the results visible to this thread before they are read. Destroying a
    // std::thread that is still joinable would end the program.
    for (std::thread& t : threads) t.join();
    for (const std::string& result : results) EXPECT_EQ(result, "東京都ﾌｧｲﾙ");
}

struct CutCase {
    const char* name;
    std::string utf8;
    // One limit serves both cuts, counted in CP932 bytes for the first and in UTF-8 bytes for the
    // second.
    std::size_t maxBytes;
    // The result is still UTF-8 text; only the counting is done in CP932 bytes.
    std::string cp932Cut;  // OrvCutCp932
    std::string utf8Cut;   // OrvCutUtf8
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutText : public testing::TestWithParam<CutCase> {};

// "aあb" is 1 + 2 + 1 bytes in CP932 and 1 + 3 + 1 in UTF-8. A limit of 3 therefore keeps "aあ" in
// the first cut and only "a" in the second.
TEST_P(CutText, NeverSplitsACharacter) {
    const CutCase& c = GetParam();
    EXPECT_EQ(OrvCutCp932(c.utf8, c.maxBytes), c.cp932Cut);
    EXPECT_EQ(OrvCutUtf8(c.utf8, c.maxBytes), c.utf8Cut);
}

// A character without a CP932 code counts as the one question mark it would become, but the text
// keeps the character itself, so the emoji fits a limit of 1. Malformed bytes count one each in
// both cuts and are kept as they are.
INSTANTIATE_TEST_SUITE_P(
    Text, CutText,
    testing::Values(CutCase{"BeforeDoubleByte", "aあb", 2, "a", "a"},
                    CutCase{"AfterDoubleByte", "aあb", 3, "aあ", "a"},
                    CutCase{"Whole", "aあb", 4, "aあb", "aあ"},
                    CutCase{"MoreThanWhole", "aあb", 100, "aあb", "aあb"},
                    CutCase{"Zero", "aあb", 0, "", ""},
                    CutCase{"HalfWidthKatakanaCountsOne", "ﾌｧｲﾙ", 3, "ﾌｧｲ", "ﾌ"},
                    CutCase{"UnrepresentableCountsOne", "😀x", 1, "😀", ""},
                    CutCase{"MalformedByteCountsOne", "\xFF\xFFz", 2, "\xFF\xFF", "\xFF\xFF"}),
    CaseName<CutCase>);

struct Utf8Case {
    const char* name;
    std::string text;
    bool wellFormed;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class IsUtf8 : public testing::TestWithParam<Utf8Case> {};

// CP932 text can fail this check from its first byte: 82 A0 is "あ" in CP932, but 82 is a
// continuation byte in UTF-8 and cannot start a character.
TEST_P(IsUtf8, TellsWellFormedText) {
    EXPECT_EQ(OrvIsUtf8(GetParam().text), GetParam().wellFormed);
}

// The valid edges are F4 8F BF BF, which is U+10FFFF, and ED 9F BF, which is U+D7FF, the last
// before the surrogates. The overlong cases hold values that fit a shorter form: C1 BF would be
// U+007F, which takes one byte.
INSTANTIATE_TEST_SUITE_P(
    Text, IsUtf8,
    testing::Values(
        Utf8Case{"Empty", "", true}, Utf8Case{"AsciiWithNul", std::string("a\0b", 3), true},
        Utf8Case{"OneToFourBytes", "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", true},
        Utf8Case{"LargestAndBeforeSurrogates", "\xF4\x8F\xBF\xBF\xED\x9F\xBF", true},
        Utf8Case{"Cp932", "\x82\xA0", false}, Utf8Case{"OverlongTwoBytes", "\xC1\xBF", false},
        Utf8Case{"OverlongThreeBytes", "\xE0\x9F\xBF", false},
        Utf8Case{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", false},
        Utf8Case{"Surrogate", "\xED\xA0\x80", false},
        Utf8Case{"AboveLargest", "\xF4\x90\x80\x80", false},
        Utf8Case{"CutShort", "a\xE3\x81", false}, Utf8Case{"ContinuationAlone", "\x80", false}),
    CaseName<Utf8Case>);

struct CutPositionCase {
    const char* name;
    std::string cp932;
    std::size_t maxBytes;
    // A byte offset that exceeds neither maxBytes nor the size of the text.
    std::size_t position;
};

void PrintTo(const CutPositionCase& c, std::ostream* os) { *os << c.name; }

class Cp932CutPosition : public testing::TestWithParam<CutPositionCase> {};

TEST_P(Cp932CutPosition, StopsBeforeASplitCharacter) {
    const CutPositionCase& c = GetParam();
    EXPECT_EQ(OrvCp932CutPosition(c.cp932, c.maxBytes), c.position);
}

// A byte's role depends on what precedes it, so the position follows from reading characters from
// the start. In 83 5C 83 5C a limit of 3 falls inside the second pair and gives 2. A lead byte
// before a blank forms no pair, so cutting right behind it is allowed.
INSTANTIATE_TEST_SUITE_P(
    Text, Cp932CutPosition,
    testing::Values(CutPositionCase{"InsideDoubleByte", Bytes({'a', 0x82, 0xA0, 'b'}), 2, 1},
                    CutPositionCase{"AfterDoubleByte", Bytes({'a', 0x82, 0xA0, 'b'}), 3, 3},
                    // 0x5C is a trail byte here, not a character of its own.
                    CutPositionCase{"TrailByteLooksLikeAscii", Bytes({0x83, 0x5C, 0x83, 0x5C}), 3,
                                    2},
                    CutPositionCase{"LeadByteWithoutTrailIsOneByte", Bytes({0x82, ' ', 'x'}), 1, 1},
                    CutPositionCase{"LeadByteAtEnd", Bytes({'a', 0x82}), 5, 2},
                    CutPositionCase{"KatakanaIsOneByte", Bytes({0xCC, 0xA7}), 1, 1},
                    CutPositionCase{"BeyondEnd", "abc", 10, 3}),
    CaseName<CutPositionCase>);

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(OrvAsciiUpper("Search0 sql=ａｂ é"), "SEARCH0 SQL=ａｂ é");
    EXPECT_EQ(OrvAsciiLower("FontName=ＭＳ Ｇ"), "fontname=ＭＳ Ｇ");
    // These four characters are the direct neighbours of A to Z and a to z, so a range check that
    // is off by one would change one of them.
    EXPECT_EQ(OrvAsciiLower("@[`{"), "@[`{");
    EXPECT_EQ(OrvAsciiUpper("@[`{"), "@[`{");
}

TEST(AsciiCase, EqualsNoCase) {
    EXPECT_TRUE(OrvEqualsNoCase("FontSize", "FONTSIZE"));
    EXPECT_TRUE(OrvEqualsNoCase("", ""));
    // A common prefix is not enough; the lengths must match as well.
    EXPECT_FALSE(OrvEqualsNoCase("Font", "FontSize"));
    EXPECT_FALSE(OrvEqualsNoCase("ａ", "Ａ"));  // full-width letters are not folded
    EXPECT_FALSE(OrvEqualsNoCase("[", "{"));    // 0x5B and 0x7B differ by the case bit only
    EXPECT_FALSE(OrvEqualsNoCase("@", "`"));
}

}  // namespace

// An optional sign and the digits after it are read up to the first other character, so "+3x"
// gives 3 and text without leading digits gives 0. Unlike with atoi, leading blanks are not
// skipped: "  5" gives 0. Numbers out of range stop at the nearest 32-bit limit.
TEST(OrvLeadingInt, ReadsLikeAtoiAndSaturates) {
    // The smallest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit
    // int, and the minus sign applies only after the literal has its type.
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {{"", 0},
                 {"12", 12},
                 {"-7", -7},
                 {"+3x", 3},
                 {"x3", 0},
                 {"  5", 0},
                 {"2147483647", 2147483647},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OrvLeadingInt(c.text), c.value);
    }
}
