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

    EXPECT_FALSE(form.Load(""));
    EXPECT_EQ(form.Message(), "ﾌｧｲﾙ名を指定してください");

    EXPECT_TRUE(form.Load(dir.File("CODE.TXT")));
    EXPECT_EQ(form.Message(), "");
    ASSERT_EQ(form.RowCount(), 2);

    // A file that cannot be read leaves the rows loaded before.
    EXPECT_TRUE(form.Load(dir.File("missing.txt")));
    EXPECT_NE(form.Message().find("missing.txt"), std::string::npos) << form.Message();
    EXPECT_EQ(form.RowCount(), 2);

    // A short line ends the load with its number; the lines before it stay, nothing after.
    EXPECT_TRUE(form.Load(dir.File("short.txt")));
    EXPECT_EQ(form.Message(), "2 行目が不正です｡");
    ASSERT_EQ(form.RowCount(), 1);
    EXPECT_EQ(form.File().GetRows()[0].CODE, "2001");
    // The messages are the dialog's to show: the form opened no box.
    EXPECT_TRUE(ui.asked.empty());
}

}  // namespace
