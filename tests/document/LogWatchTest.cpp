#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "document/DialogModels.h"
#include "document/EntryFormDocument.h"
#include "document/KorvaneDoc.h"
#include "document/LogWatch.h"
#include "form/EntryForm.h"
#include "support/EngineConnects.h"
#include "support/FormHints.h"
#include "support/NewLog.h"
#include "support/PostgresPasswordFile.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "toolkit/db/ConnectPassword.h"

// Two stations on one log: this program's document with its form, and another station's
// program, each with its own connection. What the other station saves reaches this program's
// log at its next look, without its operator saving or moving, and the form keeps what is typed.

namespace {

CQsoRecord MakeQso(const std::string& call, int minute) {
    CQsoRecord r;
    r.CALL = call;
    r.DATE = COrvDateTime(2024, 5, 1, 10, minute, 0);
    r.FREQ = "7.025";
    r.MODE = "CW";
    return r;
}

class LogWatchTest : public ::testing::TestWithParam<CEngineConnect> {
protected:
    void SetUp() override {
        if (const auto reason = GetParam().unavailable()) GTEST_SKIP() << *reason;
        ASSERT_TRUE(cwd.Entered());
        const std::string connect = GetParam().make(dir.File("Korvane.db"));
        passwords.emplace(dir, connect);
        doc.SetProgramFolder(dir.Path());
        doc.AddView(&formHints);
        ASSERT_TRUE(MakeNewLog(doc, ui, dir.Path(), "JA1ABC", connect));
        doc.SetNoBeforeCheck(1);
        for (const char* call : {"JA1AAA", "JA1BBB"}) {
            CQsoRecord r = MakeQso(call, 1);
            ASSERT_EQ(doc.StoreQso(r), 0);
        }
        // The other station's operator types the password when the server asks for one (a
        // PostgreSQL server finds it in its password file).
        ui.onDialog = [connect](CDialogModel& model) {
            auto* ask = dynamic_cast<CPasswordModel*>(&model);
            if (ask == nullptr) return IDCANCEL;
            ask->password = ConnectPassword(connect);
            return IDOK;
        };
        ASSERT_TRUE(other.OnOpenDocument(doc.GetPathName()));
        ui.onDialog = nullptr;
        ui.asked.clear();
    }
    void TearDown() override {
        other.DeleteContents();
        doc.DeleteContents();
        doc.RemoveView(&formHints);
        cwd.Restore();
    }

    // Looks at the log as the program's timer does, until it was read again or ten seconds
    // passed (a notice of the server comes a moment after the other station's commit).
    bool RefreshedWithin10s() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (RefreshIfChangedElsewhere(doc)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::vector<std::string> ListedCalls() {
        std::vector<std::string> calls;
        CKorvaneSet* log = doc.GetLogSet();
        for (long i = 1; i <= doc.RowCount(); ++i) {
            log->SetAbsolutePosition(i);
            CQsoRecord r;
            log->GetCurrentRecord(r);
            calls.push_back(r.CALL);
        }
        return calls;
    }

    CTempDir dir;
    CWorkingDir cwd{dir.Path()};
    std::optional<CPostgresPasswordFile> passwords;
    CScriptedUi ui;
    CKorvaneDoc doc;
    CEntryFormDocument formDocument{doc};
    CUiFormOperator formOperator;
    CEntryForm form{formDocument, formOperator};
    CFormHints formHints{form};
    CKorvaneDoc other;
};

INSTANTIATE_TEST_SUITE_P(Engines, LogWatchTest, ::testing::ValuesIn(EngineConnects()),
                         EngineConnectName);

// The operator types a QSO on work slot 1 while the other station saves two: the log shows them
// at the next look, and the form keeps its slot, its text and its edit, and saves its QSO once,
// numbered after theirs.
TEST_P(LogWatchTest, AnotherStationsSaveShowsAndTheTypedQsoKeepsItsPlace) {
    doc.GoToWorkSlot(1);
    form.TextEdited(ctlCall, "JA8WRK");
    form.FillDateTimeNow();
    ASSERT_TRUE(form.IsModified());
    EXPECT_FALSE(RefreshIfChangedElsewhere(doc));  // nobody else wrote

    for (const char* call : {"JA2OTH", "JA3OTH"}) {
        CQsoRecord r = MakeQso(call, 2);
        ASSERT_EQ(other.StoreQso(r), 0);
    }
    ASSERT_TRUE(RefreshedWithin10s());
    EXPECT_EQ(doc.RowCount(), 4);
    EXPECT_EQ(ListedCalls(), (std::vector<std::string>{"JA1AAA", "JA1BBB", "JA2OTH", "JA3OTH"}));
    EXPECT_EQ(doc.CurrentSlot(), 1);
    EXPECT_EQ(form.Text(ctlCall), "JA8WRK");
    EXPECT_TRUE(form.IsModified());
    EXPECT_TRUE(ui.asked.empty()) << ui.asked.front().text;

    form.Save();
    EXPECT_TRUE(ui.asked.empty()) << ui.asked.front().text;
    ASSERT_EQ(doc.RowCount(), 5);
    EXPECT_EQ(ListedCalls().back(), "JA8WRK");
    EXPECT_EQ(doc.GetLogSet()->m_record.NO, 5);
    EXPECT_EQ(doc.CurrentSlot(), 1);
    EXPECT_EQ(form.Text(ctlCall), "");
}

// This program's own saves are no news: the look after them reads nothing again.
TEST_P(LogWatchTest, OwnSavesAreNotReadAgain) {
    CQsoRecord r = MakeQso("JA4OWN", 3);
    ASSERT_EQ(doc.StoreQso(r), 0);
    EXPECT_FALSE(RefreshIfChangedElsewhere(doc));
    // The other station's next save is.
    CQsoRecord theirs = MakeQso("JA5OTH", 4);
    ASSERT_EQ(other.StoreQso(theirs), 0);
    ASSERT_TRUE(RefreshedWithin10s());
    EXPECT_EQ(ListedCalls(), (std::vector<std::string>{"JA1AAA", "JA1BBB", "JA4OWN", "JA5OTH"}));
}

// While this program's import dialog has its transaction open, nothing is read again beneath
// it; the other station's save shows once the dialog has ended.
TEST_P(LogWatchTest, NothingIsReadAgainWhileAnImportIsOpen) {
    bool refreshedInside = true;
    ui.onDialog = [&](CDialogModel&) {
        CQsoRecord r = MakeQso("JA6OTH", 5);
        EXPECT_EQ(other.StoreQso(r), 0);
        refreshedInside = RefreshIfChangedElsewhere(doc);
        return IDCANCEL;
    };
    CImportModel model(CImportModel::text, doc);
    doc.RunImportFrame(model);
    EXPECT_FALSE(refreshedInside);
    // The dialog's end read the log already; a look finds it as it is.
    EXPECT_EQ(ListedCalls(), (std::vector<std::string>{"JA1AAA", "JA1BBB", "JA6OTH"}));
}

}  // namespace
