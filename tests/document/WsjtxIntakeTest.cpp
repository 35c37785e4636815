#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "document/KorvaneDoc.h"
#include "document/WsjtxIntake.h"
#include "support/ChildProcess.h"
#include "support/FaultyEngine.h"
#include "support/NewLog.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "support/WsjtxWriter.h"
#include "toolkit/db/DBException.h"
#include "util/OrvProfile.h"

// QSOs logged in WSJT-X as the log takes them: through the log's own store, once each, the
// texts of QSO Logged kept, a QSO that cannot be stored kept to be stored again, and the QSO
// being typed left where it is.

namespace {

using namespace std::chrono_literals;

CWsjtxMessage Message(const CWsjtxBytes& datagram) {
    CWsjtxRead read = WsjtxReadMessage(datagram);
    EXPECT_TRUE(read.message) << read.refusal;
    return read.message ? *read.message : CWsjtxMessage();
}

CWsjtxTestQso JapaneseQso() {
    CWsjtxTestQso qso;
    qso.name = "太郎";
    qso.comments = "初めての FT8";
    return qso;
}

class WsjtxIntakeTest : public ::testing::Test {
protected:
    CTempDir dir;
    CWorkingDir cwd{dir.Path()};
    CScriptedUi ui;
    CKorvaneDoc doc;

    void SetUp() override { ASSERT_TRUE(MakeNewLog(doc, ui, dir.Path())); }
    CWsjtxIntake& Intake() { return doc.Wsjtx(); }

    // "NO CALL DATE FREQ MODE NAME REM1" of every row, in [NO] order.
    std::vector<std::string> Rows() {
        CKorvaneSet rows(doc.GetDatabase());
        rows.Open(CRecordset::dynaset, "SELECT * FROM [JA1ABC] ORDER BY [NO]");
        std::vector<std::string> texts;
        for (; !rows.IsEOF(); rows.MoveNext()) {
            const CQsoRecord& r = rows.m_record;
            texts.push_back(std::to_string(r.NO) + " " + r.CALL + " " +
                            r.DATE.Format("%Y-%m-%d %H:%M:%S") + " " + r.FREQ + " " + r.MODE + " " +
                            r.NAME + " " + r.REM1);
        }
        return texts;
    }
    void StoreTyped(const char* call, int minute) {
        CQsoRecord r;
        r.CALL = call;
        r.DATE = COrvDateTime(2024, 4, 1, 12, minute, 0);
        r.FREQ = "7.041";
        r.MODE = "A1";
        ASSERT_EQ(doc.StoreQso(r), 0);
    }
    CWsjtxSettings ListeningOn(int port) {
        CWsjtxSettings s;
        s.enabled = true;
        s.endpoint.port = port;
        return s;
    }
};

}  // namespace

TEST_F(WsjtxIntakeTest, BothMessagesOfOneQsoMakeOneRowWithTheTextsOfQsoLogged) {
    StoreTyped("JA2AAA", 0);
    Intake().Take(Message(WsjtxQsoLogged(JapaneseQso())));
    Intake().Take(Message(WsjtxLoggedAdif(JapaneseQso())));
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "1 JA2AAA 2024-04-01 12:00:00 7.041 A1  ",
                          "2 JA1XYZ 2024-05-01 19:30:15 14.0755 FT8 太郎 初めての FT8",
                      }));
    EXPECT_EQ(Intake().Stored(), 1);
    EXPECT_EQ(Intake().Repeats(), 1);
    EXPECT_EQ(doc.RowCount(), 2);
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(WsjtxIntakeTest, QsoLoggedAfterLoggedAdifStillPutsItsTextsIntoTheRow) {
    Intake().Take(Message(WsjtxLoggedAdif(JapaneseQso())));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 JA1XYZ 2024-05-01 19:30:15 14.0755 FT8 ?? "
                                                "???? FT8"}));
    Intake().Take(Message(WsjtxQsoLogged(JapaneseQso())));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 JA1XYZ 2024-05-01 19:30:15 14.0755 FT8 太郎 "
                                                "初めての FT8"}));
    // A relay sends Logged ADIF again: the texts stay.
    Intake().Take(Message(WsjtxLoggedAdif(JapaneseQso())));
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0].substr(Rows()[0].find("太郎")), "太郎 初めての FT8");
    EXPECT_EQ(Intake().Repeats(), 2);
}

TEST_F(WsjtxIntakeTest, RepeatsAreCountedAndOtherQsosStored) {
    CWsjtxTestQso a;
    CWsjtxTestQso later = a;
    later.minute += 2;  // the same station again, two minutes on
    CWsjtxTestQso band = a;
    band.txHz = 7075500;
    CWsjtxTestQso close = a;
    close.second = 55;  // 40 s after: the same QSO, logged again
    for (const CWsjtxTestQso& q : {a, a, later, band, close, a})
        Intake().Take(Message(WsjtxQsoLogged(q)));
    EXPECT_EQ(Intake().Stored(), 3);
    EXPECT_EQ(Intake().Repeats(), 3);
    EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(WsjtxIntakeTest, AQsoTheLogAlreadyHoldsIsARepeatAlsoAfterARestart) {
    Intake().Take(Message(WsjtxQsoLogged(CWsjtxTestQso())));
    Intake().ForgetLog();  // as when the log is opened again
    Intake().Take(Message(WsjtxLoggedAdif(CWsjtxTestQso())));
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Intake().Repeats(), 1);
}

TEST_F(WsjtxIntakeTest, TheModeIsSpeltAsTheLogsRowsSpellIt) {
    StoreTyped("JA2AAA", 0);  // "A1": designators
    CWsjtxTestQso cw;
    cw.mode = "CW";
    Intake().Take(Message(WsjtxQsoLogged(cw)));
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_NE(Rows()[1].find(" A1 "), std::string::npos) << Rows()[1];
}

TEST_F(WsjtxIntakeTest, TheQsoBeingTypedKeepsItsSlotAndText) {
    StoreTyped("JA2AAA", 0);
    doc.GoToWorkSlot(3);
    doc.Slot(3).CALL = "JA8WRK";
    doc.Slot(3).modified = 1;
    const long before = doc.Position();
    Intake().Take(Message(WsjtxQsoLogged(CWsjtxTestQso())));
    EXPECT_EQ(doc.RowCount(), 2);
    EXPECT_EQ(doc.CurrentSlot(), 3);
    EXPECT_EQ(doc.Position(), before + 1);
    EXPECT_EQ(doc.Slot(3).CALL, "JA8WRK");
    EXPECT_EQ(doc.Slot(3).modified, 1);
}

TEST_F(WsjtxIntakeTest, AQsoThatCannotBeStoredIsKeptAndStoredOnRetry) {
    CFaultyEngine engine;
    CKorvaneDoc other;  // on the faulty engine from its connection on
    CScriptedUi otherUi;
    ASSERT_TRUE(MakeNewLog(other, otherUi, dir.Path(), "JA2ABC"));
    const struct {
        const char* name;
        DbCall call;
        bool locked;
    } cases[] = {
        {"the insert fails", DbCall::insert, false},
        {"another program holds the log", DbCall::begin, true},
        {"the commit fails", DbCall::commit, false},
    };
    int minute = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        otherUi.asked.clear();
        CWsjtxTestQso qso = JapaneseQso();
        qso.minute = minute += 5;
        if (c.locked)
            engine.FailLocked(c.call, 1, "database is locked");
        else
            engine.Fail(c.call, 1, DB_ERROR_ENGINE_FAILURE, "ディスクがいっぱいです。");
        const long rows = other.RowCount();
        other.Wsjtx().Take(Message(WsjtxQsoLogged(qso)));
        EXPECT_FALSE(engine.Pending());
        ASSERT_EQ(other.Wsjtx().Pending().size(), 1u);
        EXPECT_EQ(other.Wsjtx().Pending()[0].qso.NAME, "太郎");
        EXPECT_EQ(other.RowCount(), rows);
        // No box in the operator's way: the status bar says it.
        EXPECT_TRUE(otherUi.asked.empty());
        ASSERT_FALSE(otherUi.statusTexts.empty());
        EXPECT_NE(otherUi.statusTexts.back().find("保存できませんでした"), std::string::npos);

        // Logged ADIF of it comes while it waits: a repeat, not a second entry.
        other.Wsjtx().Take(Message(WsjtxLoggedAdif(qso)));
        EXPECT_EQ(other.Wsjtx().Pending().size(), 1u);

        EXPECT_EQ(other.Wsjtx().Retry(), 0u);
        EXPECT_EQ(other.RowCount(), rows + 1);
    }
    EXPECT_EQ(other.Wsjtx().Stored(), 3);
}

TEST_F(WsjtxIntakeTest, WhileAnImportHoldsTheLogAQsoWaitsAndGoesInAfterIt) {
    ASSERT_TRUE(doc.GetDatabase()->BeginTrans());
    Intake().Take(Message(WsjtxQsoLogged(CWsjtxTestQso())));
    ASSERT_EQ(Intake().Pending().size(), 1u);
    EXPECT_TRUE(Intake().Pending()[0].waitingForImport);
    ASSERT_TRUE(doc.GetDatabase()->Rollback());  // the import cancelled
    Intake().Take(Message(WsjtxHeartbeat()));
    EXPECT_TRUE(Intake().Pending().empty());
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(WsjtxIntakeTest, TheStationBeingWorkedIsLookedUpWithoutTouchingTheForm) {
    CQsoRecord before;
    before.CALL = "JH3QRP";
    before.DATE = COrvDateTime(2023, 1, 2, 3, 4, 5);
    before.FREQ = "14.074";
    before.MODE = "FT8";
    before.CODE = "2501";
    before.NAME = "花子";
    before.QSL = "J";
    before.SEND = "J";
    ASSERT_EQ(doc.StoreQso(before), 0);
    doc.GoToWorkSlot(1);
    doc.Slot(1).CALL = "JA8WRK";
    doc.Slot(1).modified = 1;
    CWsjtxSettings s;
    s.lookUpStatusCall = true;
    Intake().Apply(s);  // not listening, only the look-up on
    ui.statusTexts.clear();

    Intake().Take(Message(WsjtxStatus("JH3QRP", 14074000, "FT8")));
    EXPECT_EQ(doc.Search(0).ResultCount(), 1);
    ASSERT_FALSE(ui.statusTexts.empty());
    EXPECT_EQ(ui.statusTexts.back(), "WSJT-X: JH3QRP 2501 Wkd");
    EXPECT_EQ(doc.Slot(1).CALL, "JA8WRK");
    EXPECT_EQ(doc.Slot(1).NAME, "");
    EXPECT_EQ(doc.CurrentSlot(), 1);

    // Off, nothing is looked up.
    s.lookUpStatusCall = false;
    Intake().Apply(s);
    doc.CloseSearches();
    Intake().Take(Message(WsjtxStatus("JH3QRQ")));
    Intake().Take(Message(WsjtxStatus("JH3QRP")));
    EXPECT_EQ(doc.Search(0).ResultCount(), 0);
}

// The whole way: WSJT-X's stand-in as a process of its own, over UDP on the loopback, into the
// listener's thread and through the posts to the document.
TEST_F(WsjtxIntakeTest, WhatAnotherProcessSendsIsStoredOnce) {
    const int port = WsjtxFreePort();
    ui.HoldPosts(true);
    Intake().Apply(ListeningOn(port));
    ASSERT_TRUE(Intake().Listening()) << Intake().StartProblem();
    const auto send = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {KORVANE_WSJTX_SEND_PROGRAM, std::to_string(port)});
        CChildProcess sender(args, dir.File("sender.txt"));
        sender.CloseInput();
        EXPECT_EQ(sender.WaitUntil(std::chrono::steady_clock::now() + 30s), 0) << sender.Output();
    };

    send({"pair"});
    ASSERT_TRUE(ui.RunPostedUntil([&] { return Intake().Repeats() == 1; }, 20s));
    EXPECT_EQ(
        Rows(),
        (std::vector<std::string>{"1 JA1XYZ 2024-05-01 19:30:15 14.0755 FT8 太郎 初めての FT8"}));

    send({"garbage"});
    // Its last datagram is the QSO once more.
    ASSERT_TRUE(ui.RunPostedUntil([&] { return Intake().Repeats() == 2; }, 20s));
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_GT(Intake().DatagramsRefused(), 50);
    EXPECT_TRUE(ui.asked.empty());

    send({"burst", "100"});
    ASSERT_TRUE(ui.RunPostedUntil([&] { return Intake().Stored() == 101; }, 30s))
        << Intake().Stored();
    ASSERT_TRUE(ui.RunPostedUntil([&] { return Intake().Repeats() == 102; }, 30s))
        << Intake().Repeats();
    EXPECT_EQ(Rows().size(), 101u);
    EXPECT_TRUE(Intake().Pending().empty());
    Intake().Stop();
}

TEST_F(WsjtxIntakeTest, APortAnotherProgramHoldsIsSaidAndTheLogWorksOn) {
    const int port = WsjtxFreePort();
    auto holder = MakeWsjtxUdpSocket();
    std::string failure;
    CWsjtxEndpoint at;
    at.port = port;
    ASSERT_EQ(holder->Open(at, failure), IWsjtxSocket::OpenResult::opened);
    ui.statusTexts.clear();
    Intake().Apply(ListeningOn(port));
    EXPECT_FALSE(Intake().Listening());
    ASSERT_FALSE(ui.statusTexts.empty());
    EXPECT_NE(ui.statusTexts.back().find(std::to_string(port)), std::string::npos);
    EXPECT_NE(ui.statusTexts.back().find("他のﾌﾟﾛｸﾞﾗﾑが使用中"), std::string::npos);
    EXPECT_NE(ui.statusTexts.back().find("ﾏﾙﾁｷｬｽﾄ"), std::string::npos);
    EXPECT_TRUE(ui.asked.empty());
    StoreTyped("JA2AAA", 0);
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(WsjtxIntakeTest, TheSettingsAreKeptInTheProgramProfile) {
    COrvProfile profile(dir.File("Korvane.ini"));
    Intake().SetProfile(&profile);
    EXPECT_FALSE(Intake().Settings().enabled);  // off until turned on
    EXPECT_FALSE(Intake().Listening());
    CWsjtxSettings s = ListeningOn(WsjtxFreePort());
    s.endpoint.multicastGroup = "";
    s.lookUpStatusCall = true;
    Intake().Apply(s);
    EXPECT_TRUE(Intake().Listening());
    const COrvProfile again(dir.File("Korvane.ini"));
    EXPECT_EQ(CWsjtxSettings::Read(again), s);
    Intake().Stop();
}
