#pragma once

#include <QWidget>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "document/EntryFormDocument.h"
#include "form/EntryForm.h"
#include "form/History.h"
#include "toolkit/docview/Document.h"
#include "toolkit/docview/View.h"
#include "ui/form/FormInputMethod.h"

class CKorvaneDoc;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The QSO entry form: the top pane of the main window. It shows the texts of its form model
// (CEntryForm, which holds the state and makes every decision), hands the operator's typing,
// keys and focus changes to it, and keeps only what needs Qt: the widgets and their validators,
// the input method, the history drop-downs, the key map and the caret in characters.
class CKorvaneView : public QWidget, public IView, private IEntryFormView {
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

    // The input method the form switches (not owned); nullptr puts back the one over the bus.
    void SetInputMethod(IFormInputMethod* inputMethod);

    // The form's state, as the document's slots keep it.
    bool IsModified() const { return m_form.IsModified(); }
    bool IsLocked() const { return m_form.IsLocked(); }
    int FocusControl() const { return m_form.FocusControl(); }
    int Caret() const { return m_form.Caret(); }
    int StatusKind() const { return m_form.StatusKind(); }

    // The form model behind the widgets.
    CEntryForm& Form() { return m_form; }
    const CEntryForm& Form() const { return m_form; }

    // Focus moves inside the form (control numbers 1000 to 1027).
    void StepFocus(int control, int step, FormCaret mode);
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
    // The background of the document's settings, under the controls.
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildControls();
    void Reload();
    void RefreshSearchBoxes();
    // The labels and check boxes in the colours of the document's background type, and the form
    // painted again; also when another log brought other settings without a hint 11.
    void ShowBackground();
    void OnSearchBoxClicked(int index);
    // The search condition dialog for search index (0 to 4), as right click or Shift+Enter on
    // its box opens it.
    void EditSearch(int index);

    // IEntryFormView
    void ShowTexts() override;
    void ShowLocked(bool locked) override;
    void ShowStatus() override;
    void MoveFocus(int control, FormCaret mode, int position = 0) override;
    CFormFocus FocusNow() const override;

    // The caret of a ring field in CP932 bytes: the end of its selection.
    int CaretBytes(int control) const;

    // Drops the history down in the list; the field keeps its text until an entry is taken.
    void ShowHistory(QListWidget* list, const CHistoryList& history);
    void TakeHistoryEntry(int list);
    void CloseHistory(int list);
    bool HandleHistoryKey(int list, QKeyEvent* event);

    bool HandleFormKey(int control, QKeyEvent* event);
    void OnFieldFocusIn(int control);
    void OnFieldFocusOut(int control);

    CKorvaneDoc& m_doc;
    CEntryFormDocument m_formDocument;
    CUiFormOperator m_formOperator;
    CEntryForm m_form;
    CBusFormInputMethod m_busInputMethod;
    IFormInputMethod* m_inputMethod = &m_busInputMethod;
    std::array<QLineEdit*, 18> m_fields{};
    std::array<QPushButton*, 5> m_searchBoxes{};
    std::array<bool, 5> m_searchChecked{};
    std::array<QListWidget*, 5> m_historyLists{};  // controls 1023 to 1027
    std::vector<QLabel*> m_labels;
    // The settings the form was last painted with: type, start and end colour (a type no
    // settings file holds before the first).
    std::array<int, 3> m_shownBackground{std::numeric_limits<int>::min(), 0, 0};
    bool m_writing = false;  // the form writes its own controls: no modified flag, no memory
};
