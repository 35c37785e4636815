/*
 * Drives the import form without a screen: a scripted UI records each message in asked, and a
 * temporary folder holds the CP932 input files. The load test keeps one form object throughout, so
 * each step starts from the rows the step before left.
 */
#include <gtest/gtest.h>

#include <string>

#include "codes/CodeImportForm.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "util/OrvText.h"

namespace {

// Nine tabs make ten fields, the number a line needs; TYOU and DEL are left empty.
std::string Line(const char* code) {
    return std::string(code) + "\t1\t市\t東京都\t千代田区\t\tﾁﾖﾀﾞｸ\t\t139.7\t35.6\r\n";
}

TEST(CodeImportForm, OffersCodeTxtInTheProgramFolder) {
    EXPECT_EQ(CCodeImportForm::DefaultFileName("/home/op/log"), "/home/op/log/CODE.TXT");
    EXPECT_EQ(CCodeImportForm::DefaultFileName("/home/op/log/"), "/home/op/log/CODE.TXT");
    EXPECT_EQ(CCodeImportForm::DefaultFileName(""), "CODE.TXT");
}

TEST(CodeImportForm, LoadSaysWhyAndKeepsWhatItCan) {
    CScriptedUi ui;
    CTempDir dir;
    dir.WriteBytes("CODE.TXT", OrvUtf8ToCp932(Line("1001") + Line("1002")));
    dir.WriteBytes("short.txt", OrvUtf8ToCp932(Line("2001") + "2002\t1\r\n" + Line("2003")));
    CCodeImportForm form;

    // An empty name is the one case here where Load answers false; a missing or malformed file
    // gives true and a message.
    EXPECT_FALSE(form.Load(""));
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, "ﾌｧｲﾙ名を指定してください");
    EXPECT_EQ(ui.asked[0].type, mb::OK);

    ui.asked.clear();
    EXPECT_TRUE(form.Load(dir.File("CODE.TXT")));
    EXPECT_TRUE(ui.asked.empty());
    ASSERT_EQ(form.RowCount(), 2);

    // A file that cannot be read leaves the rows loaded before.
    EXPECT_TRUE(form.Load(dir.File("missing.txt")));
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_NE(ui.asked[0].text.find("missing.txt"), std::string::npos) << ui.asked[0].text;
    EXPECT_EQ(form.RowCount(), 2);

    // A short line ends the load with its number; the lines before it stay, nothing after.
    ui.asked.clear();
    EXPECT_TRUE(form.Load(dir.File("short.txt")));
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, "2 行目が不正です｡");
    ASSERT_EQ(form.RowCount(), 1);
    EXPECT_EQ(form.File().GetRows()[0].CODE, "2001");
}

}  // namespace
