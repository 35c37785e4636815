/*
 * Pins down the rules of a form's fields with tables of inputs and expected results, so a changed
 * rule shows up as a failed row. Most tests take a control id, look up its field with
 * FindFormField and pass that field to a rule: whether a text is accepted, how it is cut, what
 * typing or an edit leaves. The others give ids, command numbers or letters straight to functions
 * that return an id, a slot, a hint or a flag, with 0 for no match. The tests share no state and
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "form/FormRules.h"

namespace {

// A step past ctlRcv lands on ctlCall, and a step back from ctlCall lands on ctlRcv. ctlNo has a
// field but lies outside the ring, so stepping from it gives 0, as from ctlSearch1. Step 0 returns
// the control itself.
TEST(FormRulesTest, TheRingWrapsBothWays) {
    struct Case {
        int control, step, expected;
    };
    const Case cases[] = {
        {ctlCall, +1, ctlPtbl}, {ctlRcv, +1, ctlCall}, {ctlCall, -1, ctlRcv},
        {ctlMode, +1, ctlCode}, {ctlQth, +1, ctlGl},   {ctlRem2, +1, ctlQsl},
        {ctlDate, 0, ctlDate},  {ctlNo, +1, 0},        {ctlSearch1, +1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(StepRing(c.control, c.step), c.expected);
    }
}

TEST(FormRulesTest, EveryFieldHasItsNameLimitAndInput) {
    // Both lists are filled in id order, so the expected values depend on the ids from ctlNo to
    // ctlRcv being consecutive. A field added between them shifts every later entry here and in
    // the hint list below.
    std::vector<std::string> names;
    std::vector<std::size_t> limits;
    for (int control = ctlNo; control <= ctlRcv; ++control) {
        const CFormField* field = FindFormField(control);
        // ASSERT rather than EXPECT, because the next lines dereference the pointer.
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->control, control);
        names.emplace_back(field->objectName);
        limits.push_back(field->maxBytes);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"No", "Call", "Ptbl", "Date", "Time", "His", "My",
                                               "Freq", "Mode", "Code", "QTH", "GL", "Name", "Rem1",
                                               "Rem2", "QSL", "Send", "Rcv"}));
    // Here 0 stands for no limit, not for an empty field: the tests below let ctlFreq take texts
    // of 13 bytes and more.
    EXPECT_EQ(limits, (std::vector<std::size_t>{0, 6, 3, 10, 5, 3, 3, 0, 3, 6, 28, 6, 12, 54, 54, 4,
                                                4, 4}));
    EXPECT_EQ(FindFormField(999), nullptr);
    EXPECT_EQ(FindFormField(ctlSearch1), nullptr);
}

TEST(FormRulesTest, FieldsAcceptTextWithinTheirBytes) {
    struct Case {
        int control;
        const char* text;
        bool accepted;
    };
    // Bytes are not counted as in UTF-8: full-width kana and kanji cost 2, half-width kana and
    // ASCII 1. Six full-width kana fill the 12 bytes of ctlName, one more letter makes 13 and
    // fails, while twelve half-width kana still fit. An empty text passes even in a digits-only
    // field.
    const Case cases[] = {
        {ctlCall, "JA1ABC", true},
        {ctlCall, "JA1ABCD", false},
        {ctlName, "あいうえおか", true},
        {ctlName, "あいうえおかa", false},
        {ctlName, "ｱｲｳｴｵｶｷｸｹｺｻｼ", true},
        {ctlHis, "599", true},
        {ctlHis, "59a", false},
        {ctlMy, "", true},
        {ctlFreq, "1234567890.12345", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FieldAccepts(*FindFormField(c.control), c.text), c.accepted);
    }
    EXPECT_EQ(LimitFieldText(*FindFormField(ctlName), "山田太郎次郎三郎"), "山田太郎次郎");
    // Eleven letters leave one byte, too few for the 2-byte kanji, so it is dropped whole and the
    // result stays one byte short of the limit.
    EXPECT_EQ(LimitFieldText(*FindFormField(ctlName), "abcdefghijk山"), "abcdefghijk");
    EXPECT_EQ(LimitFieldText(*FindFormField(ctlFreq), "7.025 MHz and more"), "7.025 MHz and more");
}

TEST(FormRulesTest, AsciiOnlyFieldsRefuseWhatAnInputMethodCommits) {
    std::vector<int> ascii;
    for (int control = ctlCall; control <= ctlRcv; ++control)
        if (FindFormField(control)->asciiOnly) ascii.push_back(control);
    // ctlDate and ctlTime are absent although they hold figures, which is why the full-width year
    // below is taken.
    EXPECT_EQ(ascii, (std::vector<int>{ctlCall, ctlPtbl, ctlHis, ctlMy, ctlFreq, ctlMode, ctlCode,
                                       ctlGl}));
    struct Case {
        int control;
        const char* typed;
        bool taken;
    };
    const Case cases[] = {
        {ctlCall, "ja1abc", true},  {ctlCall, "か", false},
        {ctlCall, "ｶ", false},       // half-width kana is no ASCII either
        {ctlCall, "ＪＡ１", false},  // full-width Latin
        {ctlCall, "JA1か", false},   // one such character refuses the whole insertion
        {ctlCall, "\t", false},     {ctlFreq, "7.025 MHz", true},
        {ctlFreq, "７", false},     {ctlHis, "59", true},
        {ctlGl, "PM95", true},      {ctlCode, "１００１", false},
        {ctlQth, "東京都", true},   {ctlName, "ｶﾀｶﾅ", true},
        {ctlRem1, "ＱＳＬ", true},  {ctlDate, "２０２４", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(FieldTakesTyped(*FindFormField(c.control), c.typed), c.taken);
    }
}

// Only what an edit puts in is checked, converted and cut; what the field held stays, also
// beyond the limit.
TEST(FormRulesTest, AnEditIsJudgedByWhatItPutsIn) {
    struct Case {
        const char* name;
        int control;
        const char* before;
        const char* after;
        std::optional<std::string> kept;
        // End of the inserted text as an offset into the UTF-8 string, unlike the limits: six
        // kanji give 18 here but count as 12 bytes against the limit. Rows without a kept text put
        // 0, which is never compared.
        std::size_t caret;
    };
    // The insertion is what lies between the common start and end of before and after. For JAC to
    // JA1ABCDC that is 1ABCD; the kept JA and C use 3 of 6 bytes, so 1AB goes in and the caret is
    // 2 + 3 = 5. When something is inserted but nothing of it fits, the edit is refused. A pure
    // deletion passes even if the rest is still too long, as with psk3 in the 3-byte ctlMode.
    const Case cases[] = {
        {"typed letters become capitals", ctlCall, "JA", "JA1a", "JA1A", 4},
        {"a key beyond the limit is refused", ctlCall, "JA1ABC", "JA1ABCD", std::nullopt, 0},
        {"a paste is cut to what fits", ctlCall, "JA", "JA1abcdef", "JA1ABC", 6},
        {"a paste in the middle is cut there", ctlCall, "JAC", "JA1ABCDC", "JA1ABC", 5},
        {"a replaced selection frees its bytes", ctlCall, "JA1ABC", "JA1XYZW", "JA1XYZ", 6},
        {"a stored longer call stays as it is", ctlCall, "VK9/VK3TKB", "VK9/VK3TKB", "VK9/VK3TKB",
         10},
        {"and may be shortened", ctlCall, "VK9/VK3TKB", "VK9/VK3TK", "VK9/VK3TK", 9},
        {"but not lengthened", ctlCall, "VK9/VK3TKB", "VK9/VK3TKBx", std::nullopt, 0},
        {"nor changed by a replaced character", ctlMode, "RTTY", "RTTx", std::nullopt, 0},
        {"lower case kept where it was stored", ctlMode, "psk31", "psk3", "psk3", 4},
        {"a slash in Call is kept uncut for the suffix", ctlCall, "JA1ABC", "JA1ABC/3p",
         "JA1ABC/3P", 9},
        {"a slash in the suffix is cut as any text", ctlPtbl, "", "a/bc", "A/B", 3},
        {"a double-byte character is never split", ctlName, "山田太郎花", "山田太郎花子様",
         "山田太郎花子", 18},
        {"a half-width kana fills the last byte", ctlName, "山田太郎花a", "山田太郎花aｺﾞ",
         "山田太郎花aｺ", 19},
        {"one wrong character refuses a commit", ctlCall, "", "JA1か", std::nullopt, 0},
        {"digits only", ctlHis, "5", "5a", std::nullopt, 0},
        {"nothing fits before a full stored text", ctlHis, "5NN", "95NN", std::nullopt, 0},
        {"a digit after a stored text that is no number", ctlHis, "5N", "5N9", "5N9", 3},
        {"a text in front of a stored one is checked alone", ctlRem1, "x", "山x", "山x", 3},
        {"Freq has no limit", ctlFreq, "7", "7.02500000001", "7.02500000001", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CFieldEdit> edit =
            ApplyFieldEdit(*FindFormField(c.control), c.before, c.after);
        // A mismatch ends the test here, so the code below never reads an empty optional.
        ASSERT_EQ(edit.has_value(), c.kept.has_value());
        if (!edit) continue;
        EXPECT_EQ(edit->text, *c.kept);
        EXPECT_EQ(edit->insertedEnd, c.caret);
    }
}

TEST(FormRulesTest, HintsAndInputMethodPerField) {
    std::vector<std::string> hints;
    std::vector<int> open;
    for (int control = ctlNo; control <= ctlRcv; ++control) {
        hints.emplace_back(FieldHintText(control));
        if (WantsInputMethodOpen(control)) open.push_back(control);
    }
    const std::string history = "↓でﾋｽﾄﾘｰを表示します";
    const std::string now = "↓で現在の日時が入力されます";
    EXPECT_EQ(hints, (std::vector<std::string>{"", history, history, now, now, "", "", history,
                                               history, "↓でCODE選択ﾀﾞｲｱﾛｸﾞが開きます", "", "", "",
                                               history, history, "", "", ""}));
    // Of the fields that are not ASCII-only, just these four open the input method; ctlDate,
    // ctlTime and the last three fields do not.
    EXPECT_EQ(open, (std::vector<int>{ctlQth, ctlName, ctlRem1, ctlRem2}));
}

TEST(FormRulesTest, FunctionKeysAndFocusCommands) {
    EXPECT_EQ(WorkSlotOfFunctionKey(1, false), 1);
    EXPECT_EQ(WorkSlotOfFunctionKey(20, false), 20);
    // The flag adds 20 to the key number, so keys 1 to 20 cover slots 1 to 40. Key numbers outside
    // 1 to 20 give 0 with either flag.
    EXPECT_EQ(WorkSlotOfFunctionKey(1, true), 21);
    EXPECT_EQ(WorkSlotOfFunctionKey(20, true), 40);
    EXPECT_EQ(WorkSlotOfFunctionKey(0, false), 0);
    EXPECT_EQ(WorkSlotOfFunctionKey(21, true), 0);
    std::vector<int> targets;
    // The range starts one below the first focus command and ends one above the last, so both ends
    // must give 0.
    for (int command = 32776; command <= 32791; ++command)
        targets.push_back(ControlOfFocusCommand(command));
    EXPECT_EQ(targets,
              (std::vector<int>{0, ctlCode, ctlCall, ctlPtbl, ctlDate, ctlMy, ctlFreq, ctlMode,
                                ctlName, ctlQth, ctlGl, ctlRem1, ctlRem2, ctlTime, ctlHis, 0}));

    // The letters reach the fields through their commands; the other letters have none.
    std::string letters;
    for (char c = 'A'; c <= 'Z'; ++c) {
        EXPECT_EQ(FocusCommandOfAltLetter(c),
                  FocusCommandOfAltLetter(static_cast<char>(c - 'A' + 'a')));
        // Letters that lead to no control are left out, so the string fixes both which letters
        // work and the numeric id each one reaches. Changing the value of a control constant
        // breaks it.
        if (const int control = ControlOfFocusCommand(FocusCommandOfAltLetter(c)))
            letters += std::string(1, c) + std::to_string(control) + " ";
    }
    EXPECT_EQ(letters,
              "C1001 D1003 E1014 F1007 G1011 H1005 M1008 N1012 O1009 P1002 Q1010 R1013 "
              "T1004 Y1006 ");
    EXPECT_EQ(FocusCommandOfAltLetter('1'), 0);
}

}  // namespace
