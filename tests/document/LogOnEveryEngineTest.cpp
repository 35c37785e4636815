#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "document/DialogModels.h"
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
#include "toolkit/db/DBException.h"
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
    for (const auto& [code, expected] :
         {std::pair{"1001", QsoStatus::qso}, std::pair{"1002", QsoStatus::first}}) {
        const CQsoStatusResult status =
            ComputeQsoStatus(*doc.GetDatabase(), "JA1ABC", code, "CW", std::nullopt);
        EXPECT_EQ(status.status, expected) << code;
        EXPECT_EQ(status.failure, "") << code;
    }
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

// Only a missing table is offered to be made. A table of the log's name that is there and
// cannot be read (a view over a table that is gone; on PostgreSQL a table the user may not read)
// is reported, in Japanese with the engine's words after it, the log does not open, and the
// table is left as it was.
TEST_P(LogOnEveryEngineTest, ATableThatIsThereButCannotBeReadIsNotOfferedToBeMade) {
    ASSERT_TRUE(OpenNewLog());
    const std::string connect = GetParam().make(dir.File("Korvane.db"));
    const std::string settings = doc.GetPathName();
    const bool postgres = GetParam().name == PostgresThroughOdbc().name;
    const struct Case {
        const char* name;
        const char* call;
        // Opens the log; what the program asked on the way goes to asked.
        std::function<bool(std::vector<CScriptedUi::Asked>& asked)> open;
    } cases[] = {
        {"a new log over another table", "JA2XYZ",
         [&](std::vector<CScriptedUi::Asked>& asked) {
             return MakeNewLog(doc, ui, dir.Path(), "JA2XYZ", connect, &asked);
         }},
        {"the log's own table replaced", "JA1ABC",
         [&](std::vector<CScriptedUi::Asked>& asked) {
             ui.asked.clear();
             const bool opened = doc.OnOpenDocument(settings);
             asked = ui.asked;
             return opened;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!doc.IsLogOpen()) ASSERT_TRUE(doc.OnOpenDocument(settings));
        const std::string table = std::string("[") + c.call + "]";
        ASSERT_EQ(doc.ExecuteDirectSql("DROP TABLE IF EXISTS " + table), 0);
        if (postgres) {
            ASSERT_EQ(doc.ExecuteDirectSql("CREATE TABLE " + table + " ([CODE] varchar(10))"), 0);
            ASSERT_EQ(doc.ExecuteDirectSql("REVOKE ALL ON " + table + " FROM CURRENT_USER"), 0);
        } else {
            ASSERT_EQ(doc.ExecuteDirectSql("CREATE TABLE [gone] ([CODE] varchar(10))"), 0);
            ASSERT_EQ(doc.ExecuteDirectSql("CREATE VIEW " + table + " AS SELECT * FROM [gone]"), 0);
            ASSERT_EQ(doc.ExecuteDirectSql("DROP TABLE [gone]"), 0);
        }
        std::vector<CScriptedUi::Asked> asked;
        ui.Answer(IDYES);  // were the table offered to be made
        EXPECT_FALSE(c.open(asked));
        ui.DropUnusedAnswers();
        ASSERT_EQ(asked.size(), 1u);
        const std::string lead = std::string("ログのテーブル ") + c.call +
                                 " はありますが、QSO のテーブルとして読み込めません。\n"
                                 "ログを開きませんでした。テーブルは変更していません。\n\n";
        EXPECT_EQ(asked[0].text.substr(0, lead.size()), lead) << asked[0].text;
        EXPECT_GT(asked[0].text.size(), lead.size());  // the engine's own words
        EXPECT_EQ(asked[0].type, mb::OK);
        EXPECT_FALSE(doc.IsLogOpen());

        // Still there, and still not readable.
        CDatabase database;
        database.OpenEx(connect);
        EXPECT_TRUE(database.HasTable(c.call));
        EXPECT_THROW(database.ExecuteSQL("SELECT * FROM " + table), CDBException);
    }
}

// BEGIN typed into SQL文の実行 and the dialog closed: the transaction it began is ended there,
// rolled back unless the operator asks for it to be committed, and the program's own saves go
// through as before.
TEST_P(LogOnEveryEngineTest, ATransactionLeftOpenInTheSqlDialogIsEndedWhenItCloses) {
    ASSERT_TRUE(OpenNewLog());
    const struct Case {
        const char* name;
        int answer;
        std::vector<std::string> said;  // after the question
        long rows;                      // of the log after the dialog
    } cases[] = {
        {"いいえ rolls it back",
         IDNO,
         {"SQL 文で開始したトランザクションを取り消しました (ROLLBACK)。\n"
          "開始してからの変更はログに書き込まれていません。"},
         0},
        {"はい commits it",
         IDYES,
         {"SQL 文で開始したトランザクションを確定しました (COMMIT)。"},
         1},
    };
    long stored = 0;
    int number = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.asked.clear();
        ui.onDialog = [&](CDialogModel& model) {
            auto& sql = dynamic_cast<CDirectSqlModel&>(model);
            EXPECT_EQ(sql.Run("BEGIN"), 0);
            EXPECT_EQ(sql.Run("INSERT INTO [JA1ABC] ([NO], [CALL], [DATE]) VALUES (" +
                              std::to_string(++number) + ", 'JA7TXN', '2024-06-01 10:00:00')"),
                      0);
            return IDCANCEL;
        };
        ui.Answer(c.answer);
        EXPECT_TRUE(doc.OnCommand(ID_DIRECT_SQL));
        ASSERT_GE(ui.asked.size(), 1u);
        EXPECT_EQ(ui.asked[0].text,
                  "SQL 文で開始したトランザクションが終了していません。\n"
                  "変更を確定 (COMMIT) しますか？\n\n"
                  "「いいえ」を選ぶと、開始してからの変更をすべて取り消します (ROLLBACK)。");
        EXPECT_EQ(ui.asked[0].type, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2);
        std::vector<std::string> said;
        for (std::size_t i = 1; i < ui.asked.size(); ++i) said.push_back(ui.asked[i].text);
        EXPECT_EQ(said, c.said);
        EXPECT_FALSE(doc.GetDatabase()->HasStatementTransaction());
        stored += c.rows;
        EXPECT_EQ(doc.RowCount(), stored);

        ui.asked.clear();
        CQsoRecord r = MakeQso("JA1XYZ", "1001", 0);
        EXPECT_EQ(doc.StoreQso(r), 0);
        EXPECT_TRUE(ui.asked.empty()) << (ui.asked.empty() ? "" : ui.asked[0].text);
        EXPECT_EQ(doc.RowCount(), ++stored);
    }
    // Ended by the operator, nothing is left to ask about.
    ui.asked.clear();
    ui.onDialog = [&](CDialogModel& model) {
        auto& sql = dynamic_cast<CDirectSqlModel&>(model);
        EXPECT_EQ(sql.Run("BEGIN"), 0);
        EXPECT_EQ(sql.Run("COMMIT"), 0);
        return IDCANCEL;
    };
    EXPECT_TRUE(doc.OnCommand(ID_DIRECT_SQL));
    EXPECT_TRUE(ui.asked.empty()) << (ui.asked.empty() ? "" : ui.asked[0].text);
}

}  // namespace
