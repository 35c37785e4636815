#pragma once

#include <QWidget>
#include <array>
#include <string>

#include "form/History.h"
#include "toolkit/docview/Document.h"
#include "toolkit/docview/View.h"

class CKorvaneDoc;
class CQsoRecord;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;

// Opens and closes the input method of one field. The form asks only for the fields it enters,
// and only when the log's input method option is on.
class IFormInputMethod {
public:
    virtual ~IFormInputMethod() = default;
    virtual bool IsOpen(QWidget* field) const = 0;
    virtual void Open(QWidget* field) = 0;
    virtual void Close(QWidget* field) = 0;
};

// Through Qt: a closed field takes no input-method events and its pending composition is
// dropped.
class CQtFormInputMethod final : public IFormInputMethod {
public:
    bool IsOpen(QWidget* field) const override;
    void Open(QWidget* field) override;
    void Close(QWidget* field) override;
};

// The QSO entry form: the top pane of the main window. It shows the document's current slot,
// stores the operator's typing back into it and carries out the form's commands.
class CKorvaneView : public QWidget, public IView {
    Q_OBJECT

public:
    CKorvaneView(CKorvaneDoc& document, QWidget* parent = nullptr);
    ~CKorvaneView() override;

    void OnUpdate(IView* sender, int hint, long value) override;

    // Esc and F1 to F8 reach the form from anywhere in the main window; true when taken.
    bool HandleFrameKey(QKeyEvent* event);

    // The form's commands: save (32773), delete is the log list's, modify (32775), make default
    // (32776); false when the command is not the form's.
    bool OnCommand(int command);
    CCommandState GetCommandState(int command) const;

    // Puts the focus on the Call field (start-up, after a save).
    void FocusCall();

    // The size the form needs in pixels (dialog units of its font).
    QSize sizeHint() const override;

    // The input method the form switches (not owned); nullptr puts the Qt one back.
    void SetInputMethod(IFormInputMethod* inputMethod);

    // Caret modes of a focus move.
    enum CaretMode { SelectAll = 1, CaretStart = 2, CaretEnd = 3, CaretAt = 4 };

    // The form's state, as the document's slots keep it.
    bool IsModified() const { return m_modified != 0; }
    bool IsLocked() const { return m_locked != 0; }
    int FocusControl() const { return m_focusControl; }
    int Caret() const { return m_caret; }
    int StatusKind() const { return m_statusKind; }

    // Focus moves inside the form (control numbers 1000 to 1027).
    void MoveFocus(int control, CaretMode mode, int position = 0);
    void StepFocus(int control, int step, CaretMode mode);
    void RememberFocus();
    void RestoreFocus();

    // The number of the form's control w, 0 when it is none of them.
    int ControlOf(const QObject* w) const;
    QWidget* ControlWidget(int control) const;

signals:
    // The message pane text for the field that gained the focus.
    void fieldHintChanged(const QString& text);
    // The status pane text: "1ST", "QSO", "Wkd", "Cfm" or empty.
    void qsoStatusChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab go round the form's own controls, as in a dialog.
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;

private:
    using CTexts = std::array<std::string, 18>;  // the texts of controls 1000 to 1017

    void BuildControls();
    void Reload();
    void LoadQso();
    void SaveCommand();
    void SaveQso();
    void LeaveQso();
    void Discard();
    void Unlock();
    void SetLocked(bool locked);

    CTexts ReadControls() const;
    void WriteControls(const CTexts& texts);
    static void StoreTexts(const CTexts& texts, CQsoRecord& record);
    void StoreForm(CQsoRecord& record) const;

    void CompleteCall();
    void CompleteCode();
    void FillDateTimeNow();
    void ShowStatus(int statusKind);
    void RefreshSearchBoxes();
    void OnSearchBoxClicked(int index);

    // Drops the history down in the list; the field keeps its text until an entry is taken.
    void ShowHistory(QListWidget* list, const CHistoryList& history);
    void TakeHistoryEntry(int list);
    void CloseHistory(int list);
    bool HandleHistoryKey(int list, QKeyEvent* event);

    bool HandleFormKey(int control, QKeyEvent* event);
    void OnFieldFocusIn(int control);
    void OnFieldFocusOut(int control);
    void RememberFocusOf(int control);

    CKorvaneDoc& m_doc;
    CQtFormInputMethod m_qtInputMethod;
    IFormInputMethod* m_inputMethod = &m_qtInputMethod;
    std::array<QLineEdit*, 18> m_fields{};
    std::array<QPushButton*, 5> m_searchBoxes{};
    std::array<bool, 5> m_searchChecked{};
    std::array<QListWidget*, 5> m_historyLists{};  // controls 1023 to 1027
    int m_modified = 0;
    int m_focusControl = 0;
    int m_caret = 0;
    int m_statusKind = 0;
    int m_locked = 0;
    bool m_skipLeave = false;  // a save selects its slot again: nothing to leave
    bool m_writing = false;    // the form writes its own controls: no modified flag, no memory
};
