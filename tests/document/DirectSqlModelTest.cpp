#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/DialogModels.h"
#include "document/KorvaneDoc.h"
#include "support/NewLog.h"
#include "support/RecordingView.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "toolkit/db/DBException.h"
#include "toolkit/docview/CommandIds.h"

namespace {

// A new log JA1ABC with two QSOs.
class DirectSqlModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cwd.Entered());
        doc.AddView(&view);
        ASSERT_TRUE(MakeNewLog(doc, ui, dir.Path()));
        for (const char* call : {"JA1XYZ", "JA2AAA"}) {
            CQsoRecord r;
            r.CALL = call;
            r.DATE = COrvDateTime(2024, 5, 1, 10, static_cast<int>(doc.RowCount()), 0);
            ASSERT_EQ(doc.StoreQso(r), 0);
        }
        view.hints.clear();
        ui.asked.clear();
    }
    void TearDown() override {
        doc.DeleteContents();
        cwd.Restore();
    }

    // The direct SQL command, its dialog answered by run, which gets the model.
    void Command(const std::function<void(const CDirectSqlModel&)>& run) {
        ui.onDialog = [run](CDialogModel& model) {
            run(dynamic_cast<CDirectSqlModel&>(model));
            return IDCANCEL;  // the dialog only closes
        };
        ASSERT_TRUE(doc.OnCommand(ID_DIRECT_SQL));
    }

    long CountIn(const std::string& where) {
        CKorvaneSet set(doc.GetDatabase());
        set.Open(CRecordset::useDefaultType, "SELECT * FROM [JA1ABC] WHERE " + where);
        return set.CountRows();
    }

    CTempDir dir;
    CWorkingDir cwd{dir.Path()};
    CScriptedUi ui;
    CRecordingView view;
    CKorvaneDoc doc;
};

}  // namespace

TEST_F(DirectSqlModelTest, StatementsTakeEffectAsTheyRunAndTheLogIsReadAgainOnClosing) {
    Command([&](const CDirectSqlModel& model) {
        EXPECT_EQ(model.Run("INSERT INTO [JA1ABC] ([NO], [CALL], [DATE]) "
                            "VALUES (7, 'JR3QQQ', '2024-06-01 09:00:00')"),
                  0);
        EXPECT_EQ(model.Run("UPDATE [JA1ABC] SET [NAME]='Taro' WHERE [CALL]='JA1XYZ'"), 0);
        EXPECT_EQ(model.Run("SELECT * FROM [JA1ABC]"), 0);  // runs; nothing is shown
        // Each took effect at once; the log itself is read again only after the dialog.
        EXPECT_EQ(CountIn("[CALL]='JR3QQQ'"), 1);
        EXPECT_EQ(CountIn("[NAME]='Taro'"), 1);
        EXPECT_EQ(doc.RowCount(), 2);
        EXPECT_TRUE(view.hints.empty());
    });
    EXPECT_EQ(doc.RowCount(), 3);
    EXPECT_EQ(view.hints, std::vector<std::string>{"7:3"});
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(DirectSqlModelTest, ADatabaseErrorIsShownWithItsCauseAndTheEnginesOwnMessage) {
    std::string engineMessage;
    try {
        doc.GetDatabase()->ExecuteSQL("DELETE FROM [nowhere]");
    } catch (const CDBException& e) {
        engineMessage = e.ErrorMessage();
    }
    ASSERT_FALSE(engineMessage.empty());
    Command([&](const CDirectSqlModel& model) {
        EXPECT_EQ(model.Run("DELETE FROM [nowhere]"), 1);
        // Statements before the failing one in the same text stay done: there is no
        // transaction around them.
        EXPECT_EQ(model.Run("DELETE FROM [JA1ABC] WHERE [CALL]='JA2AAA'; DELETE FROM [nowhere]"),
                  1);
    });
    ASSERT_EQ(ui.asked.size(), 2u);
    for (const CScriptedUi::Asked& asked : ui.asked) {
        EXPECT_EQ(asked.text,
                  "SQL 文を実行できませんでした。\n"
                  "データベースにテーブルまたは列がありません。\n" +
                      engineMessage);
        EXPECT_EQ(asked.type, mb::OK);
    }
    EXPECT_EQ(doc.RowCount(), 1);
}

TEST_F(DirectSqlModelTest, ATextOfBlanksRunsNothingAndSaysNothing) {
    Command([&](const CDirectSqlModel& model) {
        for (const char* text : {"", "  ", "\n\t \r\n"}) EXPECT_EQ(model.Run(text), 0);
    });
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(doc.RowCount(), 2);
}
