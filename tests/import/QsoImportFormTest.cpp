#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/ImportSelection.h"
#include "import/QsoImportForm.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/ThlFiles.h"
#include "util/OrvText.h"

namespace {

using thl_test::CPair;
using thl_test::CRecordBytes;

// The items an import would add: their numbers in the list and their calls.
std::vector<std::string> Added(CQsoImportForm& form, std::vector<bool> selected) {
    const CQsoImportItems items = form.ImportItems([&selected](int item) {
        return static_cast<std::size_t>(item) < selected.size() &&
               selected[static_cast<std::size_t>(item)];
    });
    std::vector<std::string> added;
    for (int item = items.first; item < items.count; ++item) {
        if (!items.isSelected(item)) continue;
        if (const CQsoRecord* record = items.record(item))
            added.push_back(std::to_string(item) + " " + record->CALL);
    }
    return added;
}

class QsoImportFormTest : public ::testing::Test {
protected:
    std::string WritePair(CPair& pair) {
        dir.WriteBytes("log.dbs", pair.Dbs());
        dir.WriteBytes("log.dbr", pair.Dbr());
        return dir.File("log.dbs");
    }

    CScriptedUi ui;
    CTempDir dir;
};

TEST_F(QsoImportFormTest, TurboHamlogItemsSkipDeletedRecordsAndTheCellsSwapTheReports) {
    CPair pair;
    CRecordBytes first;
    first.Call("JA1AAA").Portable("2").Report(50, 57, ' ').Report(52, 55, ' ');
    pair.Add(first, OrvUtf8ToCp932("横浜市"), "", "");
    pair.Add(CRecordBytes().Call("JA2BBB").State('*'), "", "", "");
    // 20:30 UTC on 2001-04-01 is 05:30 JST on the 2nd.
    pair.Add(CRecordBytes().Call("W1AW").Date(101, 4, 1, 20, 30 | 0x80), "", "", "");
    CThlImportForm form;
    ASSERT_TRUE(form.Load(WritePair(pair)));
    EXPECT_TRUE(ui.asked.empty());
    ASSERT_EQ(form.ItemCount(), 3);
    EXPECT_EQ(form.UpdateDateText(), "1999-12-31");

    const std::vector<std::vector<std::string>> cells = {
        {"1", "JA1AAA/2", "横浜市", "55", "57"},
        {"2*", "JA2BBB", "", "59", "59"},
        {"3", "W1AW", "", "59", "59"},
    };
    for (int item = 0; item < 3; ++item) {
        const auto& expected = cells[static_cast<std::size_t>(item)];
        EXPECT_EQ(form.CellText(item, 0), expected[0]);
        EXPECT_EQ(form.CellText(item, 1), expected[1]);
        EXPECT_EQ(form.CellText(item, 4), expected[2]);
        EXPECT_EQ(form.CellText(item, 6), expected[3]) << "His shows the report stored into MY";
        EXPECT_EQ(form.CellText(item, 7), expected[4]);
    }
    EXPECT_EQ(form.CellText(2, 5), "01-04-02 05:30");
    EXPECT_EQ(form.DateOf(2), COrvDateTime(2001, 4, 2, 5, 30));
    EXPECT_EQ(form.CellText(3, 0), "");
    EXPECT_FALSE(form.DateOf(3).IsValid());

    EXPECT_EQ(Added(form, {true, true, true}), (std::vector<std::string>{"0 JA1AAA", "2 W1AW"}));
    EXPECT_EQ(Added(form, {false, true, true}), (std::vector<std::string>{"2 W1AW"}));
}

TEST_F(QsoImportFormTest, TextItemsPassOverTheFieldNameLineOnlyWhenTold) {
    const std::string names =
        "NO\tCALL\tPTBL\tCODE\tGL\tFREQ\tMODE\tNAME\tQSL\tSEND\tRCV\tDATE\tHIS\tMY\tQTH\tREM1\tREM"
        "2";
    const std::string line = "1\tJA1AAA\t\t\t\t7.050\tCW\t\t\t\t\t2001-01-01 10:00\t59\t59\t\t\t";
    dir.WriteBytes("qso.txt", names + "\r\n" + line);
    CQsoTextImportForm form;
    ASSERT_TRUE(form.Load(dir.File("qso.txt")));
    ASSERT_EQ(form.ItemCount(), 2);
    EXPECT_EQ(form.DateOf(1), COrvDateTime(2001, 1, 1, 10, 0));
    EXPECT_FALSE(form.DateOf(0).IsValid());
    EXPECT_EQ(Added(form, {true, true}), (std::vector<std::string>{"1 JA1AAA"}));
    form.SetFirstLineHoldsNames(false);
    EXPECT_EQ(Added(form, {true, true}), (std::vector<std::string>{"0 CALL", "1 JA1AAA"}));
}

TEST_F(QsoImportFormTest, ReadFailuresAreShownAndKeepTheRows) {
    CPair pair;
    pair.Add(CRecordBytes().Call("JA1AAA"), "", "", "");
    CThlImportForm thl;
    EXPECT_FALSE(thl.Load(""));
    EXPECT_EQ(thl.Message(), "ﾌｧｲﾙ名を指定してください");
    ASSERT_TRUE(thl.Load(WritePair(pair)));
    EXPECT_EQ(thl.Message(), "");
    dir.WriteBytes("other.dbs", std::string(500, 'x'));
    dir.WriteBytes("other.dbr", "");
    EXPECT_FALSE(thl.Load(dir.File("other.dbs")));
    EXPECT_NE(thl.Message().find("ﾊﾑﾛｸﾞのﾃﾞｰﾀﾌｧｲﾙではありません"), std::string::npos);
    EXPECT_EQ(thl.ItemCount(), 1);

    dir.WriteBytes("bad.txt", std::string(15, '\t'));
    CQsoTextImportForm text;
    EXPECT_FALSE(text.Load(dir.File("bad.txt")));
    EXPECT_EQ(text.Message(), "1 行目が不正です｡");
    EXPECT_EQ(text.ItemCount(), 0);
    // A file that cannot be read at all keeps the rows held before and says why.
    EXPECT_TRUE(text.Load(dir.File("missing.txt")));
    EXPECT_NE(text.Message().find(dir.File("missing.txt")), std::string::npos) << text.Message();

    // The messages are the dialogs' to show: the forms opened no box.
    EXPECT_TRUE(ui.asked.empty());
}

TEST(QsoImportFormDefaults, DateToAndDuplicateCheck) {
    const COrvDateTime now(2026, 12, 20, 15, 4, 59);
    EXPECT_EQ(CThlImportForm().DateToDefault(now), "2026-12-20 00:00");
    EXPECT_EQ(CQsoTextImportForm().DateToDefault(now), "2026-12-20 15:04");
    EXPECT_FALSE(CQsoImportForm::DuplicateCheckDefault(0));
    EXPECT_TRUE(CQsoImportForm::DuplicateCheckDefault(1));
}

TEST(ImportRecordNumber, OnlyUnsignedWholeNumbers) {
    EXPECT_EQ(ParseImportRecordNumber("0"), 0);
    EXPECT_EQ(ParseImportRecordNumber(" 42 "), 42);
    EXPECT_EQ(ParseImportRecordNumber(""), std::nullopt);
    EXPECT_EQ(ParseImportRecordNumber("-1"), std::nullopt);
    EXPECT_EQ(ParseImportRecordNumber("1e3"), std::nullopt);
    // Past any list, not wrapped round to a small number.
    EXPECT_GT(ParseImportRecordNumber("18446744073709551617").value_or(0), 100'000'000L);
}

}  // namespace
