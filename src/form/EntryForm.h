#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "form/FormOperator.h"
#include "form/FormRules.h"
#include "form/History.h"
#include "util/OrvDateTime.h"

class CDatabase;
class CQsoRecord;

// The log document as the entry form needs it: its slots, the store and slot moves, the
// default QSO, the options, the histories and the searches. The document layer implements
// it over CKorvaneDoc (document/EntryFormDocument.h); the form sits below the document and
// knows it only through this.
class IEntryFormDocument {
public:
    static constexpr int kSearches = 5;

    virtual ~IEntryFormDocument() = default;

    // 0 for the row slot, 1 to 40 for a work slot.
    virtual int CurrentSlot() const = 0;
    // The current position; below 1 when no QSO is shown (the log's contents were discarded).
    virtual long Position() const = 0;
    // Whether a log is open to store into.
    virtual bool IsLogOpen() const = 0;
    virtual CQsoRecord& Slot(int index) = 0;
    virtual int LastWorkSlot() const = 0;
    virtual void GoToWorkSlot(int slot) = 0;
    virtual void ResetCurrent() = 0;
    // 0 on success, 1 on failure (already shown to the operator).
    virtual int StoreQso(CQsoRecord& record) = 0;
    virtual const CQsoRecord& DefaultQso() const = 0;
    virtual void MakeDefault(const CQsoRecord& record) = 0;

    virtual bool NoBeforeCheck() const = 0;
    virtual bool ImeControl() const = 0;
    // The own call sign, which names the QSO table.
    virtual std::string_view MyCall() const = 0;
    // nullptr while no log is connected.
    virtual CDatabase* GetDatabase() const = 0;
    // The log's code list font: its face (empty for the list default) and size in tenths of a
    // point.
    virtual std::pair<std::string, int> CodeListFont() const { return {}; }

    // Enter in Freq with that text: the radio may tune there. Nothing by default.
    virtual void FrequencyEntered(std::string_view /*text*/) {}

    virtual CHistoryList& History(HistoryIndex index) = 0;
    virtual bool HistoryFixed(HistoryIndex index) const = 0;

    // Whether search index (0 to 4) is defined and runs by itself (its AutoSearch flag).
    virtual bool IsAutoSearch(int index) const = 0;
    // Runs the search with the record when it is an auto search; answers its row count.
    virtual long RunSearch(int index, const CQsoRecord& record) = 0;
    // Copies the search's first hit into the record's empty fields when its Capture flag is set.
    virtual void Capture(
        int index, CQsoRecord& record,
        const std::function<std::optional<std::string>(std::string_view code)>& placeName) = 0;
    // Runs search 5 when it is an auto search; the views hear of the results in any case.
    virtual void RunFifthSearch(const CQsoRecord& record) = 0;
    virtual void CloseSearches() = 0;
    // Tells every view that the search results changed (HintSearchResults).
    virtual void SearchResultsChanged() = 0;
    // The operator changed a field; typed holds the form's texts. Contest mode answers it (a
    // duplicate, a new multiplier); outside it nothing listens.
    virtual void FormEdited(const CQsoRecord& typed) { (void)typed; }
    // Whether FormEdited is listened to now: the form builds the record for it only then.
    virtual bool WantsFormEdits() const { return false; }
};

// Caret modes of a focus move.
enum class FormCaret { selectAll = 1, caretStart = 2, caretEnd = 3, caretAt = 4 };

// Where the keyboard focus is: a control of the form (0 for none) and, in a ring field, the end
// of its selection in CP932 bytes.
struct CFormFocus {
    int control = 0;
    int caret = 0;
};

// What the form asks of the window that shows it. Each call comes after the form's own state
// has changed, so the window reads what it needs from the form.
class IEntryFormView {
public:
    virtual ~IEntryFormView() = default;
    // The form wrote its texts (a load, the fills of Enter in Call or Code, a history entry or
    // the date fill): show Texts(); not typing, so nothing comes back as an edit.
    virtual void ShowTexts() = 0;
    // The 17 field controls are to be disabled (a stored row is shown) or enabled.
    virtual void ShowLocked(bool locked) = 0;
    // The status text of StatusKind() is to be shown.
    virtual void ShowStatus() = 0;
    // Give the control the focus with its selection set by the mode; position is a caret in
    // CP932 bytes for caretAt.
    virtual void MoveFocus(int control, FormCaret mode, int position) = 0;
    // Where the focus is now.
    virtual CFormFocus FocusNow() const = 0;
};

// The entry form without its window: the texts of controls 1000 to 1017, the modified, locked
// and focus-memory state, and every decision over them: loading and storing the current slot,
// saving with its questions, leaving and discarding, the look-ups of Enter in Call and in Code,
// the history feeding and the slot moves. Questions, failures and status texts go to the
// operator its owner gives; the clock is given too, so that a test can set it.
class CEntryForm {
public:
    using CTexts = std::array<std::string, kFormFieldCount>;  // controls 1000 to 1017
    using CClock = std::function<COrvDateTime()>;

    // Without a clock the computer's own.
    CEntryForm(IEntryFormDocument& document, IFormOperator& op, CClock clock = {});

    // The window the form tells what to show (not owned); nullptr for none.
    void SetView(IEntryFormView* view) { m_view = view; }
    void SetClock(CClock clock);

    // The texts as the controls hold them and as they are stored (a loaded record's text may
    // exceed a field's limit and is kept whole; only what the operator types is cut).
    const CTexts& Texts() const { return m_texts; }
    const std::string& Text(int control) const;
    // The operator changed a field's text (typing, pasting, a drop, an input method's commit):
    // the form keeps what ApplyFieldEdit leaves of it and is modified; a "/" typed in Call goes on
    // in the portable suffix. A locked row and a refused edit keep the text they had, and the
    // window is told to show it again.
    void TextEdited(int control, std::string_view text);
    // The operator composes or commits Japanese text in a field that takes ASCII only (an input
    // method opened by hand there): nothing of it is taken, and the message pane says why.
    void JapaneseRefused(int control);
    // The window shows a written text otherwise than it was written (bytes it cannot show):
    // the form keeps what the window holds, as its data exchange would read it.
    void TextShown(int control, std::string_view text);

    bool IsModified() const { return m_modified != 0; }
    bool IsLocked() const { return m_locked != 0; }
    // A stored row is shown: the No. text is not empty.
    bool ShowsStoredRow() const { return !Text(ctlNo).empty(); }
    int FocusControl() const { return m_focusControl; }
    int Caret() const { return m_caret; }
    int StatusKind() const { return m_statusKind; }

    // Hint 1: LoadQso, then locked for a stored row (and while no log is open), or unlocked with
    // the remembered focus for a work slot.
    void Load();
    // The current slot's texts, modified flag, focus memory and status into the form; the lock
    // and the focus stay (the form's first display).
    void LoadQso();
    // The form's texts into a record.
    void StoreForm(CQsoRecord& record) const;
    // Hint 10: the form into the current slot with the live modified flag, no questions.
    void StoreIntoCurrent();
    // The document's hints the form answers: current record (Load), leave record (Leave), store
    // form (StoreIntoCurrent) and slot fields (TakeSlotFields); any other is left to the window.
    void OnHint(int hint, long value = 0);

    // Command 32773 and Ctrl+Enter: "保存しますか？" unless the option says not to, then save.
    void Save();
    // Hint 6: keep a work slot's edits in the slot; for a stored row ask whether to save.
    void Leave();
    // Esc: drop the edits after asking, or go back from a stored row to the last work slot.
    void Discard();
    // Command 32775: unlocks a shown stored row; CanModify says whether it applies.
    bool CanModify() const { return ShowsStoredRow() && m_locked != 0; }
    void Modify();
    // Command 32776: the form's defaults become the document's default QSO.
    void MakeDefault();
    // F1 to F20 and Shift+F1 to Shift+F20.
    void GoToWorkSlot(int slot);

    // Enter in Freq: the document hears of the frequency (the radio may tune), then on to Mode.
    void CompleteFreq();
    // Hint 12: the fields of the mask take the current slot's texts, unless the operator typed
    // into them; what is typed elsewhere, the focus and the modified flag stay.
    void TakeSlotFields(unsigned mask);
    // The fields typed into since the slot was saved or reset (CQsoRecord::typedFields).
    unsigned TypedFields() const { return m_typed; }

    // Enter in Call: date and time, the auto searches with capture, the status, to the suffix.
    void CompleteCall();
    // Enter in Code: the place name into QTH, the status, search 5, to Name.
    void CompleteCode();
    // Down in Date or Time: both become now, as typing does, and the focus goes to His.
    void FillDateTimeNow();
    // Down in Code: the code search dialog for the call area of Call and the suffix; on OK the
    // row's code and place name into Code and QTH, the focus to Name and the status computed.
    void SearchCode();

    // A history list (1023 to 1027) and the history it shows.
    const CHistoryList& HistoryOfList(int list);
    // Enter in a history list on entry: into its field (Call and suffix split), modified, to the
    // front of the history unless it is fixed, and the focus back to the field.
    void TakeHistoryEntry(int list, std::string_view entry);
    // A field 1000 to 1017 lost the focus, its caret at caret: the histories are fed (not
    // while a stored row is locked) and the focus remembered.
    void FieldLeft(int control, int caret);

    // Whether the input method of a ring field that gains the focus should be open; no value
    // when the form leaves it alone (the option is off, or not a ring field).
    std::optional<bool> InputMethodWanted(int control) const;

    // Focus moves through the window.
    void MoveFocus(int control, FormCaret mode, int position = 0);
    void StepFocus(int control, int step, FormCaret mode);
    // The window's focus now into focusControl and caret.
    void RememberFocus();
    void RememberFocusAt(int control, int caret);
    void RestoreFocus();

private:
    void ApplyEdit(int control, std::string_view text);
    void WriteTexts(const CTexts& texts);
    void SetLocked(bool locked);
    void SaveQso();
    void ShowStatus(int statusKind);
    std::optional<std::string> PlaceName(std::string_view code) const;
    void ShowQsoStatus(CDatabase& database, const CQsoRecord& record);

    IEntryFormDocument& m_doc;
    IFormOperator& m_operator;
    IEntryFormView* m_view = nullptr;
    CClock m_clock;
    CTexts m_texts;
    int m_modified = 0;
    unsigned m_typed = 0;
    int m_focusControl = 0;
    int m_caret = 0;
    int m_statusKind = 0;
    int m_locked = 0;
    bool m_skipLeave = false;  // a save selects its slot again: nothing to leave
};
