#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contest/ContestDefinition.h"
#include "document/ContestSession.h"
#include "document/EntryFormDocument.h"
#include "document/KorvaneDoc.h"
#include "form/EntryForm.h"
#include "support/FormHints.h"
#include "support/NewLog.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "toolkit/docview/CommandIds.h"
#include "util/OrvText.h"

// Contest mode the operator's way: the contest started from its command and dialog, QSOs typed
// on the entry form and saved, the stored rows read back, the files written by their commands.

namespace {

struct CRow {
    std::string call, his, my, code, rem1, rem2;
    bool operator==(const CRow&) const = default;
};

void PrintTo(const CRow& row, std::ostream* out) {
    *out << row.call << "|" << row.his << "|" << row.my << "|" << row.code << "|" << row.rem1 << "|"
         << row.rem2;
}

class ContestModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cwd.Entered());
        doc.SetProgramFolder(dir.Path());
        doc.AddView(&formHints);
        ASSERT_TRUE(MakeNewLog(doc, ui, dir.Path()));
        doc.SetNoBeforeCheck(1);
        doc.GoToWorkSlot(1);
        ui.asked.clear();
    }
    void TearDown() override {
        doc.DeleteContents();
        doc.RemoveView(&formHints);
        cwd.Restore();
    }

    // The start dialog: the contest of that file, the period and the own number.
    void StartContest(const std::string& id, const std::string& myNumber) {
        ui.onDialog = [id, myNumber](CDialogModel& model) {
            auto& start = dynamic_cast<CContestStartModel&>(model);
            for (std::size_t i = 0; i < start.definitions.size(); ++i)
                if (start.definitions[i].id == id) start.chosen = static_cast<int>(i);
            start.start = "2027-04-24 21:00";
            start.end = "2027-04-25 21:00";
            start.entrants[static_cast<std::size_t>(start.chosen)].myNumber = myNumber;
            return IDOK;
        };
        ASSERT_TRUE(doc.OnCommand(ID_CONTEST_START));
        ASSERT_NE(doc.Contest(), nullptr);
        ASSERT_EQ(doc.Contest()->Definition().id, id);
    }

    // Typed as the operator types: Call and Enter (the date and time from the clock), then the
    // reports, the frequency, the mode and the received number into Rem1 (and Code).
    void Type(const char* call, const char* freq, const char* mode, const char* rem1,
              const char* code = "", const char* rst = "59") {
        form.TextEdited(ctlCall, call);
        form.CompleteCall();
        form.TextEdited(ctlHis, rst);
        form.TextEdited(ctlMy, rst);
        form.TextEdited(ctlFreq, freq);
        form.TextEdited(ctlMode, mode);
        if (*code) form.TextEdited(ctlCode, code);
        form.TextEdited(ctlRem1, rem1);
    }
    void Save() {
        form.Save();
        minute += 1;
        now = COrvDateTime(2027, 4, 24, 22, minute, 0);
    }

    std::vector<CRow> Rows() {
        CKorvaneSet log(doc.GetDatabase());
        log.Open(CRecordset::forwardOnly, "SELECT * FROM [JA1ABC] ORDER BY [NO]",
                 CRecordset::readOnly);
        std::vector<CRow> rows;
        for (; !log.IsEOF(); log.MoveNext()) {
            const CQsoRecord& r = log.m_record;
            rows.push_back({r.CALL, r.HIS, r.MY, r.CODE, r.REM1, r.REM2});
        }
        return rows;
    }

    CTempDir dir;
    CWorkingDir cwd{dir.Path()};
    CScriptedUi ui;
    CKorvaneDoc doc;
    CEntryFormDocument formDocument{doc};
    int minute = 0;
    COrvDateTime now{2027, 4, 24, 22, 0, 0};
    CUiFormOperator formOperator;
    CEntryForm form{formDocument, formOperator, [this] { return now; }};
    CFormHints formHints{form};
};

TEST_F(ContestModeTest, OutsideContestModeTheFormStoresWhatWasTyped) {
    Type("JA1AAA", "7.080", "SSB", "13H");
    form.TextEdited(ctlRem2, "memo");
    Save();
    EXPECT_EQ(Rows(), (std::vector<CRow>{{"JA1AAA", "59", "59", "", "13H", "memo"}}));
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(ContestModeTest, TypingACallAnswersDuplicateAndNewMultiplierBeforeItIsSaved) {
    StartContest("ALLJA", "10H");
    int told = 0;
    doc.Contest()->SetListener([&told] { ++told; });
    Type("JA1AAA", "7.080", "SSB", "13h");
    EXPECT_GT(told, 0);
    EXPECT_FALSE(doc.Contest()->LastAnswer().dupe);
    EXPECT_EQ(doc.Contest()->LastAnswer().newMultiplier, true);
    EXPECT_EQ(doc.Contest()->LastAnswer().multiplier, "13");
    Save();
    EXPECT_EQ(doc.Contest()->Log().Score(), 1);

    // The same station again on the same band and mode: a duplicate as soon as its call is typed.
    form.TextEdited(ctlCall, "JA1AAA");
    form.TextEdited(ctlFreq, "7.085");
    form.TextEdited(ctlMode, "SSB");
    EXPECT_TRUE(doc.Contest()->LastAnswer().dupe);
    form.TextEdited(ctlFreq, "21.400");
    EXPECT_FALSE(doc.Contest()->LastAnswer().dupe);
    form.TextEdited(ctlRem1, "13M");
    EXPECT_EQ(doc.Contest()->LastAnswer().newMultiplier, true);  // 13 is new on 21 MHz

    form.TextEdited(ctlFreq, "7.085");
    form.TextEdited(ctlRem1, "20M");
    EXPECT_EQ(doc.Contest()->LastAnswer().newMultiplier, false);  // a duplicate brings none
}

TEST_F(ContestModeTest, SavedQsosTakeTheContestColumnsAndTheScoreFollowsEverySave) {
    StartContest("ALLJA", "10H");
    Type("JA1AAA", "7.080", "SSB", "13h");
    Save();
    Type("JA2BBB", "7.010", "CW", "20M", "", "599");
    Save();
    Type("JA1AAA", "7.090", "SSB", "13H");  // a duplicate: logged, no points
    Save();
    Type("JA3CCC", "21.400", "SSB", "25L");
    Save();
    EXPECT_EQ(Rows(), (std::vector<CRow>{
                          {"JA1AAA", "59", "59", "", "13H", "ALLJA 10H"},
                          {"JA2BBB", "599", "599", "", "20M", "ALLJA 10H"},
                          {"JA1AAA", "59", "59", "", "13H", "ALLJA 10H"},
                          {"JA3CCC", "59", "59", "", "25L", "ALLJA 10H"},
                      }));
    const CContestLog& log = doc.Contest()->Log();
    EXPECT_EQ(log.QsoCount(), 3);
    EXPECT_EQ(log.TotalMultipliers(), 3);
    EXPECT_EQ(log.Score(), 9);
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(ContestModeTest, ABrokenExchangeIsAskedAboutAndNoKeepsTheTyping) {
    StartContest("ALLJA", "10H");
    Type("JA1AAA", "7.080", "SSB", "99H");
    ui.Answer(IDNO);
    Save();
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text,
              "受信ナンバー: 都府県支庁ナンバー \"99\" はこのコンテストにありません\n\n"
              "このまま保存しますか？");
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(form.IsModified());
    EXPECT_EQ(form.Text(ctlCall), "JA1AAA");
    EXPECT_EQ(form.Text(ctlRem1), "99H");

    ui.Answer(IDYES);
    Save();
    EXPECT_EQ(Rows(), (std::vector<CRow>{{"JA1AAA", "59", "59", "", "99H", "ALLJA 10H"}}));
    EXPECT_EQ(doc.Contest()->Log().Qsos().size(), 1u);
    EXPECT_EQ(doc.Contest()->Log().TotalPoints(), 0);
}

TEST_F(ContestModeTest, ACityCodeGoesToCodeAndTheRestOfTheNumberToRem1) {
    StartContest("ALLCG", "1001H");
    Type("JA1AAA", "7.080", "SSB", "100105m");
    Save();
    Type("JA1BBB", "7.080", "SSB", "L", "1002");
    Save();
    EXPECT_EQ(Rows(), (std::vector<CRow>{
                          {"JA1AAA", "59", "59", "100105", "M", "ALLCG 1001H"},
                          {"JA1BBB", "59", "59", "1002", "L", "ALLCG 1001H"},
                      }));
    EXPECT_EQ(doc.Contest()->Log().TotalMultipliers(), 2);
}

TEST_F(ContestModeTest, TheSerialCountsUpAndGoesOnWhenTheContestIsStartedAgain) {
    StartContest("SERIAL", "");
    EXPECT_EQ(doc.Contest()->NextSentNumber(), "001");
    Type("JA1AAA", "14.010", "CW", "5", "", "599");
    Save();
    EXPECT_EQ(doc.Contest()->NextSentNumber(), "002");
    Type("JA1BBB", "14.010", "CW", "17", "", "599");
    Save();
    ASSERT_TRUE(doc.OnCommand(ID_CONTEST_STOP));
    EXPECT_EQ(doc.Contest(), nullptr);
    // Outside contest mode the form's own rules again.
    Type("JA1CCC", "14.010", "CW", "x", "", "599");
    Save();
    StartContest("SERIAL", "");
    EXPECT_EQ(doc.Contest()->Log().Qsos().size(), 2u);
    EXPECT_EQ(doc.Contest()->NextSentNumber(), "003");
    Type("JA1DDD", "14.010", "CW", "9", "", "599");
    Save();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].rem2, "SERIAL 001");
    EXPECT_EQ(rows[1].rem2, "SERIAL 002");
    EXPECT_EQ(rows[2].rem2, "");
    EXPECT_EQ(rows[3].rem2, "SERIAL 003");
}

TEST_F(ContestModeTest, AWrongOwnNumberBringsTheDialogBackWithWhatWasTyped) {
    int shown = 0;
    ui.onDialog = [&shown](CDialogModel& model) {
        auto& start = dynamic_cast<CContestStartModel&>(model);
        ++shown;
        if (shown == 1) {
            for (std::size_t i = 0; i < start.definitions.size(); ++i)
                if (start.definitions[i].id == "ALLJA") start.chosen = static_cast<int>(i);
            start.start = "2027-04-24 21:00";
            start.end = "2027-04-25 21:00";
            start.entrants[static_cast<std::size_t>(start.chosen)].myNumber = "10";
            return IDOK;
        }
        EXPECT_EQ(start.definitions[static_cast<std::size_t>(start.chosen)].id, "ALLJA");
        EXPECT_EQ(start.start, "2027-04-24 21:00");
        return IDCANCEL;
    };
    doc.OnCommand(ID_CONTEST_START);
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, "自局のナンバー: 空中線電力の文字がありません（PLMH のどれか）");
    EXPECT_EQ(doc.Contest(), nullptr);
}

TEST_F(ContestModeTest, TheFilesAreWrittenByTheirCommandsFromTheContestsQsos) {
    StartContest("ALLJA", "10H");
    Type("JA1AAA", "7.080", "SSB", "13H");
    Save();
    ui.AnswerFile(dir.File("allja.txt"));
    ASSERT_TRUE(doc.OnCommand(ID_CONTEST_ELOG));
    const std::string elog = OrvCp932ToUtf8(dir.ReadBytes("allja.txt"));
    EXPECT_NE(elog.find("<CONTESTNAME>ALL JAコンテスト</CONTESTNAME>\r\n"), std::string::npos);
    EXPECT_NE(
        elog.find(
            "2027-04-24 22:00  7    SSB   JA1AAA        59  10H     59  13H     13     1\r\n"),
        std::string::npos)
        << elog;
    ui.AnswerFile(dir.File("allja.cbr"));
    ASSERT_TRUE(doc.OnCommand(ID_CONTEST_CABRILLO));
    const std::string cabrillo = dir.ReadBytes("allja.cbr");
    EXPECT_NE(
        cabrillo.find(
            "QSO:  7080 PH 2027-04-24 1300 JA1ABC        59  10H    JA1AAA        59  13H\r\n"),
        std::string::npos)
        << cabrillo;
    EXPECT_EQ(ui.fileRequests.back().initialPath.substr(
                  ui.fileRequests.back().initialPath.rfind('/') + 1),
              "JA1ABC_ALLJA.cbr");
}

TEST_F(ContestModeTest, ABrokenDefinitionIsNamedAndTheOthersAreStillOffered) {
    dir.WriteBytes("ZZ.kcd", "[Contest]\nBands=7\n");
    std::size_t offered = 0;
    ui.onDialog = [&offered](CDialogModel& model) {
        offered = dynamic_cast<CContestStartModel&>(model).definitions.size();
        return IDCANCEL;
    };
    doc.OnCommand(ID_CONTEST_START);
    EXPECT_EQ(offered, ShippedContests().size());
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text,
              "読めないコンテスト定義があります。\nコンテスト定義 ZZ.kcd: [Contest] に Name "
              "がありません");
    EXPECT_EQ(doc.Contest(), nullptr);
}

TEST_F(ContestModeTest, AFileThatCannotBeWrittenIsReportedAndTheContestGoesOn) {
    StartContest("ALLJA", "10H");
    Type("JA1AAA", "7.080", "SSB", "13H");
    Save();
    ui.AnswerFile(dir.File("missing/allja.txt"));
    ASSERT_TRUE(doc.OnCommand(ID_CONTEST_ELOG));
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text.rfind("ファイルを書き出せませんでした。\n", 0), 0u)
        << ui.asked[0].text;
    ASSERT_NE(doc.Contest(), nullptr);
    EXPECT_EQ(doc.Contest()->Log().Qsos().size(), 1u);
}

}  // namespace
