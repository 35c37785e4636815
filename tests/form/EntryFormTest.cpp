#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "codes/CodeSearch.h"
#include "document/EntryFormDocument.h"
#include "document/KorvaneDoc.h"
#include "form/EntryForm.h"
#include "form/FieldConversions.h"
#include "form/QsoStatus.h"
#include "support/FormHints.h"
#include "support/RecordingView.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "util/OrvText.h"

// The form model on a real SQLite log, without a window: a fake window records what the form
// asks it to show and keeps a focus of its own, the scripted UI answers the questions and the
// clock is the test's.

namespace {

constexpr char kSaveQuestion[] = "保存しますか？";
constexpr char kLeaveRowQuestion[] = "現在の QSOﾃﾞｰﾀ は修正されています｡\n保存しますか？";
constexpr char kDiscardQuestion[] =
    "現在の QSOﾃﾞｰﾀ は修正されています｡\n編集を無効にしてもよろしいですか？";
constexpr unsigned kYesDefault = mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON1;
constexpr unsigned kNoDefault = mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2;

struct CMove {
    int control;
    FormCaret mode;
    int position;
    bool operator==(const CMove&) const = default;
};

// The window as the form sees it. A focus move lands where a line edit would put the caret;
// the texts are read from the form when it says they changed.
class CFakeFormView final : public IEntryFormView {
public:
    explicit CFakeFormView(const CEntryForm& form) : m_form(form) {}

    void ShowTexts() override { ++textsShown; }
    void ShowLocked(bool isLocked) override { locked = isLocked; }
    void ShowStatus() override { statuses.emplace_back(QsoStatusText(m_form.StatusKind())); }
    void MoveFocus(int control, FormCaret mode, int position) override {
        moves.push_back({control, mode, position});
        const bool field = control >= ctlNo && control <= ctlRcv;
        const int length = field ? static_cast<int>(OrvCp932Length(m_form.Text(control))) : 0;
        int caret = length;
        if (mode == FormCaret::caretStart) caret = 0;
        if (mode == FormCaret::caretAt) caret = std::min(position, length);
        focus = {control, caret};
    }
    CFormFocus FocusNow() const override { return focus; }

    // Forgets what was shown; the focus stays.
    void Clear() {
        textsShown = 0;
        locked.reset();
        statuses.clear();
        moves.clear();
    }

    int textsShown = 0;
    std::optional<bool> locked;
    std::vector<std::string> statuses;
    std::vector<CMove> moves;
    CFormFocus focus;

private:
    const CEntryForm& m_form;
};

struct CAsked {
    std::string text;
    unsigned type;
    bool operator==(const CAsked&) const = default;
};

class EntryFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cwd.Entered());
        doc.SetProgramFolder(dir.Path());
        doc.AddView(&formHints);
        doc.AddView(&other);
        form.SetView(&view);
        ui.onDialog = [](CDialogModel& model) {
            dynamic_cast<CWelcomeModel&>(model).SetCallSign("JA1ABC");
            return IDOK;
        };
        ui.Answer(IDYES);
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_EQ(
            doc.ExecuteDirectSql("CREATE TABLE [CODE] ([CODE] varchar(255), [AREA] number, "
                                 "[TYPE] varchar(255), [KEN] varchar(255), [SI] varchar(255), "
                                 "[TYOU] varchar(255), [YOMI] varchar(255), [DEL] varchar(255), "
                                 "[POSE] float, [POSN] float)"),
            0);
        ASSERT_EQ(doc.ExecuteDirectSql("INSERT INTO [CODE] ([CODE], [KEN], [SI], [TYOU]) "
                                       "VALUES ('100101', '東京都', '千代田区', '')"),
                  0);
        // 30 bytes: more than QTH takes.
        ASSERT_EQ(doc.ExecuteDirectSql("INSERT INTO [CODE] ([CODE], [KEN], [SI], [TYOU]) "
                                       "VALUES ('0101', '北海道', '札幌市中央区', '大通西一丁目')"),
                  0);
        ui.asked.clear();
        other.hints.clear();
        view.Clear();
    }
    void TearDown() override {
        doc.DeleteContents();
        doc.RemoveView(&other);
        doc.RemoveView(&formHints);
        cwd.Restore();
    }

    void AddRow(const char* call, int day, const char* code, const char* name, const char* rem1) {
        CQsoRecord r;
        r.CALL = call;
        r.DATE = COrvDateTime(2024, 5, day, 12, 0, 0);
        r.CODE = code;
        r.NAME = name;
        r.REM1 = rem1;
        ASSERT_EQ(doc.StoreQso(r), 0);
    }
    // The stored row at a position of the log recordset.
    CQsoRecord Row(long position) {
        CQsoRecord stored;
        doc.GetLogSet()->SetAbsolutePosition(position);
        doc.GetLogSet()->GetCurrentRecord(stored);
        return stored;
    }

    // The operator enters a field: the field that had the focus is left first.
    void Enter(int control, int caret = 0) {
        if (view.focus.control != 0 && view.focus.control != control)
            form.FieldLeft(view.focus.control, view.focus.caret);
        view.focus = {control, caret};
    }
    void Type(int control, const std::string& text) { form.TextEdited(control, text); }
    std::vector<CAsked> Asked() const {
        std::vector<CAsked> asked;
        for (const CScriptedUi::Asked& a : ui.asked) asked.push_back({a.text, a.type});
        return asked;
    }
    void TypeDatedCall() {
        Type(ctlCall, "JA2XYZ");
        Type(ctlDate, "2024-06-01");
        Type(ctlTime, "09:30");
    }

    CTempDir dir;
    CWorkingDir cwd{dir.Path()};
    CScriptedUi ui;
    CKorvaneDoc doc;
    CEntryFormDocument formDocument{doc};
    CUiFormOperator formOperator;
    COrvDateTime now{2024, 7, 7, 21, 5, 42};
    CEntryForm form{formDocument, formOperator, [this] { return now; }};
    CFakeFormView view{form};
    CFormHints formHints{form};
    CRecordingView other;
};

// ---------------------------------------------------------------------------------------------
// Loading and storing

TEST_F(EntryFormTest, AWorkSlotLoadsUnlockedWithCallSelected) {
    doc.GoToWorkSlot(2);
    EXPECT_EQ(view.locked, std::optional<bool>(false));
    EXPECT_EQ(form.Text(ctlNo), "");
    EXPECT_FALSE(form.IsModified());
    EXPECT_EQ(view.moves, (std::vector<CMove>{{ctlCall, FormCaret::selectAll, 0}}));
}

TEST_F(EntryFormTest, AStoredRowLoadsLockedWithItsNumberAndDate) {
    AddRow("JA3AAA", 1, "100101", "", "");
    view.moves.clear();
    doc.MoveTo(1);
    EXPECT_EQ(form.Text(ctlNo), "1");
    EXPECT_EQ(form.Text(ctlCall), "JA3AAA");
    EXPECT_EQ(form.Text(ctlDate), "2024-05-01");
    EXPECT_EQ(form.Text(ctlTime), "12:00");
    EXPECT_TRUE(form.IsLocked());
    EXPECT_EQ(view.locked, std::optional<bool>(true));
    EXPECT_TRUE(view.moves.empty());
}

TEST_F(EntryFormTest, LoadingLeavesModifiedAsTheSlotHadItAndTypingSetsIt) {
    const int shown = view.textsShown;
    doc.GoToWorkSlot(3);
    EXPECT_GT(view.textsShown, shown);
    EXPECT_FALSE(form.IsModified());
    Type(ctlName, "Taro");
    EXPECT_TRUE(form.IsModified());
    EXPECT_EQ(form.Text(ctlName), "Taro");
}

TEST_F(EntryFormTest, StoreFormHintKeepsTheEditsAndTheLiveModifiedFlag) {
    TypeDatedCall();
    doc.UpdateAllViews(nullptr, HintStoreForm, 0);
    const CQsoRecord& slot = doc.Slot(1);
    EXPECT_EQ(slot.CALL, "JA2XYZ");
    EXPECT_EQ(slot.modified, 1);
    EXPECT_EQ(FormatQsoDate(slot.DATE), (CDateTimeTexts{"2024-06-01", "09:30"}));
    EXPECT_EQ(slot.NO, 0);
    EXPECT_TRUE(Asked().empty());
}

TEST_F(EntryFormTest, ALoadedLongerTextIsKeptWholeAndOnlyTypedTextIsCut) {
    CQsoRecord& slot = doc.Slot(1);
    slot.NAME = "山田太郎花子様";  // 14 bytes in a 12-byte field
    doc.GoToWorkSlot(1);
    EXPECT_EQ(form.Text(ctlName), "山田太郎花子様");  // shown as the record has it
    CQsoRecord stored;
    form.StoreForm(stored);
    EXPECT_EQ(stored.NAME, "山田太郎花子様");
    // Typed into, it may be shortened, but what is typed beyond the limit is refused.
    Type(ctlName, "山田太郎花子様x");
    EXPECT_EQ(form.Text(ctlName), "山田太郎花子様");
    Type(ctlName, "山田太郎花子");
    EXPECT_EQ(form.Text(ctlName), "山田太郎花子");
    // A typed text is cut as it is typed, and the window shows the cut.
    const int shown = view.textsShown;
    Type(ctlQth, "東京都千代田区丸の内一丁目一番地");
    EXPECT_EQ(form.Text(ctlQth), "東京都千代田区丸の内一丁目一");
    EXPECT_GT(view.textsShown, shown);
    form.StoreForm(stored);
    EXPECT_EQ(stored.NAME, "山田太郎花子");
    EXPECT_EQ(stored.QTH, "東京都千代田区丸の内一丁目一");
}

// Imports store calls and modes beyond the form's limits; a row edited elsewhere keeps them.
TEST_F(EntryFormTest, ModifyingAStoredRowKeepsItsLongerTextsAsStored) {
    const std::pair<const char*, const char*> rows[] = {
        {"VK9/VK3TKB", "RTTY"}, {"FR/T/F6KDF", "PSK31"}, {"ja1abc/p", "ssb"}};
    for (const auto& [call, mode] : rows) {
        CQsoRecord r;
        r.CALL = call;
        r.MODE = mode;
        r.FREQ = "14.080";
        r.DATE = COrvDateTime(2024, 5, 1, 12, 0, 0);
        ASSERT_EQ(doc.StoreQso(r), 0);
    }
    for (long position = 1; position <= 3; ++position) {
        SCOPED_TRACE(position);
        const CQsoRecord before = Row(position);
        doc.MoveTo(position);
        form.Modify();
        Enter(ctlRem1);
        Type(ctlRem1, "tnx");
        ui.Answer(IDYES);
        form.Save();
        const CQsoRecord after = Row(position);
        EXPECT_EQ(after.REM1, "tnx");
        EXPECT_EQ(after.CALL, before.CALL);
        EXPECT_EQ(after.MODE, before.MODE);
        EXPECT_EQ(form.Text(ctlCall), before.CALL);
    }
    EXPECT_EQ(ui.unexpected, 0);
}

TEST_F(EntryFormTest, ASlashTypedInCallStartsThePortableSuffix) {
    Enter(ctlCall);
    Type(ctlCall, "JA1ABC");
    view.moves.clear();
    Type(ctlCall, "JA1ABC/");
    EXPECT_EQ(form.Text(ctlCall), "JA1ABC");
    EXPECT_EQ(form.Text(ctlPtbl), "");
    EXPECT_EQ(view.moves, (std::vector<CMove>{{ctlPtbl, FormCaret::selectAll, 0}}));
    Type(ctlPtbl, "3");
    EXPECT_EQ(form.Text(ctlPtbl), "3");

    // In one go (a paste, an input method's commit): the call cut to its field, the rest to
    // the suffix, cut to its own, and the typing goes on after it.
    Type(ctlCall, "");
    view.moves.clear();
    Type(ctlCall, "ja1abcd/p/q2");
    EXPECT_EQ(form.Text(ctlCall), "JA1ABC");
    EXPECT_EQ(form.Text(ctlPtbl), "P/Q");
    EXPECT_EQ(view.moves, (std::vector<CMove>{{ctlPtbl, FormCaret::caretEnd, 0}}));
    EXPECT_TRUE(form.IsModified());
}

// A locked row takes no edit by any way the form offers, so that neither a save nor leaving it
// has anything to store or ask about.
TEST_F(EntryFormTest, ALockedRowTakesNoEditsAndLeavesWithoutAQuestion) {
    AddRow("JA3AAA", 1, "", "", "");
    AddRow("JA3BBB", 2, "", "", "");
    doc.History(historyRem) = {"tnx"};
    doc.SetHistoryFixed(historyRem, 0);
    doc.MoveTo(1);
    ASSERT_TRUE(form.IsLocked());
    const int shown = view.textsShown;
    Type(ctlName, "山田");
    EXPECT_EQ(form.Text(ctlName), "");
    EXPECT_GT(view.textsShown, shown);  // the window shows the row again
    form.FillDateTimeNow();
    form.TakeHistoryEntry(ctlListRem1, "tnx");
    form.CompleteCall();
    EXPECT_EQ(form.Text(ctlDate), "2024-05-01");
    EXPECT_EQ(form.Text(ctlRem1), "");
    EXPECT_FALSE(form.IsModified());
    ui.statusTexts.clear();
    form.Save();
    EXPECT_EQ(ui.statusTexts,
              (std::vector<std::string>{
                  "保存済みの QSO です。修正するには QSOﾃﾞｰﾀの修正(M) を選びます。"}));
    doc.MoveTo(2);
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(Row(1).NAME, "");
    EXPECT_EQ(Row(1).REM1, "");
}

// The main window stores the form before a menu opens: the row slot held the modified flag
// through its save, and every row read afterwards came modified.
TEST_F(EntryFormTest, ASavedRowLeavesEveryRowShownAfterItClean) {
    AddRow("JA3AAA", 1, "", "", "");
    AddRow("JA3BBB", 2, "", "", "");
    doc.MoveTo(1);
    form.Modify();
    Type(ctlName, "Taro");
    doc.UpdateAllViews(nullptr, HintStoreForm, 0);
    ui.Answer(IDYES);
    form.Save();
    ASSERT_EQ(Row(1).NAME, "Taro");
    ui.asked.clear();
    for (const long position : {2L, 1L, 2L}) {
        doc.MoveTo(position);
        EXPECT_FALSE(form.IsModified()) << position;
    }
    form.Discard();
    EXPECT_EQ(doc.CurrentSlot(), 1);
    EXPECT_TRUE(Asked().empty());
}

// ---------------------------------------------------------------------------------------------
// Saving

TEST_F(EntryFormTest, SaveAsksFirstStoresAndRefillsTheSlotFromTheDefault) {
    doc.DefaultQso().HIS = "59";
    doc.DefaultQso().MODE = "A3J";
    TypeDatedCall();
    Enter(ctlRem1);
    Type(ctlRem1, "abcdef");
    view.focus = {ctlRem1, 4};
    view.moves.clear();
    ui.Answer(IDYES);
    form.Save();
    EXPECT_EQ(Asked(), (std::vector<CAsked>{{kSaveQuestion, kYesDefault}}));
    ASSERT_EQ(doc.RowCount(), 1L);
    const CQsoRecord stored = Row(1);
    EXPECT_EQ(stored.CALL, "JA2XYZ");
    EXPECT_EQ(stored.NO, 1);
    EXPECT_EQ(FormatQsoDate(stored.DATE), (CDateTimeTexts{"2024-06-01", "09:30"}));
    EXPECT_EQ(doc.CurrentSlot(), 1);
    EXPECT_EQ(form.Text(ctlCall), "");
    EXPECT_EQ(form.Text(ctlHis), "59");
    EXPECT_EQ(form.Text(ctlMode), "A3J");
    EXPECT_FALSE(form.IsModified());
    // The next contact starts in Call, its text selected, wherever the save was made.
    EXPECT_EQ(view.moves, (std::vector<CMove>{{ctlCall, FormCaret::selectAll, 0}}));
    EXPECT_EQ(doc.Slot(1).focusControl, 0);
    EXPECT_EQ(other.hints, (std::vector<std::string>{"7:1", "6:0", "8:0", "1:2", "8:0"}));
    EXPECT_EQ(ui.unexpected, 0);
}

// A NUL byte (pasted, or from a broken input method) would end the statement early: fields
// never hold one.
TEST_F(EntryFormTest, TypedNulBytesAreDroppedAndTheQsoStillSaves) {
    using namespace std::string_literals;
    Type(ctlCall, "JA2\0XYZ"s);
    Type(ctlDate, "2024-06-01\0"s);
    Type(ctlTime, "09:30");
    Type(ctlName, "\0Ta\0\0ro"s);
    Type(ctlRem2, "\0"s);
    EXPECT_EQ(form.Text(ctlCall), "JA2XYZ");
    EXPECT_EQ(form.Text(ctlName), "Taro");
    EXPECT_EQ(form.Text(ctlRem2), "");
    doc.SetNoBeforeCheck(1);
    form.Save();
    EXPECT_TRUE(Asked().empty());
    ASSERT_EQ(doc.RowCount(), 1L);
    EXPECT_EQ(Row(1).CALL, "JA2XYZ");
    EXPECT_EQ(Row(1).NAME, "Taro");
    EXPECT_EQ(FormatQsoDate(Row(1).DATE), (CDateTimeTexts{"2024-06-01", "09:30"}));
}

TEST_F(EntryFormTest, SaveAnsweredNoChangesNothing) {
    TypeDatedCall();
    ui.Answer(IDNO);
    form.Save();
    EXPECT_EQ(Asked(), (std::vector<CAsked>{{kSaveQuestion, kYesDefault}}));
    EXPECT_EQ(doc.RowCount(), 0L);
    EXPECT_EQ(form.Text(ctlCall), "JA2XYZ");
    EXPECT_TRUE(form.IsModified());
}

TEST_F(EntryFormTest, TheNoBeforeCheckOptionSavesWithoutAQuestion) {
    doc.SetNoBeforeCheck(1);
    TypeDatedCall();
    form.Save();
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(doc.RowCount(), 1L);
}

TEST_F(EntryFormTest, ACleanFormIsSavedTooWhenAsked) {
    doc.Slot(1).DATE = COrvDateTime(2024, 6, 1, 9, 30);
    doc.GoToWorkSlot(1);
    ASSERT_FALSE(form.IsModified());
    ui.Answer(IDYES);
    form.Save();
    EXPECT_EQ(doc.RowCount(), 1L);
}

struct CInvalidDate {
    const char* name;
    const char* date;
    const char* time;
};

class EntryFormInvalidDateTest : public EntryFormTest,
                                 public ::testing::WithParamInterface<CInvalidDate> {};

TEST_P(EntryFormInvalidDateTest, RefusesTheSaveAndKeepsTheTexts) {
    Type(ctlCall, "JA2XYZ");
    Type(ctlDate, GetParam().date);
    Type(ctlTime, GetParam().time);
    ui.Answer(IDYES).Answer(IDOK);
    form.Save();
    EXPECT_EQ(Asked(),
              (std::vector<CAsked>{{kSaveQuestion, kYesDefault}, {kInvalidDateMessage, mb::OK}}));
    EXPECT_EQ(doc.RowCount(), 0L);
    EXPECT_EQ(form.Text(ctlDate), GetParam().date);
    EXPECT_TRUE(form.IsModified());
}

INSTANTIATE_TEST_SUITE_P(Dates, EntryFormInvalidDateTest,
                         ::testing::Values(CInvalidDate{"BothEmpty", "", ""},
                                           CInvalidDate{"NoSuchMonth", "2024-13-01", "10:00"},
                                           CInvalidDate{"NoSuchHour", "2024-06-01", "25:00"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(EntryFormTest, SavingAStoredRowUpdatesItAndKeepsItShown) {
    AddRow("JA3AAA", 1, "", "", "");
    doc.MoveTo(1);
    form.Modify();
    Type(ctlName, "Taro");
    ui.Answer(IDYES);
    form.Save();
    EXPECT_EQ(Row(1).NAME, "Taro");
    EXPECT_EQ(doc.RowCount(), 1L);
    EXPECT_EQ(doc.CurrentSlot(), 0);
    EXPECT_EQ(form.Text(ctlName), "Taro");
    EXPECT_FALSE(form.IsModified());
}

// ---------------------------------------------------------------------------------------------
// Leaving and discarding

TEST_F(EntryFormTest, LeavingAWorkSlotKeepsEditsFocusCaretAndStatus) {
    Enter(ctlRem1);
    Type(ctlRem1, "あいうえお");
    view.focus = {ctlRem1, 6};
    Type(ctlCode, "100101");
    form.CompleteCode();
    EXPECT_EQ(form.StatusKind(), static_cast<int>(QsoStatus::first));
    view.focus = {ctlRem1, 6};
    doc.GoToWorkSlot(2);
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(form.Text(ctlRem1), "");
    EXPECT_FALSE(form.IsModified());
    const CQsoRecord& kept = doc.Slot(1);
    EXPECT_EQ(kept.REM1, "あいうえお");
    EXPECT_EQ(kept.modified, 1);
    EXPECT_EQ(kept.focusControl, ctlRem1);
    EXPECT_EQ(kept.caret, 6);
    EXPECT_EQ(kept.statusKind, static_cast<int>(QsoStatus::first));

    view.moves.clear();
    doc.GoToWorkSlot(1);
    EXPECT_EQ(form.Text(ctlRem1), "あいうえお");
    EXPECT_TRUE(form.IsModified());
    EXPECT_EQ(form.StatusKind(), static_cast<int>(QsoStatus::first));
    EXPECT_EQ(view.statuses.back(), "1ST");
    EXPECT_EQ(view.moves, (std::vector<CMove>{{ctlRem1, FormCaret::caretAt, 6}}));
}

TEST_F(EntryFormTest, LeavingAModifiedRowAsksTwiceAndSavesOnYes) {
    AddRow("JA3AAA", 1, "", "", "");
    doc.MoveTo(1);
    form.Modify();
    Type(ctlName, "Taro");
    ui.Answer(IDYES).Answer(IDYES);
    doc.GoToWorkSlot(1);
    EXPECT_EQ(Asked(),
              (std::vector<CAsked>{{kLeaveRowQuestion, kNoDefault}, {kSaveQuestion, kYesDefault}}));
    EXPECT_EQ(Row(1).NAME, "Taro");
    EXPECT_EQ(doc.CurrentSlot(), 1);
    EXPECT_FALSE(form.IsModified());
}

TEST_F(EntryFormTest, LeavingAModifiedRowAsksOnceWithTheOptionOn) {
    AddRow("JA3AAA", 1, "", "", "");
    doc.SetNoBeforeCheck(1);
    doc.MoveTo(1);
    form.Modify();
    Type(ctlName, "Taro");
    ui.Answer(IDYES);
    doc.GoToWorkSlot(1);
    EXPECT_EQ(Asked(), (std::vector<CAsked>{{kLeaveRowQuestion, kNoDefault}}));
    EXPECT_EQ(Row(1).NAME, "Taro");
}

TEST_F(EntryFormTest, LeavingAModifiedRowAnsweredNoDropsTheEdits) {
    AddRow("JA3AAA", 1, "", "", "");
    doc.MoveTo(1);
    form.Modify();
    Type(ctlName, "Taro");
    ui.Answer(IDNO);
    doc.GoToWorkSlot(1);
    EXPECT_EQ(Asked(), (std::vector<CAsked>{{kLeaveRowQuestion, kNoDefault}}));
    EXPECT_EQ(Row(1).NAME, "");
    EXPECT_FALSE(form.IsModified());
    EXPECT_EQ(doc.CurrentSlot(), 1);
}

TEST_F(EntryFormTest, EscInAWorkSlotAsksOnlyWhenModified) {
    doc.DefaultQso().MY = "59";
    form.Discard();  // clean: nothing, no question
    EXPECT_TRUE(Asked().empty());
    Type(ctlCall, "JA2XYZ");
    ui.Answer(IDNO);
    form.Discard();
    EXPECT_EQ(form.Text(ctlCall), "JA2XYZ");
    EXPECT_TRUE(form.IsModified());
    ui.Answer(IDYES);
    form.Discard();
    EXPECT_EQ(Asked(), (std::vector<CAsked>{{kDiscardQuestion, kNoDefault},
                                            {kDiscardQuestion, kNoDefault}}));
    EXPECT_EQ(form.Text(ctlCall), "");
    EXPECT_EQ(form.Text(ctlMy), "59");
    EXPECT_FALSE(form.IsModified());
    EXPECT_EQ(doc.CurrentSlot(), 1);
}

TEST_F(EntryFormTest, EscOnACleanStoredRowGoesBackToTheLastWorkSlot) {
    AddRow("JA3AAA", 1, "", "", "");
    doc.GoToWorkSlot(3);
    doc.MoveTo(1);
    form.Discard();
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(doc.CurrentSlot(), 3);
    EXPECT_EQ(form.Text(ctlNo), "");
}

TEST_F(EntryFormTest, EscOnAModifiedStoredRowAsksAndKeepsTheRow) {
    AddRow("JA3AAA", 1, "", "", "");
    doc.MoveTo(1);
    form.Modify();
    Type(ctlName, "Taro");
    ui.Answer(IDNO);
    form.Discard();
    EXPECT_EQ(Asked(), (std::vector<CAsked>{{kDiscardQuestion, kNoDefault}}));
    EXPECT_EQ(doc.CurrentSlot(), 0);
    EXPECT_TRUE(form.IsModified());
    ui.Answer(IDYES);
    form.Discard();
    EXPECT_EQ(doc.CurrentSlot(), 1);
    EXPECT_EQ(Row(1).NAME, "");
}

// ---------------------------------------------------------------------------------------------
// Modify and default

TEST_F(EntryFormTest, ModifyUnlocksOnlyAShownStoredRow) {
    EXPECT_FALSE(form.CanModify());
    AddRow("JA3AAA", 1, "", "", "");
    doc.MoveTo(1);
    EXPECT_TRUE(form.CanModify());
    view.moves.clear();
    form.Modify();
    EXPECT_FALSE(form.IsLocked());
    EXPECT_EQ(view.locked, std::optional<bool>(false));
    EXPECT_FALSE(form.CanModify());
    EXPECT_EQ(view.moves, (std::vector<CMove>{{ctlCall, FormCaret::selectAll, 0}}));
    doc.MoveTo(1);  // another selection locks again
    EXPECT_TRUE(form.IsLocked());
}

TEST_F(EntryFormTest, MakeDefaultTakesTheDefaultFields) {
    doc.SetModifiedFlag(false);
    Type(ctlCall, "JA2XYZ");
    Type(ctlHis, "57");
    Type(ctlFreq, "7.025");
    Type(ctlRem2, "QRP");
    form.MakeDefault();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.DefaultQso().CALL, "");
    EXPECT_EQ(doc.DefaultQso().HIS, "57");
    EXPECT_EQ(doc.DefaultQso().FREQ, "7.025");
    EXPECT_EQ(doc.DefaultQso().REM2, "QRP");
}

// ---------------------------------------------------------------------------------------------
// Enter in Call and in Code

TEST_F(EntryFormTest, EnterInCallFillsTheTimeFromTheClockAndCapturesFromTwoSearches) {
    AddRow("JA2XYZ", 2, "100101", "", "");          // newest: the first search's first hit
    AddRow("JA2XYZ", 1, "1002", "花子", "second");  // oldest: the second search's first hit
    AddRow("JA9OTH", 3, "2001", "other", "");
    doc.SetSearch(1, "Old", "SELECT * FROM [%MyCall%] WHERE [CALL]='%Call%' ORDER BY [DATE]", 1, 1,
                  "");
    doc.Slot(1).CALL = "JA2XYZ";
    doc.GoToWorkSlot(1);
    ASSERT_FALSE(form.IsModified());
    other.hints.clear();
    view.moves.clear();
    view.statuses.clear();
    form.CompleteCall();
    EXPECT_EQ(form.Text(ctlDate), "2024-07-07");
    EXPECT_EQ(form.Text(ctlTime), "21:05");
    EXPECT_EQ(form.Text(ctlCode), "100101");
    EXPECT_EQ(form.Text(ctlQth), "東京都千代田区");  // the code's place name, not the row's
    EXPECT_EQ(form.Text(ctlName), "花子");
    EXPECT_EQ(form.Text(ctlRem1), "second");
    EXPECT_EQ(form.Text(ctlGl), "");
    EXPECT_FALSE(form.IsModified());
    EXPECT_EQ(other.hints, (std::vector<std::string>{"8:0"}));
    EXPECT_EQ(view.statuses, (std::vector<std::string>{"QSO"}));
    EXPECT_EQ(form.StatusKind(), static_cast<int>(QsoStatus::qso));
    EXPECT_EQ(view.moves, (std::vector<CMove>{{ctlPtbl, FormCaret::selectAll, 0}}));
    EXPECT_EQ(doc.Search(0).ResultCount(), 2);
    EXPECT_EQ(doc.Search(1).ResultCount(), 2);
    EXPECT_EQ(ui.unexpected, 0);
}

TEST_F(EntryFormTest, EnterInCallKeepsATypedDateAndFillsOnlyTheTime) {
    Type(ctlDate, "2024-07-01");
    Type(ctlCall, "JA2XYZ");
    form.CompleteCall();
    EXPECT_EQ(form.Text(ctlDate), "2024-07-01");
    EXPECT_EQ(form.Text(ctlTime), "21:05");
}

TEST_F(EntryFormTest, EnterInCallWithoutSearchesFillsDateAndTimeAndLeavesTheStatus) {
    for (int i = 0; i < CKorvaneDoc::kSearches; ++i) doc.SetSearch(i, "", "", 0, 0, "");
    view.statuses.clear();
    view.moves.clear();
    Type(ctlCall, "JA2XYZ");
    form.CompleteCall();
    EXPECT_EQ(form.Text(ctlDate), "2024-07-07");
    EXPECT_EQ(form.Text(ctlTime), "21:05");
    EXPECT_TRUE(view.statuses.empty());
    EXPECT_EQ(view.moves, (std::vector<CMove>{{ctlPtbl, FormCaret::selectAll, 0}}));
    EXPECT_EQ(other.hints, (std::vector<std::string>{"8:0"}));
}

TEST_F(EntryFormTest, EnterInCallCutsCapturedTextsToTheFieldLimits) {
    // Rows written by other programs may hold longer texts than the form takes.
    AddRow("JA2XYZ", 2, "", "山田太郎花子様", std::string(60, 'x').c_str());
    Type(ctlCall, "JA2XYZ");
    form.CompleteCall();
    EXPECT_EQ(form.Text(ctlName), "山田太郎花子");  // 12 bytes
    EXPECT_EQ(form.Text(ctlRem1), std::string(54, 'x'));
}

TEST_F(EntryFormTest, EnterInCodeShowsThePlaceNameCutToQthAndTheStatus) {
    AddRow("JA2XYZ", 2, "100101", "", "");
    Type(ctlQth, "old");
    Type(ctlCode, "100101");
    other.hints.clear();
    view.moves.clear();
    form.CompleteCode();
    EXPECT_EQ(form.Text(ctlQth), "東京都千代田区");
    EXPECT_EQ(view.statuses.back(), "QSO");
    EXPECT_EQ(view.moves, (std::vector<CMove>{{ctlName, FormCaret::selectAll, 0}}));
    EXPECT_EQ(other.hints, (std::vector<std::string>{"8:0"}));

    Type(ctlCode, "0101");
    form.CompleteCode();
    EXPECT_EQ(form.Text(ctlQth), "北海道札幌市中央区大通西一丁");  // 28 bytes
    EXPECT_EQ(view.statuses.back(), "1ST");

    // A code not in the table keeps QTH and still gives a status.
    Type(ctlCode, "1999");
    form.CompleteCode();
    EXPECT_EQ(form.Text(ctlQth), "北海道札幌市中央区大通西一丁");
    EXPECT_EQ(view.statuses.back(), "1ST");
    EXPECT_EQ(ui.unexpected, 0);
}

// The code table and the QSO table fail under Enter in Code: each failure reaches the operator
// once, in the order the form meets them, and the typing and the look-up's other work go on.
TEST_F(EntryFormTest, EnterInCodeTellsEachDatabaseFailureOnceAndKeepsTheTyping) {
    AddRow("JA2XYZ", 2, "100101", "", "");
    CDatabase& db = *doc.GetDatabase();
    db.ExecuteSQL("DROP TABLE [CODE]");
    db.ExecuteSQL("CREATE TABLE [CODE] ([X] int)");
    db.ExecuteSQL("ALTER TABLE [JA1ABC] DROP COLUMN [SEND]");
    Type(ctlQth, "old");
    Type(ctlCode, "100101");
    view.moves.clear();
    form.CompleteCode();
    EXPECT_EQ(Asked(),
              (std::vector<CAsked>{
                  {"データベースにテーブルまたは列がありません。\nno such column: CODE", mb::OK},
                  {"データベースにテーブルまたは列がありません。\nno such column: SEND", mb::OK},
              }));
    EXPECT_EQ(form.Text(ctlQth), "old");
    EXPECT_EQ(form.Text(ctlCode), "100101");
    EXPECT_EQ(view.statuses.back(), "QSO");  // as far as the queries ran
    EXPECT_EQ(view.moves, (std::vector<CMove>{{ctlName, FormCaret::selectAll, 0}}));
}

TEST_F(EntryFormTest, CodeSearchGetsTheCallAreaAndFillsCodeQthAndTheStatus) {
    AddRow("JA2XYZ", 2, "100101", "", "");
    doc.Fonts()[CKorvaneDoc::fontCodeList] = {"IPAGothic", 120};
    std::vector<std::string> asked;
    int answer = IDOK;
    ui.onDialog = [&](CDialogModel& model) {
        auto& search = dynamic_cast<CCodeSearchModel&>(model);
        asked.push_back(std::to_string(search.callArea) + " " + search.fontFace + " " +
                        std::to_string(search.fontSize) + (search.database ? "" : " no db"));
        search.code = "100101";
        search.placeName = "東京都千代田区";
        return answer;
    };
    Type(ctlCall, "JA3XYZ");
    Type(ctlPtbl, "1");
    Type(ctlQth, "old");
    view.moves.clear();
    view.statuses.clear();

    answer = IDCANCEL;
    form.SearchCode();
    EXPECT_EQ(form.Text(ctlCode), "");
    EXPECT_EQ(form.Text(ctlQth), "old");
    EXPECT_TRUE(view.moves.empty());
    EXPECT_TRUE(view.statuses.empty());

    answer = IDOK;
    other.hints.clear();
    form.SearchCode();
    EXPECT_EQ(asked, (std::vector<std::string>{"1 IPAGothic 120", "1 IPAGothic 120"}));
    EXPECT_EQ(form.Text(ctlCode), "100101");
    EXPECT_EQ(form.Text(ctlQth), "東京都千代田区");
    EXPECT_EQ(view.statuses.back(), "QSO");
    EXPECT_EQ(view.moves, (std::vector<CMove>{{ctlName, FormCaret::selectAll, 0}}));
    // No search runs.
    EXPECT_TRUE(other.hints.empty());

    // A call sign that tells no area.
    asked.clear();
    Type(ctlCall, "W1AW");
    Type(ctlPtbl, "");
    form.SearchCode();
    EXPECT_EQ(asked, std::vector<std::string>{"-1 IPAGothic 120"});
    EXPECT_EQ(ui.unexpected, 0);
}

TEST_F(EntryFormTest, EnterInAnEmptyCodeDoesNothing) {
    view.moves.clear();
    view.statuses.clear();
    form.CompleteCode();
    EXPECT_TRUE(view.moves.empty());
    EXPECT_TRUE(view.statuses.empty());
    EXPECT_TRUE(other.hints.empty());
}

TEST_F(EntryFormTest, DownInDateOrTimeOverwritesBothFromTheClockAsTyping) {
    doc.Slot(1).DATE = COrvDateTime(2001, 1, 1, 1, 2);
    doc.GoToWorkSlot(1);
    ASSERT_EQ(form.Text(ctlTime), "01:02");
    ASSERT_FALSE(form.IsModified());
    view.moves.clear();
    form.FillDateTimeNow();
    EXPECT_EQ(form.Text(ctlDate), "2024-07-07");
    EXPECT_EQ(form.Text(ctlTime), "21:05");
    EXPECT_TRUE(form.IsModified());
    EXPECT_EQ(view.moves, (std::vector<CMove>{{ctlHis, FormCaret::selectAll, 0}}));

    // The same minute again changes no text but still counts as typing.
    doc.Slot(2).DATE = now;
    doc.GoToWorkSlot(2);
    ASSERT_EQ(form.Text(ctlTime), "21:05");
    ASSERT_FALSE(form.IsModified());
    form.FillDateTimeNow();
    EXPECT_TRUE(form.IsModified());
}

// ---------------------------------------------------------------------------------------------
// Histories, focus memory and the input method

TEST_F(EntryFormTest, LeavingCallFreqAndModeFeedsTheirHistories) {
    Enter(ctlCall);
    Type(ctlCall, "JA1XYZ");
    Enter(ctlPtbl);
    Type(ctlPtbl, "3");
    Enter(ctlFreq);
    Type(ctlFreq, " 7.025 ");
    Enter(ctlMode);
    Type(ctlMode, "CW");
    Enter(ctlHis);
    EXPECT_EQ(doc.History(historyCall), (CHistoryList{"JA1XYZ/3"}));
    EXPECT_EQ(doc.History(historyFreq), (CHistoryList{"7.025"}));
    EXPECT_EQ(doc.History(historyMode), (CHistoryList{"CW", "A3J", "F3", "A1"}));
    EXPECT_EQ(form.FocusControl(), ctlMode);
    EXPECT_EQ(form.Caret(), 0);
}

TEST_F(EntryFormTest, ALockedRowFeedsNoHistoryButRemembersTheFocus) {
    AddRow("JA3AAA", 1, "", "", "");
    doc.MoveTo(1);
    form.FieldLeft(ctlCall, 3);
    EXPECT_TRUE(doc.History(historyCall).empty());
    EXPECT_EQ(form.FocusControl(), ctlCall);
    EXPECT_EQ(form.Caret(), 3);
}

TEST_F(EntryFormTest, OnlyRingFieldsRememberTheirCaret) {
    form.RememberFocusAt(ctlRem1, 5);
    form.RememberFocusAt(ctlSearch1, 9);
    EXPECT_EQ(form.FocusControl(), ctlSearch1);
    EXPECT_EQ(form.Caret(), 5);
    form.RememberFocusAt(0, 7);  // the focus is outside the form
    EXPECT_EQ(form.FocusControl(), ctlSearch1);
}

struct CTakeCase {
    const char* name;
    int list;
    HistoryIndex history;
    bool fixed;
    CHistoryList entries;
    std::string entry;
    int field;
    std::vector<std::pair<int, std::string>> texts;
    CHistoryList after;
};

class EntryFormTakeTest : public EntryFormTest, public ::testing::WithParamInterface<CTakeCase> {};

TEST_P(EntryFormTakeTest, TakesTheEntryIntoItsField) {
    const CTakeCase& c = GetParam();
    doc.History(c.history) = c.entries;
    doc.SetHistoryFixed(c.history, c.fixed ? 1 : 0);
    ASSERT_FALSE(form.IsModified());
    view.moves.clear();
    form.TakeHistoryEntry(c.list, c.entry);
    for (const auto& [control, text] : c.texts) EXPECT_EQ(form.Text(control), text) << control;
    EXPECT_EQ(doc.History(c.history), c.after);
    EXPECT_TRUE(form.IsModified());
    EXPECT_EQ(view.moves, (std::vector<CMove>{{c.field, FormCaret::caretEnd, 0}}));
    EXPECT_TRUE(Asked().empty());
}

INSTANTIATE_TEST_SUITE_P(Entries, EntryFormTakeTest,
                         ::testing::Values(CTakeCase{"TwoSlashesSplitAtTheFirst",
                                                     ctlListCall,
                                                     historyCall,
                                                     false,
                                                     {"JA1X", "A/B/C"},
                                                     "A/B/C",
                                                     ctlCall,
                                                     {{ctlCall, "A"}, {ctlPtbl, "B/C"}},
                                                     {"A/B/C", "JA1X"}},
                                           CTakeCase{"ALongerSuffixIsCutAsItIsSet",
                                                     ctlListCall,
                                                     historyCall,
                                                     false,
                                                     {"JA1X", "JA2BBB/AB/C"},
                                                     "JA2BBB/AB/C",
                                                     ctlCall,
                                                     {{ctlCall, "JA2BBB"}, {ctlPtbl, "AB/"}},
                                                     {"JA2BBB/AB/", "JA1X", "JA2BBB/AB/C"}},
                                           CTakeCase{"ALongerCallIsCutAsItIsSet",
                                                     ctlListCall,
                                                     historyCall,
                                                     true,
                                                     {"JA1ABCDE"},
                                                     "JA1ABCDE",
                                                     ctlCall,
                                                     {{ctlCall, "JA1ABC"}, {ctlPtbl, ""}},
                                                     {"JA1ABCDE"}},
                                           CTakeCase{"ALongerModeIsCutAsItIsSet",
                                                     ctlListMode,
                                                     historyMode,
                                                     false,
                                                     {"CW", "PSK31"},
                                                     "PSK31",
                                                     ctlMode,
                                                     {{ctlMode, "PSK"}},
                                                     {"PSK", "CW", "PSK31"}},
                                           CTakeCase{"ALongerRemarkIsCutAsItIsSet",
                                                     ctlListRem2,
                                                     historyRem,
                                                     false,
                                                     {std::string(45, 'x') + "いつもありがとう"},
                                                     std::string(45, 'x') + "いつもありがとう",
                                                     ctlRem2,
                                                     // 53 bytes: the next character needs two
                                                     {{ctlRem2, std::string(45, 'x') + "いつもあ"}},
                                                     {std::string(45, 'x') + "いつもあ",
                                                      std::string(45, 'x') + "いつもありがとう"}},
                                           CTakeCase{"AnEntryWithoutASlashEmptiesTheSuffix",
                                                     ctlListCall,
                                                     historyCall,
                                                     false,
                                                     {"JA1X/P", "JA2Y"},
                                                     "JA2Y",
                                                     ctlCall,
                                                     {{ctlCall, "JA2Y"}, {ctlPtbl, ""}},
                                                     {"JA2Y", "JA1X/P"}},
                                           CTakeCase{"AFixedCallHistoryKeepsItsOrder",
                                                     ctlListCall,
                                                     historyCall,
                                                     true,
                                                     {"JA1X", "JA2Y", "JA3Z/P"},
                                                     "JA3Z/P",
                                                     ctlCall,
                                                     {{ctlCall, "JA3Z"}, {ctlPtbl, "P"}},
                                                     {"JA1X", "JA2Y", "JA3Z/P"}},
                                           CTakeCase{"Freq",
                                                     ctlListFreq,
                                                     historyFreq,
                                                     false,
                                                     {"7.025", "14.050"},
                                                     "14.050",
                                                     ctlFreq,
                                                     {{ctlFreq, "14.050"}},
                                                     {"14.050", "7.025"}},
                                           CTakeCase{"Rem1WithTheRemHistoryFree",
                                                     ctlListRem1,
                                                     historyRem,
                                                     false,
                                                     {"tnx", "いつもありがとう"},
                                                     "いつもありがとう",
                                                     ctlRem1,
                                                     {{ctlRem1, "いつもありがとう"}, {ctlRem2, ""}},
                                                     {"いつもありがとう", "tnx"}},
                                           CTakeCase{"Rem2WithTheRemHistoryFixed",
                                                     ctlListRem2,
                                                     historyRem,
                                                     true,
                                                     {"tnx", "いつもありがとう"},
                                                     "いつもありがとう",
                                                     ctlRem2,
                                                     {{ctlRem1, ""}, {ctlRem2, "いつもありがとう"}},
                                                     {"tnx", "いつもありがとう"}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(EntryFormTest, TheListsShowTheirHistories) {
    doc.History(historyRem) = {"tnx"};
    EXPECT_EQ(&form.HistoryOfList(ctlListCall), &doc.History(historyCall));
    EXPECT_EQ(&form.HistoryOfList(ctlListFreq), &doc.History(historyFreq));
    EXPECT_EQ(&form.HistoryOfList(ctlListMode), &doc.History(historyMode));
    EXPECT_EQ(&form.HistoryOfList(ctlListRem1), &doc.History(historyRem));
    EXPECT_EQ(&form.HistoryOfList(ctlListRem2), &doc.History(historyRem));
}

TEST_F(EntryFormTest, TheInputMethodIsWantedOpenOnlyForJapaneseFields) {
    EXPECT_EQ(form.InputMethodWanted(ctlQth), std::optional<bool>(true));
    EXPECT_EQ(form.InputMethodWanted(ctlName), std::optional<bool>(true));
    EXPECT_EQ(form.InputMethodWanted(ctlRem2), std::optional<bool>(true));
    EXPECT_EQ(form.InputMethodWanted(ctlCall), std::optional<bool>(false));
    EXPECT_EQ(form.InputMethodWanted(ctlGl), std::optional<bool>(false));
    EXPECT_EQ(form.InputMethodWanted(ctlNo), std::nullopt);
    doc.SetImeControl(0);
    EXPECT_EQ(form.InputMethodWanted(ctlQth), std::nullopt);
}

TEST_F(EntryFormTest, FunctionKeySlotsAreSelected) {
    form.GoToWorkSlot(WorkSlotOfFunctionKey(8, true));
    EXPECT_EQ(doc.CurrentSlot(), 28);
    form.GoToWorkSlot(0);  // no slot: nothing
    EXPECT_EQ(doc.CurrentSlot(), 28);
}

}  // namespace
