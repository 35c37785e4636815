#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/AwardTablesModel.h"
#include "document/KorvaneDoc.h"
#include "document/LogPrintModel.h"
#include "support/FaultyEngine.h"
#include "support/NewLog.h"
#include "support/RecordingView.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "toolkit/docview/CommandIds.h"

namespace {

CQsoRecord MakeQso(const std::string& call, int day, const std::string& code) {
    CQsoRecord r;
    r.CALL = call;
    r.DATE = COrvDateTime(2024, 5, day, 10, 0, 0);
    r.FREQ = "7.025";
    r.MODE = "CW";
    r.CODE = code;
    r.QSL = "J";
    r.SEND = "*";
    r.RCV = "*";
    return r;
}

// The award tables and the print of the log list as the document's commands carry them out,
// with the operator's answers scripted.
class AwardAndPrintCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cwd.Entered());
        doc.SetProgramFolder(dir.Path());
        doc.AddView(&view);
    }
    void TearDown() override {
        doc.DeleteContents();
        cwd.Restore();
    }
    void NewLogWithQsos() {
        ASSERT_TRUE(MakeNewLog(doc, ui, dir.Path()));
        CQsoRecord a = MakeQso("JA1AAA", 1, "1001");
        CQsoRecord b = MakeQso("JA1BBB", 2, "1002");
        CQsoRecord c = MakeQso("JA1CCC", 3, "");
        for (CQsoRecord* r : {&a, &b, &c}) ASSERT_EQ(doc.StoreQso(*r), 0);
    }

    CTempDir dir;
    CWorkingDir cwd{dir.Path()};
    CScriptedUi ui;
    CRecordingView view;
    CKorvaneDoc doc;
};

TEST_F(AwardAndPrintCommandsTest, TheCommandsWantALogAndPrintingItsRows) {
    for (const int command : {ID_AWARD_TABLES, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW})
        EXPECT_FALSE(doc.GetCommandState(command).enabled) << command;
    ASSERT_TRUE(MakeNewLog(doc, ui, dir.Path()));
    EXPECT_TRUE(doc.GetCommandState(ID_AWARD_TABLES).enabled);
    // An empty log has nothing to print.
    EXPECT_FALSE(doc.GetCommandState(ID_FILE_PRINT).enabled);
    CQsoRecord qso = MakeQso("JA1AAA", 1, "1001");
    ASSERT_EQ(doc.StoreQso(qso), 0);
    EXPECT_TRUE(doc.GetCommandState(ID_FILE_PRINT).enabled);
    EXPECT_TRUE(doc.GetCommandState(ID_FILE_PRINT_PREVIEW).enabled);
}

TEST_F(AwardAndPrintCommandsTest, TheAwardTablesCountTheLogAndListACellsQsos) {
    NewLogWithQsos();
    CAwardTablesModel shown;
    ui.onDialog = [&shown](CDialogModel& model) {
        auto& awards = dynamic_cast<CAwardTablesModel&>(model);
        shown.report = awards.report;
        shown.call = awards.call;
        shown.listQsos = awards.listQsos;
        return IDOK;
    };
    ui.dialogs.clear();
    EXPECT_TRUE(doc.OnCommand(ID_AWARD_TABLES));
    EXPECT_EQ(ui.dialogs, std::vector<std::string>{CAwardTablesModel::kName});
    EXPECT_EQ(shown.call, "JA1ABC");
    // No code table: only the prefectures and the areas have entries, and none is known.
    EXPECT_EQ(shown.report.codeTableRows, 0);
    EXPECT_EQ(shown.report.years.years, std::vector<int>{2024});
    EXPECT_EQ(shown.report.years.qsos, (std::vector<std::vector<long>>{{3}}));

    view.hints.clear();
    ASSERT_TRUE(shown.listQsos);
    shown.listQsos("[CODE] IN ('1001','1002')");
    EXPECT_EQ(view.hints, std::vector<std::string>{std::to_string(HintShowListed) + ":0"});
    ASSERT_NE(doc.ListedQsos(), nullptr);
    std::vector<std::string> calls;
    for (long p = 1; p <= doc.ListedQsos()->CountRows(); ++p) {
        doc.ListedQsos()->SetAbsolutePosition(p);
        calls.push_back(doc.ListedQsos()->m_record.CALL);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"JA1AAA", "JA1BBB"}));
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(AwardAndPrintCommandsTest, AFailingCountSaysSoAndLeavesTheLogAndTheForm) {
    CFaultyEngine engine;
    NewLogWithQsos();
    doc.GoToWorkSlot(1);
    doc.CurrentRecord().CALL = "JA9ZZZ";  // being typed
    ui.dialogs.clear();
    engine.Fail(DbCall::openCursor, 1, DB_ERROR_ENGINE_FAILURE, "ディスクが読めません。");
    EXPECT_TRUE(doc.OnCommand(ID_AWARD_TABLES));
    EXPECT_TRUE(ui.dialogs.empty());
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text.rfind("ｱﾜｰﾄﾞの集計ができません｡\n", 0), 0u) << ui.asked[0].text;
    EXPECT_NE(ui.asked[0].text.find("ディスクが読めません。"), std::string::npos);
    EXPECT_EQ(doc.RowCount(), 3);
    EXPECT_EQ(doc.CurrentRecord().CALL, "JA9ZZZ");
}

TEST_F(AwardAndPrintCommandsTest, PrintingOffersTheRowsOfEachChoiceAndReadsThemInTheListsOrder) {
    NewLogWithQsos();
    doc.SetLogSelection([] { return std::vector<long>{1, 3}; });
    std::vector<std::string> texts;
    std::vector<std::string> printed;
    bool preview = false;
    CLogPrintModel::Choice first = CLogPrintModel::allRows;
    ui.onDialog = [&](CDialogModel& model) {
        auto& print = dynamic_cast<CLogPrintModel&>(model);
        preview = print.preview;
        first = print.choice;
        for (const auto c :
             {CLogPrintModel::allRows, CLogPrintModel::shownRows, CLogPrintModel::selectedRows})
            texts.push_back(print.ChoiceText(c));
        print.choice = CLogPrintModel::allRows;
        CQsoRecord r;
        for (long i = 0; i < print.RowCount(); ++i)
            if (print.ReadRow(i, r)) printed.push_back(r.CALL);
        return IDOK;
    };
    ui.dialogs.clear();
    EXPECT_TRUE(doc.OnCommand(ID_FILE_PRINT_PREVIEW));
    EXPECT_EQ(ui.dialogs, std::vector<std::string>{CLogPrintModel::kName});
    EXPECT_TRUE(preview);
    EXPECT_EQ(first, CLogPrintModel::selectedRows);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"ﾛｸﾞ一覧の全ての QSO (3 件)", "検索結果  の QSO (0 件)",
                                        "ﾛｸﾞ一覧で選択した QSO (2 件)"}));
    // The log recordset's own order: the order the log list shows.
    std::vector<std::string> inOrder;
    for (long p = 1; p <= doc.RowCount(); ++p) {
        doc.GetLogSet()->SetAbsolutePosition(p);
        inOrder.push_back(doc.GetLogSet()->m_record.CALL);
    }
    EXPECT_EQ(printed, inOrder);
    EXPECT_TRUE(doc.OnCommand(ID_FILE_PRINT));
    EXPECT_FALSE(preview);
    doc.SetLogSelection({});
}

}  // namespace
