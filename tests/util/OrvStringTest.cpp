/*
 * Checks printf-style formatting and what is built on it here: message boxes, the text of
 * COrvException, and the taking over of another exception's message. Formatting and takeover cases
 * sit in tables whose entries hold a callable, so each expression runs inside the loop under its
 * own SCOPED_TRACE. The message box tests keep a CScriptedUi alive, queue its answer before the
 * call and afterwards read from the same object what was asked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/ScriptedUi.h"
#include "toolkit/docview/Messages.h"
#include "util/Exception.h"
#include "util/OrvException.h"
#include "util/OrvString.h"

namespace {

// Counts pieces, not bytes: Repeat("あ", 700) is 2100 bytes long, and zero times gives an empty
// string.
std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Through the base class, as a handler that caught any CException has it (a COrvException
// passed directly would be copied whole).
COrvException FromOther(const CException& other) { return COrvException(other); }

TEST(OrvFormat, FormatsLikePrintf) {
    const std::string call = "JA1ABC";
    const std::string long4000 = Repeat("交信", 700);  // 4200 bytes, far past any first guess
    struct Case {
        const char* name;
        // Deferring the call to the loop ties a failure to its case name. Lambdas that use call or
        // long4000 hold them by reference, so they must not outlive the test body.
        std::function<std::string()> format;
        std::string expected;
    };
    // For "%05.1f", 3.14159 is rounded to one decimal and padded with zeros to a width of five,
    // which gives 003.1.
    const std::vector<Case> cases = {
        {"line number message", [] { return OrvFormat("%i 行目が不正です｡", 12); },
         "12 行目が不正です｡"},
        {"std::string for %s", [&] { return OrvFormat("%s を削除しますか?", call); },
         "JA1ABC を削除しますか?"},
        {"Japanese argument", [] { return OrvFormat("[%s]", "東京都"); }, "[東京都]"},
        {"percent sign", [] { return OrvFormat("100%%"); }, "100%"},
        {"mixed arguments",
         [&] { return OrvFormat("%s/%d/%s/%05.1f/%X", call, -7, "ﾌｧｲﾙ", 3.14159, 255u); },
         "JA1ABC/-7/ﾌｧｲﾙ/003.1/FF"},
        {"long result", [&] { return OrvFormat("<%s>", long4000); }, "<" + long4000 + ">"},
        {"empty format", [] { return OrvFormat(""); }, ""},
        {"empty result", [] { return OrvFormat("%s", ""); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.format(), c.expected);
    }
}

TEST(OrvMessageBox, ShowsTheFormattedTextWithItsType) {
    CScriptedUi ui;
    // The answer is queued first; the comparison of the return value then shows that the user's
    // choice is passed back.
    ui.Answer(IDNO);
    // Three flags are combined so that the later comparison proves the whole value arrives, not
    // just the button set.
    const unsigned type = mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2;
    EXPECT_EQ(OrvMessageBox(type, "%s の交信 %i 件を削除しますか?", std::string("JA1ABC"), 3),
              IDNO);
    // A fatal check, because with nothing recorded the indexing below would read past the end.
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, "JA1ABC の交信 3 件を削除しますか?");
    EXPECT_EQ(ui.asked[0].type, type);
    EXPECT_EQ(ui.unexpected, 0);
}

TEST(OrvMessageBox, MessageHasASingleOkButton) {
    CScriptedUi ui;
    ui.Answer(IDOK);
    EXPECT_EQ(OrvMessage("%i 行目が不正です｡", 42), IDOK);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, "42 行目が不正です｡");
    EXPECT_EQ(ui.asked[0].type, mb::OK);
    EXPECT_EQ(ui.unexpected, 0);
}

TEST(OrvException, FormattedMessage) {
    const COrvException e("%i 行目が不正です｡", 7);
    EXPECT_EQ(e.ErrorMessage(), "7 行目が不正です｡");
    EXPECT_STREQ(e.what(), "7 行目が不正です｡");

    // Both outputs start with values that a correct call replaces, so an output left untouched
    // fails the test.
    std::string message = "old";
    unsigned help = 99;
    EXPECT_TRUE(e.GetErrorMessage(message, 1024, &help));
    EXPECT_EQ(message, "7 行目が不正です｡");
    EXPECT_EQ(help, 0u);
}

TEST(OrvException, EmptyMessageReportsNone) {
    // An empty text can come from an empty format or from an argument that expands to nothing.
    // Both count as no message, yet the outputs are still reset.
    const COrvException cases[] = {COrvException(""), COrvException("%s", "")};
    for (const COrvException& e : cases) {
        std::string message = "old";
        unsigned help = 99;
        EXPECT_FALSE(e.GetErrorMessage(message, 1024, &help));
        EXPECT_EQ(message, "");
        EXPECT_EQ(help, 0u);
    }
}

TEST(OrvException, IsCaughtAsTheToolkitException) {
    // Catching by reference to the base keeps the thrown object whole. An exception of an
    // unrelated type would escape this handler and fail the test.
    try {
        throw COrvException("%s が見つかりません｡", std::string("CODE.TXT"));
    } catch (const CException& e) {
        EXPECT_EQ(e.ErrorMessage(), "CODE.TXT が見つかりません｡");
    }
}

// The message of another exception is taken over up to 1024 bytes with its zero, so at most
// 1023 bytes, never splitting a character.
TEST(OrvException, FromAnotherException) {
    struct Case {
        const char* name;
        std::function<COrvException()> make;
        std::string expected;
        bool hasMessage;
    };
    // Lives as long as the table, since the first case's lambda refers to it.
    const CFileException fileError(CFileException::fileNotFound, "/data/JA1ABC.DBS");
    // The 1023 and 1024 byte cases lie on either side of the limit. With "x" in front, 1 + 340 * 3
    // = 1021 bytes fit and the next character would need 1024, so two bytes stay unused.
    const std::vector<Case> cases = {
        {"file exception", [&] { return FromOther(fileError); }, fileError.ErrorMessage(), true},
        {"memory exception", [] { return FromOther(CMemoryException()); },
         CMemoryException().ErrorMessage(), true},
        {"short message", [] { return FromOther(COrvException("%s", "壊れています")); },
         "壊れています", true},
        {"1023 bytes stay whole",
         [] { return FromOther(COrvException("%s", std::string(1023, 'x'))); },
         std::string(1023, 'x'), true},
        {"1024 bytes lose the last",
         [] { return FromOther(COrvException("%s", std::string(1024, 'x'))); },
         std::string(1023, 'x'), true},
        {"long ASCII message",
         [] { return FromOther(COrvException("%s", std::string(3000, 'y'))); },
         std::string(1023, 'y'), true},
        // 341 three-byte characters fill 1023 bytes exactly.
        {"long Japanese message", [] { return FromOther(COrvException("%s", Repeat("あ", 700))); },
         Repeat("あ", 341), true},
        // "x" then three-byte characters: the 342nd would end at byte 1024.
        {"Japanese message cut before a character",
         [] { return FromOther(COrvException("x%s", Repeat("あ", 700))); }, "x" + Repeat("あ", 340),
         true},
        {"empty message", [] { return FromOther(COrvException("")); }, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const COrvException e = c.make();
        EXPECT_EQ(e.ErrorMessage(), c.expected);
        std::string message = "old";
        // The size passed here is above the 1023 bytes that a taken-over message can have, so a
        // shortened text must stem from the construction and not from this call.
        EXPECT_EQ(e.GetErrorMessage(message, 2048), c.hasMessage);
        EXPECT_EQ(message, c.expected);
    }
}

}  // namespace
