#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/KorvaneDoc.h"
#include "form/QsoStatus.h"
#include "import/QsoImport.h"
#include "store/KorvaneSet.h"
#include "support/EngineConnects.h"
#include "support/NewLog.h"
#include "support/RecordingView.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "toolkit/docview/CommandIds.h"

namespace {

CQsoRecord MakeQso(const std::string& call, const std::string& code, int minute) {
    CQsoRecord r;
    r.CALL = call;
    r.DATE = COrvDateTime(2024, 5, 1, 10, minute, 0);
    r.FREQ = "7.025";
    r.MODE = "CW";
    r.CODE = code;
    return r;
}

// A log as the operator makes one at the welcome dialog, on the data source the engine names.
class LogOnEveryEngineTest : public ::testing::TestWithParam<CEngineConnect> {
protected:
    void SetUp() override {
        if (const auto reason = GetParam().unavailable()) GTEST_SKIP() << *reason;
        ASSERT_TRUE(cwd.Entered());
        doc.SetProgramFolder(dir.Path());
        doc.AddView(&form);
    }
    void TearDown() override {
        doc.DeleteContents();
        cwd.Restore();
    }

    // Makes log JA1ABC at the welcome dialog on the engine's data source, Yes to creating its
    // table; whether the log opened. What the program asked on the way goes to asked.
    [[nodiscard]] bool OpenNewLog(std::vector<CScriptedUi::Asked>* asked = nullptr) {
        return MakeNewLog(doc, ui, dir.Path(), "JA1ABC", GetParam().make(dir.File("Korvane.db")),
                          asked);
    }

    CTempDir dir;
    CWorkingDir cwd{dir.Path()};
    CScriptedUi ui;
    CRecordingView form;
    CKorvaneDoc doc;
};

INSTANTIATE_TEST_SUITE_P(Engines, LogOnEveryEngineTest, ::testing::ValuesIn(EngineConnects()),
                         EngineConnectName);

// The new log's table is missing: the open asks to create it, and Yes makes it. Saves number
// the QSOs; Enter in Call runs the default conditions (the JCCG one with its "[A-Z]" class),
// and the worked status counts the code and the code with one letter after it, not a longer
// code, whatever order the database compares text in.
TEST_P(LogOnEveryEngineTest, ANewLogIsCreatedSearchedAndItsStatusComputed) {
    std::vector<CScriptedUi::Asked> asked;
    ASSERT_TRUE(OpenNewLog(&asked));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "テーブル JA1ABC を作成しますか？");
    EXPECT_EQ(doc.RowCount(), 0);

    int minute = 0;
    for (const char* code : {"1001", "1001A", "10011", "1000Z"}) {
        CQsoRecord r = MakeQso("JA1XYZ", code, minute++);
        ASSERT_EQ(doc.StoreQso(r), 0);
    }
    CQsoRecord other = MakeQso("JA2QQQ", "1001B", minute++);
    ASSERT_EQ(doc.StoreQso(other), 0);
    EXPECT_EQ(doc.RowCount(), 5);
    EXPECT_TRUE(ui.asked.empty()) << (ui.asked.empty() ? "" : ui.asked[0].text);

    CQsoRecord typed = MakeQso("JA1XYZ", "1001", 59);
    doc.RunSearches(typed);
    EXPECT_EQ(doc.Search(0).ResultCount(), 4);  // QSO: the call's QSOs
    // The JCCG condition, which the operator turns on: 1001, 1001A, 1001B.
    EXPECT_TRUE(doc.Search(4).RunCondition(typed, "JA1ABC"));
    EXPECT_EQ(doc.Search(4).ResultCount(), 3);
    EXPECT_TRUE(ui.asked.empty()) << (ui.asked.empty() ? "" : ui.asked[0].text);

    CKorvaneSet rows(doc.GetDatabase());
    rows.m_strFilter = QsoStatusCondition("1001", "CW", std::nullopt);
    rows.Open(CRecordset::forwardOnly, CKorvaneSet::SelectAllStatement("JA1ABC"),
              CRecordset::readOnly);
    std::vector<std::string> codes;
    for (; !rows.IsEOF(); rows.MoveNext()) codes.push_back(rows.m_record.CODE);
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"1001", "1001A", "1001B"}));
    EXPECT_EQ(ComputeQsoStatus(*doc.GetDatabase(), "JA1ABC", "1001", "CW", std::nullopt),
              QsoStatus::qso);
    EXPECT_EQ(ComputeQsoStatus(*doc.GetDatabase(), "JA1ABC", "1002", "CW", std::nullopt),
              QsoStatus::first);
    EXPECT_TRUE(ui.asked.empty()) << (ui.asked.empty() ? "" : ui.asked[0].text);
}

// A statement the operator types runs on the log's database in the program's SQL; one the
// database refuses shows its message and changes nothing.
TEST_P(LogOnEveryEngineTest, DirectStatementsRunAndTheirErrorsAreShown) {
    ASSERT_TRUE(OpenNewLog());
    for (int i = 0; i < 3; ++i) {
        CQsoRecord r = MakeQso("JA1XYZ", "100" + std::to_string(i), i);
        ASSERT_EQ(doc.StoreQso(r), 0);
    }
    EXPECT_EQ(doc.ExecuteDirectSql("DELETE FROM [JA1ABC] WHERE [CODE] LIKE '100[01]' AND "
                                   "[DATE] < #2024/5/1 10:01#"),
              0);
    EXPECT_EQ(doc.RowCount(), 2);
    EXPECT_TRUE(ui.asked.empty()) << (ui.asked.empty() ? "" : ui.asked[0].text);

    EXPECT_EQ(doc.ExecuteDirectSql("UPDATE [JA1ABC] SET [NOSUCH] = 1"), 1);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_NE(ui.asked[0].text.find("NOSUCH"), std::string::npos) << ui.asked[0].text;
    EXPECT_EQ(doc.RowCount(), 2);
}

// An import runs inside the document's transaction: ｷｬﾝｾﾙ (any answer but OK) or 中断 takes back
// every row it added, and 完了 keeps them, numbered on from the log's own.
TEST_P(LogOnEveryEngineTest, AnImportIsRolledBackUnlessItIsCompleted) {
    ASSERT_TRUE(OpenNewLog());
    CQsoRecord first = MakeQso("JA1XYZ", "1001", 0);
    ASSERT_EQ(doc.StoreQso(first), 0);

    std::vector<CQsoRecord> file;
    for (int i = 0; i < 3; ++i) file.push_back(MakeQso("JA2IM" + std::to_string(i), "1002", i + 1));
    int added = -1;
    int answer = IDCANCEL;
    int abortAt = -1;
    ui.onDialog = [&](CDialogModel& model) {
        auto* import = dynamic_cast<CImportModel*>(&model);
        if (import == nullptr) return IDCANCEL;
        CQsoImportItems items;
        items.count = static_cast<int>(file.size());
        items.record = [&](int item) { return &file[static_cast<std::size_t>(item)]; };
        CQsoImport run(*import->document.GetLogSet(), import->document.Call());
        bool abort = false;
        const auto progress = [&](const CImportProgress& at) { abort = abortAt == at.index; };
        added = run.Run(items, true, progress, &abort).imported;
        return answer;
    };

    EXPECT_TRUE(doc.OnCommand(ID_IMPORT_TEXT));
    EXPECT_EQ(added, 3);
    EXPECT_EQ(doc.RowCount(), 1);
    EXPECT_TRUE(ui.asked.empty()) << (ui.asked.empty() ? "" : ui.asked[0].text);

    // 中断 at the third row takes back the two before it, even when the dialog then ends with 完了.
    answer = IDOK;
    abortAt = 2;
    EXPECT_TRUE(doc.OnCommand(ID_IMPORT_TEXT));
    EXPECT_EQ(doc.RowCount(), 1);
    EXPECT_TRUE(ui.asked.empty()) << (ui.asked.empty() ? "" : ui.asked[0].text);

    abortAt = -1;
    EXPECT_TRUE(doc.OnCommand(ID_IMPORT_TEXT));
    EXPECT_EQ(added, 3);
    EXPECT_EQ(doc.RowCount(), 4);
    EXPECT_EQ(file.back().NO, 4);
    EXPECT_TRUE(ui.asked.empty()) << (ui.asked.empty() ? "" : ui.asked[0].text);
}

}  // namespace
