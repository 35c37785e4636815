#include "form/EntryForm.h"

#include <tuple>
#include <utility>

#include "codes/CodeSearch.h"
#include "codes/PlaceName.h"
#include "form/FieldConversions.h"
#include "form/QsoStatus.h"
#include "store/QsoRecord.h"
#include "toolkit/db/DBException.h"
#include "toolkit/docview/View.h"
#include "util/OrvString.h"

namespace {

constexpr char kSaveQuestion[] = "保存しますか？";
constexpr char kLockedRowHint[] = "保存済みの QSO です。修正するには QSOﾃﾞｰﾀの修正(M) を選びます。";
constexpr char kLeaveRowQuestion[] = "現在の QSOﾃﾞｰﾀ は修正されています｡\n保存しますか？";
constexpr char kDiscardQuestion[] =
    "現在の QSOﾃﾞｰﾀ は修正されています｡\n編集を無効にしてもよろしいですか？";

std::size_t Index(int control) { return static_cast<std::size_t>(control - ctlNo); }

bool IsField(int control) { return control >= ctlNo && control <= ctlRcv; }

unsigned FieldBit(int control) { return 1u << Index(control); }

// The form fields that hold a record's text as it stands, in both directions.
struct CTextField {
    int control;
    std::string CQsoRecord::*member;
};
constexpr CTextField kTextFields[] = {
    {ctlCall, &CQsoRecord::CALL}, {ctlPtbl, &CQsoRecord::PTBL}, {ctlHis, &CQsoRecord::HIS},
    {ctlMy, &CQsoRecord::MY},     {ctlFreq, &CQsoRecord::FREQ}, {ctlMode, &CQsoRecord::MODE},
    {ctlCode, &CQsoRecord::CODE}, {ctlQth, &CQsoRecord::QTH},   {ctlGl, &CQsoRecord::GL},
    {ctlName, &CQsoRecord::NAME}, {ctlRem1, &CQsoRecord::REM1}, {ctlRem2, &CQsoRecord::REM2},
    {ctlQsl, &CQsoRecord::QSL},   {ctlSend, &CQsoRecord::SEND}, {ctlRcv, &CQsoRecord::RCV},
};

// The history each drop-down 1023 to 1027 shows; both remark fields share the Rem history.
constexpr HistoryIndex kListHistories[] = {historyCall, historyFreq, historyMode, historyRem,
                                           historyRem};

HistoryIndex HistoryOf(int list) {
    return kListHistories[static_cast<std::size_t>(list - ctlListCall)];
}

}  // namespace

CEntryForm::CEntryForm(IEntryFormDocument& document, IFormOperator& op, CClock clock)
    : m_doc(document), m_operator(op) {
    SetClock(std::move(clock));
}

void CEntryForm::SetClock(CClock clock) {
    m_clock = clock ? std::move(clock) : CClock([] { return COrvDateTime::Now(); });
}

// ---------------------------------------------------------------------------------------------
// Texts and records

const std::string& CEntryForm::Text(int control) const { return m_texts[Index(control)]; }

void CEntryForm::JapaneseRefused(int control) {
    const std::string_view name = FormFieldName(control);
    if (name.empty()) return;
    m_operator.SetStatusText(OrvFormat(
        "%s には半角の英数字と記号だけが入ります。日本語入力をオフにして入力してください。",
        std::string(name)));
}

void CEntryForm::TextEdited(int control, std::string_view text) {
    ApplyEdit(control, text);
    if (!IsField(control) || m_locked || !m_modified || !m_doc.WantsFormEdits()) return;
    CQsoRecord typed;
    StoreForm(typed);
    m_doc.FormEdited(typed);
}

void CEntryForm::ApplyEdit(int control, std::string_view text) {
    if (!IsField(control)) return;
    // A locked row takes no text, however it came: the field shows the row again.
    if (m_locked) {
        if (m_view) m_view->ShowTexts();
        return;
    }
    // A NUL (pasted, or sent by an input method) would cut a statement short: fields hold none.
    std::string after(text);
    std::erase(after, '\0');
    const std::optional<CFieldEdit> edit =
        ApplyFieldEdit(*FindFormField(control), Text(control), after);
    if (!edit) {
        if (m_view) m_view->ShowTexts();
        return;
    }
    m_modified = 1;
    m_typed |= FieldBit(control);
    const std::string_view inserted =
        std::string_view(edit->text)
            .substr(edit->insertedStart, edit->insertedEnd - edit->insertedStart);
    const std::size_t slash = control == ctlCall ? inserted.find('/') : std::string_view::npos;
    if (slash == std::string_view::npos) {
        m_texts[Index(control)] = edit->text;
        if (edit->text != text && m_view) m_view->ShowTexts();
        return;
    }
    // "/" in Call starts the portable suffix: what follows it goes there, as if typed into the
    // empty suffix, and the typing goes on in the suffix.
    const std::string call =
        edit->text.substr(0, edit->insertedStart + slash) + edit->text.substr(edit->insertedEnd);
    const std::optional<CFieldEdit> callEdit =
        ApplyFieldEdit(*FindFormField(ctlCall), Text(ctlCall), call);
    m_texts[Index(ctlCall)] = callEdit ? callEdit->text : Text(ctlCall);
    // A "/" alone leaves the suffix as it was, selected, so that what is typed next replaces it.
    const std::string_view rest = inserted.substr(slash + 1);
    const std::optional<CFieldEdit> suffix =
        rest.empty() ? std::nullopt : ApplyFieldEdit(*FindFormField(ctlPtbl), "", rest);
    if (suffix) m_texts[Index(ctlPtbl)] = suffix->text;
    if (m_view) m_view->ShowTexts();
    MoveFocus(ctlPtbl, suffix ? FormCaret::caretEnd : FormCaret::selectAll);
}

void CEntryForm::TextShown(int control, std::string_view text) {
    if (IsField(control)) m_texts[Index(control)] = text;
}

void CEntryForm::WriteTexts(const CTexts& texts) {
    m_texts = texts;
    if (m_view) m_view->ShowTexts();
}

void CEntryForm::StoreForm(CQsoRecord& r) const {
    // Each text as the field shows it: what the operator typed was cut as it was typed, and a
    // stored row's longer text is kept whole unless the operator edits it.
    const CTexts& t = m_texts;
    r.NO = ParseQsoNumber(t[Index(ctlNo)]);
    r.DATE = DateFromTexts(t[Index(ctlDate)], t[Index(ctlTime)]);
    for (const CTextField& field : kTextFields) r.*field.member = t[Index(field.control)];
}

void CEntryForm::Load() {
    LoadQso();
    if (ShowsStoredRow() || !m_doc.IsLogOpen()) {
        SetLocked(true);
    } else {
        SetLocked(false);
        RestoreFocus();
    }
}

void CEntryForm::LoadQso() {
    const CQsoRecord& r = m_doc.Slot(m_doc.CurrentSlot());
    CTexts t;
    const CDateTimeTexts date = FormatQsoDate(r.DATE);
    t[Index(ctlNo)] = FormatQsoNumber(r.NO);
    t[Index(ctlDate)] = date.date;
    t[Index(ctlTime)] = date.time;
    for (const CTextField& field : kTextFields) t[Index(field.control)] = r.*field.member;
    WriteTexts(t);
    // A stored row comes as the table holds it: nothing in it is the operator's yet.
    m_modified = m_doc.CurrentSlot() == 0 ? 0 : r.modified;
    m_typed = m_doc.CurrentSlot() == 0 ? 0 : r.typedFields;
    m_focusControl = r.focusControl;
    m_caret = r.caret;
    ShowStatus(r.statusKind);
}

void CEntryForm::OnHint(int hint, long value) {
    switch (hint) {
        case HintCurrentRecord:
            Load();
            break;
        case HintLeaveRecord:
            Leave();
            break;
        case HintStoreForm:
            StoreIntoCurrent();
            break;
        case HintSlotFields:
            TakeSlotFields(static_cast<unsigned>(value));
            break;
        default:
            break;
    }
}

void CEntryForm::StoreIntoCurrent() {
    // Also the live modified flag, so that the slot lists and the closing question see it.
    CQsoRecord& record = m_doc.Slot(m_doc.CurrentSlot());
    StoreForm(record);
    record.modified = m_modified;
    record.typedFields = m_typed;
}

void CEntryForm::TakeSlotFields(unsigned mask) {
    if (m_locked || m_doc.CurrentSlot() == 0) return;
    const CQsoRecord& record = m_doc.Slot(m_doc.CurrentSlot());
    CTexts texts = m_texts;
    for (const CTextField& field : kTextFields)
        if ((mask & FieldBit(field.control)) != 0 && (m_typed & FieldBit(field.control)) == 0)
            texts[Index(field.control)] = record.*field.member;
    if (texts != m_texts) WriteTexts(texts);
}

void CEntryForm::SetLocked(bool locked) {
    m_locked = locked ? 1 : 0;
    if (m_view) m_view->ShowLocked(locked);
}

// ---------------------------------------------------------------------------------------------
// Saving, leaving and discarding

void CEntryForm::Save() {
    // A locked row holds nothing but what is stored. Without a log nothing can be saved: no
    // question that offers it.
    if (m_locked && ShowsStoredRow()) {
        // Nothing is stored, but the operator who pressed Ctrl+Enter learns why.
        m_operator.SetStatusText(kLockedRowHint);
        return;
    }
    if (m_doc.IsLogOpen() && !m_doc.NoBeforeCheck() &&
        m_operator.Ask(kSaveQuestion, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON1) != IDYES)
        return;
    SaveQso();
}

void CEntryForm::SaveQso() {
    // Taken before the store: a new row moves the work slots one position on.
    const int slot = m_doc.CurrentSlot();
    CQsoRecord& record = m_doc.Slot(slot);
    StoreForm(record);
    if (m_doc.IsLogOpen() && !record.DATE.IsValid()) {
        m_operator.Tell(kInvalidDateMessage);
        return;
    }
    if (m_doc.StoreQso(record) != 0) return;
    m_modified = 0;
    if (slot == 0) return;
    record.CopyFrom(m_doc.DefaultQso());
    // The next contact starts in Call, its text selected, wherever the save was made.
    record.focusControl = 0;
    record.caret = 0;
    // The slot now holds the next contact: the leave hint of selecting it again must not put
    // the saved QSO's focus back into it.
    m_skipLeave = true;
    m_doc.GoToWorkSlot(slot);
    m_skipLeave = false;
    m_doc.CloseSearches();
}

void CEntryForm::Leave() {
    if (m_skipLeave) return;
    if (m_doc.Position() < 1) {
        // No QSO was shown (the log's contents were discarded): nothing to keep or to save.
        m_modified = 0;
        return;
    }
    if (m_doc.CurrentSlot() != 0) {
        CQsoRecord& record = m_doc.Slot(m_doc.CurrentSlot());
        if (m_modified) StoreForm(record);
        record.modified = m_modified;
        record.typedFields = m_typed;
        RememberFocus();
        record.focusControl = m_focusControl;
        record.caret = m_caret;
        record.statusKind = m_statusKind;
        m_modified = 0;
        return;
    }
    if (m_modified && !m_locked &&
        m_operator.Ask(kLeaveRowQuestion, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) == IDYES)
        Save();
    m_modified = 0;
}

void CEntryForm::Discard() {
    const bool row = ShowsStoredRow();
    if (!row && !m_modified) return;
    if (m_modified &&
        m_operator.Ask(kDiscardQuestion, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) != IDYES)
        return;
    m_modified = 0;
    if (row)
        m_doc.GoToWorkSlot(m_doc.LastWorkSlot());
    else
        m_doc.ResetCurrent();
}

void CEntryForm::Modify() {
    if (!CanModify()) return;
    SetLocked(false);
    MoveFocus(ctlCall, FormCaret::selectAll);
}

void CEntryForm::MakeDefault() {
    CQsoRecord scratch;
    StoreForm(scratch);
    m_doc.MakeDefault(scratch);
}

void CEntryForm::GoToWorkSlot(int slot) { m_doc.GoToWorkSlot(slot); }

// ---------------------------------------------------------------------------------------------
// Look-ups

void CEntryForm::ShowStatus(int statusKind) {
    m_statusKind = statusKind;
    if (m_view) m_view->ShowStatus();
}

std::optional<std::string> CEntryForm::PlaceName(std::string_view code) const {
    CDatabase* database = m_doc.GetDatabase();
    if (!database) return std::nullopt;
    std::optional<std::string> name;
    try {
        name = LookupPlaceName(*database, code);
    } catch (const CDBException& e) {
        m_operator.Tell(DbErrorWithCause(e));
        return std::nullopt;
    }
    if (name && name->empty()) return std::nullopt;
    return name;
}

void CEntryForm::ShowQsoStatus(CDatabase& database, const CQsoRecord& record) {
    const CQsoStatusResult status = ComputeQsoStatus(database, m_doc.MyCall(), record);
    if (!status.failure.empty()) m_operator.Tell(status.failure);
    ShowStatus(static_cast<int>(status.status));
}

void CEntryForm::CompleteCall() {
    if (m_locked) return;
    CTexts texts = m_texts;
    CDateTimeTexts date{texts[Index(ctlDate)], texts[Index(ctlTime)]};
    FillEmptyDateTime(date, m_clock());
    texts[Index(ctlDate)] = date.date;
    texts[Index(ctlTime)] = date.time;
    WriteTexts(texts);

    const auto placeName = [this](std::string_view code) { return PlaceName(code); };
    for (int i = 0; i < IEntryFormDocument::kSearches; ++i) {
        if (!m_doc.IsAutoSearch(i)) continue;
        // Made anew for each search, so that it sees what the searches before it captured.
        CQsoRecord record;
        StoreForm(record);
        if (m_doc.RunSearch(i, record) <= 0) continue;
        m_doc.Capture(i, record, placeName);
        texts = m_texts;
        // Rows from other programs may hold more than a field takes: cut as typing would.
        const auto take = [&texts](int control, const std::string& text) {
            texts[Index(control)] = LimitFieldText(*FindFormField(control), text);
        };
        take(ctlGl, record.GL);
        take(ctlCode, record.CODE);
        take(ctlQth, record.QTH);
        take(ctlName, record.NAME);
        take(ctlRem1, record.REM1);
        take(ctlRem2, record.REM2);
        WriteTexts(texts);
    }
    m_doc.SearchResultsChanged();

    CDatabase* database = m_doc.GetDatabase();
    if (!Text(ctlCode).empty() && database) {
        CQsoRecord record;
        StoreForm(record);
        ShowQsoStatus(*database, record);
    }
    MoveFocus(ctlPtbl, FormCaret::selectAll);
}

void CEntryForm::CompleteCode() {
    if (m_locked) return;
    CTexts texts = m_texts;
    if (texts[Index(ctlCode)].empty()) return;
    if (std::optional<std::string> name = PlaceName(texts[Index(ctlCode)])) {
        texts[Index(ctlQth)] = LimitFieldText(*FindFormField(ctlQth), *name);
        WriteTexts(texts);
    }
    CQsoRecord record;
    StoreForm(record);
    if (CDatabase* database = m_doc.GetDatabase()) ShowQsoStatus(*database, record);
    m_doc.RunFifthSearch(record);
    MoveFocus(ctlName, FormCaret::selectAll);
}

void CEntryForm::SearchCode() {
    if (m_locked) return;
    CTexts texts = m_texts;
    CCodeSearchModel search;
    search.database = m_doc.GetDatabase();
    if (!search.database) return;
    search.callArea = GetCallArea(texts[Index(ctlCall)], texts[Index(ctlPtbl)]);
    std::tie(search.fontFace, search.fontSize) = m_doc.CodeListFont();
    if (m_operator.SearchCode(search) != IDOK) return;
    texts[Index(ctlCode)] = LimitFieldText(*FindFormField(ctlCode), search.code);
    texts[Index(ctlQth)] = LimitFieldText(*FindFormField(ctlQth), search.placeName);
    WriteTexts(texts);
    MoveFocus(ctlName, FormCaret::selectAll);
    CQsoRecord record;
    StoreForm(record);
    ShowQsoStatus(*search.database, record);
}

void CEntryForm::CompleteFreq() {
    if (m_locked) return;
    m_doc.FrequencyEntered(Text(ctlFreq));
    StepFocus(ctlFreq, +1, FormCaret::selectAll);
}

void CEntryForm::FillDateTimeNow() {
    if (m_locked) return;
    CDateTimeTexts date;
    OverwriteDateTime(date, m_clock());
    CTexts texts = m_texts;
    texts[Index(ctlDate)] = date.date;
    texts[Index(ctlTime)] = date.time;
    WriteTexts(texts);
    // Counts as typing, also when the same minute again changes no text.
    m_modified = 1;
    MoveFocus(ctlHis, FormCaret::selectAll);
}

// ---------------------------------------------------------------------------------------------
// Histories

const CHistoryList& CEntryForm::HistoryOfList(int list) { return m_doc.History(HistoryOf(list)); }

void CEntryForm::TakeHistoryEntry(int list, std::string_view entry) {
    const CHistoryDrop* drop = FindHistoryDrop(list);
    if (!drop || m_locked) return;
    // Each text cut to its field as it is set, so that the field shows what is stored and the
    // history gains what the field shows.
    const auto limit = [](int control, std::string_view text) {
        return LimitFieldText(*FindFormField(control), text);
    };
    CTexts texts = m_texts;
    std::string taken(entry);
    if (list == ctlListCall) {
        const auto [call, suffix] = SplitCallEntry(entry);
        texts[Index(ctlCall)] = limit(ctlCall, call);
        texts[Index(ctlPtbl)] = limit(ctlPtbl, suffix);
        if (texts[Index(ctlCall)] != call || texts[Index(ctlPtbl)] != suffix)
            taken = JoinCallEntry(texts[Index(ctlCall)], texts[Index(ctlPtbl)]);
    } else {
        texts[Index(drop->field)] = limit(drop->field, entry);
        taken = texts[Index(drop->field)];
    }
    WriteTexts(texts);
    // Also when the entry equals the text already there.
    m_modified = 1;
    m_typed |= FieldBit(drop->field);
    const HistoryIndex history = HistoryOf(list);
    if (!m_doc.HistoryFixed(history)) AddToHistory(m_doc.History(history), taken);
    MoveFocus(drop->field, FormCaret::caretEnd);
}

void CEntryForm::FieldLeft(int control, int caret) {
    if (!m_locked) {
        const CTexts& texts = m_texts;
        if (control == ctlCall || control == ctlPtbl)
            FeedCallHistory(m_doc.History(historyCall), texts[Index(ctlCall)],
                            texts[Index(ctlPtbl)]);
        else if (control == ctlFreq)
            FeedTrimmedHistory(m_doc.History(historyFreq), texts[Index(ctlFreq)]);
        else if (control == ctlMode)
            FeedTrimmedHistory(m_doc.History(historyMode), texts[Index(ctlMode)]);
    }
    RememberFocusAt(control, caret);
}

std::optional<bool> CEntryForm::InputMethodWanted(int control) const {
    if (!m_doc.ImeControl() || !IsRingField(control)) return std::nullopt;
    return WantsInputMethodOpen(control);
}

// ---------------------------------------------------------------------------------------------
// Focus

void CEntryForm::MoveFocus(int control, FormCaret mode, int position) {
    if (m_view) m_view->MoveFocus(control, mode, position);
}

void CEntryForm::StepFocus(int control, int step, FormCaret mode) {
    if (const int target = StepRing(control, step)) MoveFocus(target, mode);
}

void CEntryForm::RememberFocus() {
    const CFormFocus focus = m_view ? m_view->FocusNow() : CFormFocus{};
    RememberFocusAt(focus.control, focus.caret);
}

void CEntryForm::RememberFocusAt(int control, int caret) {
    if (control == 0) return;
    m_focusControl = control;
    if (IsRingField(control)) m_caret = caret;
}

void CEntryForm::RestoreFocus() {
    if (m_focusControl == 0)
        StepFocus(ctlCall, 0, FormCaret::selectAll);
    else
        MoveFocus(m_focusControl, FormCaret::caretAt, m_caret);
}
