#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/DialogModels.h"
#include "document/EntryFormDocument.h"
#include "document/KorvaneDoc.h"
#include "form/EntryForm.h"
#include "support/EngineConnects.h"
#include "support/FormHints.h"
#include "support/ForwardingConnection.h"
#include "support/GuardedEngine.h"
#include "support/NewLog.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "toolkit/db/DBException.h"

// The server of a shared log restarts, or goes away for a while, beneath a running program: the
// operator's next action connects again and goes on, and while the server is still away the
// operator is told so in Japanese and loses nothing typed.

namespace {

// Ahead of the real engines: the connections it opens can be cut all at once (a server
// restart), after which they fail as a lost connection does, and new ones can be refused while
// the server is "away".
class CServerLink {
public:
    CServerLink()
        : m_state(std::make_shared<State>()),
          m_install({"Server link", [](const CConnectString&) { return true; },
                     [state = m_state, this](std::string_view connect) {
                         if (state->away) {
                             CDBException e(DB_ERROR_ENGINE_FAILURE,
                                            "could not connect to server: Connection refused",
                                            "08001");
                             throw e;
                         }
                         ++state->opened;
                         return std::unique_ptr<IDbConnection>(
                             std::make_unique<CCutConnection>(state, m_install.OpenBelow(connect)));
                     }}) {}

    // Every connection open now is lost; with away, new ones are refused until Back().
    void Restart(bool away) {
        ++m_state->cuts;
        m_state->away = away;
    }
    void Back() { m_state->away = false; }
    int Opened() const { return m_state->opened; }

private:
    struct State {
        int cuts = 0;
        bool away = false;
        int opened = 0;
    };

    class CCutConnection final : public CForwardingConnection {
    public:
        CCutConnection(std::shared_ptr<State> state, std::unique_ptr<IDbConnection> inner)
            : CForwardingConnection(std::move(inner)),
              m_state(std::move(state)),
              m_cuts(m_state->cuts) {}
        void BeginTrans() override {
            Check();
            CForwardingConnection::BeginTrans();
        }
        void ExecuteSQL(std::string_view sql) override {
            Check();
            CForwardingConnection::ExecuteSQL(sql);
        }
        std::unique_ptr<IDbCursor> OpenCursor(std::string_view sql, CursorKind kind,
                                              bool readOnly) override {
            Check();
            return CForwardingConnection::OpenCursor(sql, kind, readOnly);
        }
        bool ChangedElsewhere() override {
            Check();
            return CForwardingConnection::ChangedElsewhere();
        }

    private:
        // As psqlODBC says it once the server has gone.
        void Check() const {
            if (m_state->cuts == m_cuts) return;
            CDBException e(DB_ERROR_ENGINE_FAILURE, "The connection has been lost", "08S01");
            e.m_cause = DbCause::connectionLost;
            throw e;
        }
        std::shared_ptr<State> m_state;
        int m_cuts;
    };

    std::shared_ptr<State> m_state;
    CDbEngineInstall m_install;
};

class ReconnectTest : public ::testing::TestWithParam<CEngineConnect> {
protected:
    void SetUp() override {
        if (const auto reason = GetParam().unavailable()) GTEST_SKIP() << *reason;
        ASSERT_TRUE(cwd.Entered());
        doc.SetProgramFolder(dir.Path());
        doc.AddView(&formHints);
        ASSERT_TRUE(
            MakeNewLog(doc, ui, dir.Path(), "JA1ABC", GetParam().make(dir.File("Korvane.db"))));
        doc.SetNoBeforeCheck(1);
        Type("JA1AAA");
        form.Save();
        ASSERT_EQ(doc.RowCount(), 1);
        ui.asked.clear();
    }
    void TearDown() override {
        doc.DeleteContents();
        doc.RemoveView(&formHints);
        cwd.Restore();
    }

    // A QSO typed on work slot 1.
    void Type(const char* call) {
        doc.GoToWorkSlot(1);
        form.TextEdited(ctlCall, call);
        form.FillDateTimeNow();
    }
    std::vector<std::string> Said() {
        std::vector<std::string> texts;
        for (const CScriptedUi::Asked& asked : ui.asked) texts.push_back(asked.text);
        ui.asked.clear();
        return texts;
    }

    CTempDir dir;
    CWorkingDir cwd{dir.Path()};
    CServerLink server;
    CScriptedUi ui;
    CKorvaneDoc doc;
    CEntryFormDocument formDocument{doc};
    CUiFormOperator formOperator;
    CEntryForm form{formDocument, formOperator};
    CFormHints formHints{form};
};

INSTANTIATE_TEST_SUITE_P(Engines, ReconnectTest, ::testing::ValuesIn(EngineConnects()),
                         EngineConnectName);

// The server restarted between two saves: the save connects again and goes through, no
// question asked and nothing said, and the log reads on.
TEST_P(ReconnectTest, ASaveAfterAServerRestartConnectsAgainAndIsStored) {
    Type("JA2BBB");
    server.Restart(false);
    const int opened = server.Opened();
    form.Save();
    EXPECT_EQ(Said(), std::vector<std::string>{});
    EXPECT_GT(server.Opened(), opened);
    EXPECT_FALSE(doc.ConnectionLost());
    EXPECT_EQ(doc.RowCount(), 2);
    EXPECT_EQ(doc.CurrentSlot(), 1);
    EXPECT_EQ(form.Text(ctlCall), "");
    doc.MoveTo(2);
    EXPECT_EQ(doc.CurrentRecord().CALL, "JA2BBB");
    EXPECT_EQ(doc.CurrentRecord().NO, 2);
}

// While the server is still away the operator is told, in Japanese, that the QSO was not saved
// and stays on the form; once it is back, the next save connects and stores it.
TEST_P(ReconnectTest, WhileTheServerIsAwayTheTypedQsoStaysAndIsSavedWhenItIsBack) {
    Type("JA3CCC");
    server.Restart(true);
    form.Save();
    const std::string away =
        "データベースとの接続が切れているため、QSO を保存できませんでした。\n"
        "QSO はフォームに残っています。\n"
        "サーバーに接続し直せませんでした。サーバーが動いているか、ネットワークを確かめてから、"
        "もう一度試してください。\n\n"
        "could not connect to server: Connection refused";
    EXPECT_EQ(Said(), std::vector<std::string>{away});
    EXPECT_TRUE(doc.ConnectionLost());
    EXPECT_EQ(doc.CurrentSlot(), 1);
    EXPECT_EQ(form.Text(ctlCall), "JA3CCC");
    EXPECT_TRUE(form.IsModified());

    // Still away: the next try says so again, and keeps the QSO.
    form.Save();
    EXPECT_EQ(Said(), std::vector<std::string>{away});
    EXPECT_EQ(form.Text(ctlCall), "JA3CCC");

    server.Back();
    form.Save();
    EXPECT_EQ(Said(), std::vector<std::string>{});
    EXPECT_FALSE(doc.ConnectionLost());
    EXPECT_EQ(doc.RowCount(), 2);
    EXPECT_EQ(form.Text(ctlCall), "");
    doc.MoveTo(2);
    EXPECT_EQ(doc.CurrentRecord().CALL, "JA3CCC");
}

// An edit of a stored row, saved after the restart, writes over that row.
TEST_P(ReconnectTest, AnEditOfAStoredRowIsSavedOverItAfterARestart) {
    doc.MoveTo(1);
    ASSERT_TRUE(form.CanModify());
    form.Modify();
    form.TextEdited(ctlCall, "JA1EDT");
    server.Restart(false);
    form.Save();
    EXPECT_EQ(Said(), std::vector<std::string>{});
    EXPECT_EQ(doc.RowCount(), 1);
    doc.MoveTo(1);
    EXPECT_EQ(doc.CurrentRecord().CALL, "JA1EDT");
    EXPECT_EQ(doc.CurrentRecord().NO, 1);
}

}  // namespace

namespace {

// The real thing on PostgreSQL: the server ends the program's session (as a restart does), and
// the next save connects again and is stored.
class PostgresReconnectTest : public ReconnectTest {};

INSTANTIATE_TEST_SUITE_P(Postgres, PostgresReconnectTest, ::testing::Values(PostgresThroughOdbc()),
                         EngineConnectName);

TEST_P(PostgresReconnectTest, ASessionTheServerEndedIsConnectedAgainBySave) {
    CRecordset who(doc.GetDatabase());
    who.Open(CRecordset::forwardOnly, "SELECT pg_backend_pid()", CRecordset::readOnly);
    ASSERT_FALSE(who.IsEOF());
    const auto pid = std::get<std::int64_t>(who.GetRowValues()[0]);
    who.Close();
    {
        CDatabase admin;
        admin.OpenEx(GetParam().make(dir.File("admin.db")));
        admin.ExecuteSQL("SELECT pg_terminate_backend(" + std::to_string(pid) + ")");
    }
    Type("JA4DDD");
    form.Save();
    EXPECT_EQ(Said(), std::vector<std::string>{});
    EXPECT_EQ(doc.RowCount(), 2);
    doc.MoveTo(2);
    EXPECT_EQ(doc.CurrentRecord().CALL, "JA4DDD");
}

}  // namespace

namespace {

// The password typed for the log is held while the program runs: connecting again after a
// restart of the server asks nothing and gives the driver that password.
TEST(ReconnectPasswordTest, AHeldPasswordIsGivenAgainWithoutAsking) {
    CTempDir dir;
    CWorkingDir cwd{dir.Path()};
    ASSERT_TRUE(cwd.Entered());
    CGuardedEngine guarded;
    CServerLink server;  // ahead of the guarded engine: its connections are the ones cut
    CScriptedUi ui;
    CKorvaneDoc doc;
    doc.SetProgramFolder(dir.Path());
    ASSERT_TRUE(MakeNewLog(doc, ui, dir.Path(), "JA1ABC",
                           "ODBC;Driver=Guarded;Database=" + dir.File("club.db") +
                               ";UID=ja1abc;PWD=" + kGuardedPassword + ";"));
    doc.SetNoBeforeCheck(1);
    ui.dialogs.clear();
    guarded.given.clear();
    server.Restart(false);
    CQsoRecord r;
    r.CALL = "JA2BBB";
    r.DATE = COrvDateTime(2024, 5, 1, 10, 0, 0);
    EXPECT_EQ(doc.StoreQso(r), 0);
    EXPECT_TRUE(ui.asked.empty()) << ui.asked.front().text;
    EXPECT_TRUE(std::find(ui.dialogs.begin(), ui.dialogs.end(), CPasswordModel::kName) ==
                ui.dialogs.end());
    ASSERT_FALSE(guarded.given.empty());
    EXPECT_EQ(guarded.given.front(), kGuardedPassword);
    EXPECT_EQ(doc.RowCount(), 1);
    doc.DeleteContents();
    cwd.Restore();
}

}  // namespace
