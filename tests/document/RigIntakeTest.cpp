#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "document/EntryFormDocument.h"
#include "document/KorvaneDoc.h"
#include "document/RigIntake.h"
#include "form/Bands.h"
#include "form/EntryForm.h"
#include "support/DummyRig.h"
#include "support/FormHints.h"
#include "support/NewLog.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "util/OrvProfile.h"

// The radio's readings as the document takes them: Hamlib's dummy radio on the link's own
// thread, the posts held and run here as the GUI thread would, a form model on a real log.

namespace {

using namespace std::chrono_literals;
constexpr auto kDeadline = 5s;

// The window as the form sees it: where the focus is, and what the form asked to show.
class CFormWindow final : public IEntryFormView {
public:
    void ShowTexts() override { ++textsShown; }
    void ShowLocked(bool) override {}
    void ShowStatus() override {}
    void MoveFocus(int control, FormCaret, int position) override {
        ++moves;
        focus = {control, position};
    }
    CFormFocus FocusNow() const override { return focus; }
    int textsShown = 0;
    int moves = 0;
    CFormFocus focus;
};

class RigIntakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cwd.Entered());
        doc.SetProgramFolder(dir.Path());
        doc.AddView(&hints);
        form.SetView(&window);
        ASSERT_TRUE(MakeNewLog(doc, ui, dir.Path()));
        ui.HoldPosts(true);
        rig().SetPost([this](CRigLink::Work work) { ui.PostToGui(std::move(work)); });
        rig().SetRigFactory(
            [dial = dial](const CRigSettings&) { return std::make_unique<CDummyRig>(dial); });
    }
    void TearDown() override {
        rig().Stop();
        ui.RunPosted();
        doc.DeleteContents();
        doc.RemoveView(&hints);
        cwd.Restore();
    }

    CRigIntake& rig() { return doc.Rig(); }
    void StartRig(bool tuneOnEnter = false) {
        CRigSettings settings;
        settings.enabled = true;
        settings.pollMs = 50;
        settings.tuneOnEnter = tuneOnEnter;
        rig().UseSettings(settings);
    }
    // Turns the dial and waits until the document has the reading.
    void Turn(long long hz, const std::string& mode) {
        dial->Set(hz, mode);
        ASSERT_TRUE(ui.RunPostedUntil(
            [&] {
                const auto& last = rig().LastReading();
                return last && last->hz == hz && last->mode == mode;
            },
            kDeadline))
            << hz << " " << mode;
    }
    CQsoRecord& Slot(int slot) { return doc.Slot(slot); }
    void StoreRow(const char* call, const char* freq, const char* mode) {
        CQsoRecord r;
        r.CALL = call;
        r.DATE = COrvDateTime(2024, 5, 1, 12, 0, 0);
        r.FREQ = freq;
        r.MODE = mode;
        ASSERT_EQ(doc.StoreQso(r), 0);
    }

    CTempDir dir;
    CWorkingDir cwd{dir.Path()};
    CScriptedUi ui;
    CKorvaneDoc doc;
    CEntryFormDocument formDocument{doc};
    CUiFormOperator formOperator;
    CEntryForm form{formDocument, formOperator};
    CFormWindow window;
    CFormHints hints{form};
    std::shared_ptr<CTestDial> dial = std::make_shared<CTestDial>();
};

// ---------------------------------------------------------------------------------------------
// Frequency texts

TEST(RigFrequencyTextTest, KilohertzAlwaysFinerOnlyWhereTheDialIs) {
    const struct {
        long long hz;
        const char* text;
    } cases[] = {
        {7041000, "7.041"},       {14074000, "14.074"},     {7000000, "7.000"},
        {7041500, "7.0415"},      {1910000, "1.910"},       {145000000, "145.000"},
        {433020010, "433.02001"}, {1296100000, "1296.100"}, {10489555000, "10489.555"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RigFrequencyText(c.hz), c.text) << c.hz;
        // The band table reads it as the same band as the frequency itself.
        EXPECT_EQ(GetBandIndexOfText(RigFrequencyText(c.hz)),
                  GetBandIndex(static_cast<double>(c.hz) / 1e6))
            << c.hz;
    }
}

TEST(RigFrequencyTextTest, ATypedFrequencyIsReadInMegahertz) {
    EXPECT_EQ(RigFrequencyOfText("14.074"), 14074000);
    EXPECT_EQ(RigFrequencyOfText(" 7.0415 "), 7041500);
    EXPECT_EQ(RigFrequencyOfText("430"), 430000000);
    for (const char* wrong : {"", "abc", "7,025", "-7", "0", "7.0.1", "1e3"})
        EXPECT_FALSE(RigFrequencyOfText(wrong).has_value()) << wrong;
}

// ---------------------------------------------------------------------------------------------
// The readings in the work slot

TEST_F(RigIntakeTest, HamlibsModesGoInAsTheLogSpellsThem) {
    // A new log's history holds designators: the log writes A3J, not SSB.
    StartRig();
    const struct {
        const char* hamlib;
        const char* log;
    } cases[] = {
        {"USB", "A3J"}, {"PKTUSB", "FT8"}, {"CW", "A1"}, {"LSB", "A3J"},   {"CWR", "A1"},
        {"FM", "F3"},   {"WFM", "F3"},     {"AM", "A3"}, {"RTTY", "RTTY"}, {"RTTYR", "RTTY"},
    };
    long long hz = 7001000;
    for (const auto& c : cases) {
        Turn(hz += 1000, c.hamlib);
        EXPECT_EQ(form.Text(ctlMode), c.log) << c.hamlib;
        EXPECT_EQ(Slot(doc.CurrentSlot()).MODE, c.log) << c.hamlib;
    }
}

TEST_F(RigIntakeTest, ALogOfAdifNamesGetsAdifNames) {
    for (int i = 0; i < 3; ++i) StoreRow("JA2AAA", "7.000", "SSB");
    doc.GoToWorkSlot(1);
    StartRig();
    const struct {
        const char* hamlib;
        const char* log;
    } cases[] = {{"USB", "SSB"}, {"CWR", "CW"}, {"FM", "FM"}, {"AM", "AM"}};
    long long hz = 7001000;
    for (const auto& c : cases) {
        Turn(hz += 1000, c.hamlib);
        EXPECT_EQ(form.Text(ctlMode), c.log) << c.hamlib;
    }
}

TEST_F(RigIntakeTest, ADataModeKeepsTheDataModeTheFieldHolds) {
    // The operator's default QSO is a PSK31 one.
    doc.DefaultQso().MODE = "PSK31";
    doc.ResetCurrent();
    StartRig();
    Turn(14070000, "PKTUSB");
    EXPECT_EQ(form.Text(ctlMode), "PSK31");
    Turn(7035000, "PKTLSB");
    EXPECT_EQ(form.Text(ctlMode), "PSK31");
    // A phone mode between: the next data mode is the one a data sideband mostly carries.
    Turn(7100000, "LSB");
    EXPECT_EQ(form.Text(ctlMode), "A3J");
    Turn(7074000, "PKTUSB");
    EXPECT_EQ(form.Text(ctlMode), "FT8");
}

TEST_F(RigIntakeTest, TheFormShowsTheReadingAtOnceAndKeepsWhatIsTypedElsewhere) {
    StartRig();
    form.MoveFocus(ctlCall, FormCaret::caretEnd);
    form.TextEdited(ctlCall, "JA2XY");
    const int moves = window.moves;
    Turn(14074000, "USB");
    EXPECT_EQ(form.Text(ctlFreq), "14.074");
    EXPECT_EQ(form.Text(ctlMode), "A3J");
    EXPECT_GT(window.textsShown, 0);
    // The call typed so far, the focus in it and the modified flag stay.
    EXPECT_EQ(form.Text(ctlCall), "JA2XY");
    EXPECT_EQ(window.moves, moves);
    EXPECT_EQ(window.focus.control, ctlCall);
    EXPECT_TRUE(form.IsModified());
    form.TextEdited(ctlCall, "JA2XYZ");
    EXPECT_EQ(form.Text(ctlCall), "JA2XYZ");
}

TEST_F(RigIntakeTest, AReadingAloneDoesNotMakeTheSlotModified) {
    StartRig();
    Turn(7041000, "CW");
    EXPECT_EQ(form.Text(ctlFreq), "7.041");
    EXPECT_FALSE(form.IsModified());
    // Kept in the slot when the operator goes to another and back.
    doc.GoToWorkSlot(2);
    doc.GoToWorkSlot(1);
    EXPECT_EQ(form.Text(ctlFreq), "7.041");
}

TEST_F(RigIntakeTest, ATypedFrequencyHoldsUntilTheSlotIsSaved) {
    StartRig();
    Turn(7041000, "CW");
    form.TextEdited(ctlCall, "JA2XYZ");
    form.TextEdited(ctlFreq, "7.100");
    Turn(14074000, "USB");
    // Freq holds what was typed; Mode, not typed into, follows the radio.
    EXPECT_EQ(form.Text(ctlFreq), "7.100");
    EXPECT_EQ(form.Text(ctlMode), "A3J");
    // Also across a visit to another slot.
    doc.GoToWorkSlot(2);
    EXPECT_EQ(form.Text(ctlFreq), "14.074");
    doc.GoToWorkSlot(1);
    Turn(21074000, "USB");
    EXPECT_EQ(form.Text(ctlFreq), "7.100");

    ui.Answer(IDYES);
    form.TextEdited(ctlDate, "2024-06-01");
    form.TextEdited(ctlTime, "09:30");
    form.Save();
    ASSERT_EQ(doc.RowCount(), 1);
    // The next QSO of the slot follows the radio again.
    Turn(28074000, "USB");
    EXPECT_EQ(form.Text(ctlFreq), "28.074");
}

TEST_F(RigIntakeTest, ATypedModeHoldsUntilTheSlotIsReset) {
    StartRig();
    form.TextEdited(ctlMode, "FT8");
    Turn(14074000, "USB");
    EXPECT_EQ(form.Text(ctlMode), "FT8");
    EXPECT_EQ(form.Text(ctlFreq), "14.074");
    // Esc, and Yes to dropping the edits: the slot starts again from the default QSO.
    ui.Answer(IDYES);
    form.Discard();
    Turn(14075000, "USB");
    EXPECT_EQ(form.Text(ctlMode), "A3J");
}

TEST_F(RigIntakeTest, AStoredRowIsNeverWrittenTheLastWorkSlotIs) {
    StoreRow("JA3AAA", "3.500", "A1");
    doc.GoToWorkSlot(2);
    doc.MoveTo(1);
    ASSERT_EQ(doc.CurrentSlot(), 0);
    StartRig();
    Turn(14074000, "USB");
    EXPECT_EQ(form.Text(ctlFreq), "3.500");
    EXPECT_EQ(form.Text(ctlMode), "A1");
    CQsoRecord stored;
    doc.GetLogSet()->SetAbsolutePosition(1);
    doc.GetLogSet()->GetCurrentRecord(stored);
    EXPECT_EQ(stored.FREQ, "3.500");
    EXPECT_EQ(stored.MODE, "A1");
    EXPECT_EQ(Slot(0).FREQ, "3.500");
    // The slot the operator goes back to has the radio's frequency; the others do not.
    EXPECT_EQ(Slot(2).FREQ, "14.074");
    EXPECT_EQ(Slot(1).FREQ, doc.DefaultQso().FREQ);
}

TEST_F(RigIntakeTest, AnotherWorkSlotIsLeftAsItIs) {
    doc.GoToWorkSlot(3);
    form.TextEdited(ctlCall, "JA4BBB");
    doc.GoToWorkSlot(1);
    StartRig();
    Turn(14074000, "USB");
    EXPECT_EQ(Slot(1).FREQ, "14.074");
    EXPECT_EQ(Slot(3).FREQ, doc.DefaultQso().FREQ);
    EXPECT_EQ(Slot(3).MODE, doc.DefaultQso().MODE);
    EXPECT_EQ(Slot(3).CALL, "JA4BBB");
}

// ---------------------------------------------------------------------------------------------
// A radio that stops answering, and tuning

TEST_F(RigIntakeTest, ARadioThatStopsAnsweringIsSaidOnceAndTakenUpAgain) {
    StartRig();
    Turn(7041000, "CW");
    ui.statusTexts.clear();
    dial->SetSilent(true);
    ASSERT_TRUE(ui.RunPostedUntil([&] { return !rig().IsAnswering(); }, kDeadline));
    EXPECT_EQ(rig().PaneText(), "無線機 応答なし");
    // Tried again in the background a few times, and said only once.
    const int opens = dial->opens;
    ASSERT_TRUE(ui.RunPostedUntil([&] { return dial->opens >= opens; }, kDeadline));
    ui.RunPostedUntil([] { return false; }, 2500ms);
    ASSERT_EQ(ui.statusTexts.size(), 1u);
    EXPECT_EQ(ui.statusTexts[0].rfind("無線機が応答しません｡", 0), 0u) << ui.statusTexts[0];
    EXPECT_TRUE(ui.asked.empty());

    dial->SetSilent(false);
    Turn(14074000, "USB");
    EXPECT_EQ(form.Text(ctlFreq), "14.074");
    EXPECT_TRUE(rig().IsAnswering());
    EXPECT_EQ(rig().PaneText(), "14.074 MHz USB");
    ASSERT_EQ(ui.statusTexts.size(), 2u);
    EXPECT_EQ(ui.statusTexts[1], "無線機が再び応答しています｡");
}

TEST_F(RigIntakeTest, EnterInFreqTunesTheRadioWhenTheOperatorAskedForIt) {
    StartRig(true);
    Turn(7041000, "CW");
    form.TextEdited(ctlFreq, "21.074");
    form.CompleteFreq();
    ASSERT_TRUE(ui.RunPostedUntil(
        [&] { return rig().LastReading() && rig().LastReading()->hz == 21074000; }, kDeadline));
    EXPECT_EQ(form.Text(ctlFreq), "21.074");
    // A text that is no frequency is told in the status bar and tunes nothing.
    form.TextEdited(ctlFreq, "abc");
    form.CompleteFreq();
    ASSERT_FALSE(ui.statusTexts.empty());
    EXPECT_EQ(ui.statusTexts.back(),
              "Freq の abc は MHz の数値ではないので､無線機の周波数は変えません｡");
}

TEST_F(RigIntakeTest, WithoutTuneOnEnterTheRadioStaysWhereItIs) {
    StartRig(false);
    Turn(7041000, "CW");
    form.TextEdited(ctlFreq, "21.074");
    form.CompleteFreq();
    // The next change of the dial is the test's own, not a tune to 21.074.
    Turn(7042000, "CW");
    EXPECT_EQ(rig().LastReading()->hz, 7042000);
    ui.RunPostedUntil([] { return false; }, 300ms);
    EXPECT_EQ(rig().LastReading()->hz, 7042000);
}

TEST_F(RigIntakeTest, OffByDefaultAndKeptInTheProgramProfile) {
    COrvProfile profile(dir.File("Korvane.ini"));
    rig().SetProfile(&profile);
    rig().Start();
    EXPECT_FALSE(rig().IsRunning());
    EXPECT_EQ(rig().PaneText(), "");
    CRigSettings settings;
    settings.enabled = true;
    settings.pollMs = 50;
    rig().ChangeSettings(settings);
    EXPECT_TRUE(rig().IsRunning());
    EXPECT_EQ(ReadRigSettings(profile), settings);
    // Not in the log's settings file.
    COrvProfile log(doc.GetPathName());
    EXPECT_EQ(log.GetString("Rig", "Enabled", "none"), "none");
}

}  // namespace

namespace {

TEST_F(RigIntakeTest, SettingsThatCannotBeKeptAreToldAndStillUsed) {
    COrvProfile profile(dir.File("Korvane.ini"));
    rig().SetProfile(&profile);
    // The disk refuses to keep the file.
    const OrvProfileSync before = OrvSetProfileSync([](int) { return -1; });
    CRigSettings settings;
    settings.enabled = true;
    settings.pollMs = 50;
    rig().ChangeSettings(settings);
    OrvSetProfileSync(before);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text.rfind("無線機の設定を Korvane.ini に保存できません｡\n", 0), 0u)
        << ui.asked[0].text;
    EXPECT_EQ(ui.asked[0].type, mb::OK | mb::ICONEXCLAMATION);
    // For this run the radio is read as asked.
    EXPECT_TRUE(rig().IsRunning());
    Turn(14074000, "USB");
    EXPECT_EQ(form.Text(ctlFreq), "14.074");
    EXPECT_FALSE(ReadRigSettings(profile).enabled);
}

}  // namespace
