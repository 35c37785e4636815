#include "ui/form/KorvaneView.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QValidator>

#include "document/KorvaneDoc.h"
#include "document/SearchConditionModel.h"
#include "form/Background.h"
#include "form/FormRules.h"
#include "form/History.h"
#include "form/QsoStatus.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/common/DialogUnits.h"
#include "ui/form/BackgroundPaint.h"
#include "util/OrvText.h"

namespace {

// The form's rules for an edit of a field (ApplyFieldEdit), applied to every edit, whether typed,
// pasted, dropped or committed by an input method: what the operator puts in is checked, turned
// into capitals and cut where the operator sees it; a text the form writes (a stored row, a
// capture, a history entry) stays as it is.
class CFieldValidator final : public QValidator {
public:
    CFieldValidator(const CFormField& field, QObject* parent, const bool& writing)
        : QValidator(parent), m_field(field), m_writing(writing) {}

    State validate(QString& input, int& pos) const override {
        if (m_writing) {
            m_shown = input;
            return Acceptable;
        }
        // The field already holds the new text when it asks.
        const std::string after = input.toStdString();
        const std::optional<CFieldEdit> edit =
            ApplyFieldEdit(m_field, m_shown.toStdString(), after);
        if (!edit) return Invalid;
        if (edit->text != after) {
            input = QString::fromStdString(edit->text);
            pos = static_cast<int>(
                QString::fromStdString(edit->text.substr(0, edit->insertedEnd)).size());
        }
        m_shown = input;
        return Acceptable;
    }

private:
    const CFormField& m_field;
    const bool& m_writing;
    mutable QString m_shown;  // the text as the field last held it
};

struct CLabel {
    const char* text;
    int x, y, cx, cy;
};

constexpr CLabel kLabels[] = {
    {"No.", 0, 0, 31, 12},     {"&Call", 32, 0, 66, 12},  {"&Date", 99, 0, 47, 12},
    {"&Time", 147, 0, 31, 12}, {"&His", 179, 0, 20, 12},  {"M&y", 200, 0, 20, 12},
    {"&Freq", 221, 0, 40, 12}, {"&Mode", 262, 0, 20, 12}, {"/", 68, 13, 8, 12},
    {"C&ode", 0, 26, 31, 12},  {"&QTH", 68, 26, 30, 12},  {"&G.L.", 221, 26, 32, 12},
    {"&Name", 0, 39, 31, 12},  {"QSL", 254, 39, 15, 12},  {"&Rem1", 0, 52, 31, 12},
    {"SND", 254, 52, 15, 12},  {"R&em2", 0, 65, 31, 12},  {"RCV", 254, 65, 15, 12},
};

// The template positions of controls 1000 to 1017, then of the check boxes 1018 to 1022.
struct CPlace {
    int x, y, cx, cy;
};
constexpr CPlace kFieldPlaces[kFormFieldCount] = {
    {0, 13, 31, 12},   {32, 13, 35, 12},  {77, 13, 21, 12},  {99, 13, 47, 12},  {147, 13, 31, 12},
    {179, 13, 20, 12}, {200, 13, 20, 12}, {221, 13, 40, 12}, {262, 13, 20, 12}, {32, 26, 35, 12},
    {99, 26, 121, 12}, {254, 26, 28, 12}, {32, 39, 66, 12},  {32, 52, 221, 12}, {32, 65, 221, 12},
    {270, 39, 12, 12}, {270, 52, 12, 12}, {270, 65, 12, 12},
};

// A label's "&x" as the underlined letter. The Alt+letter keys are the main window's
// accelerators, so the labels must not make shortcuts of their own.
QString LabelMarkup(const char* text) {
    QString markup = QString::fromUtf8(text).toHtmlEscaped();
    const qsizetype amp = markup.indexOf(QLatin1String("&amp;"));
    if (amp >= 0 && amp + 5 < markup.size())
        markup = markup.left(amp) + QStringLiteral("<u>") + markup.mid(amp + 5, 1) +
                 QStringLiteral("</u>") + markup.mid(amp + 6);
    return markup;
}

// The least room between a label's text and its sunken frame, each side.
constexpr int kLabelClearance = 2;
// The smallest size a label's text is made to fit its box at.
constexpr int kSmallestLabelPixels = 8;

// A face wider than the one the template was made for (a proportional one standing in for a
// fixed one) would cut the narrow labels or press them against their frames: such a label's
// text takes the largest smaller size at which it stands whole and clear in its box.
void FitLabelText(QLabel& label, const char* text) {
    const QString shown = QString::fromUtf8(text).remove(QLatin1Char('&'));
    const int room = label.contentsRect().width() - 2 * kLabelClearance;
    QFont font = label.font();
    int pixels = QFontInfo(font).pixelSize();
    while (QFontMetrics(font).horizontalAdvance(shown) > room && pixels > kSmallestLabelPixels)
        font.setPixelSize(--pixels);
    if (font != label.font()) label.setFont(font);
}

// A search box's count and caption as the box shows them: the count whole, the caption cut with
// "…" to the room the count leaves; the whole text, when cut, as the box's tip.
QString CountCaption(QPushButton& box, long count, const QString& caption) {
    const QString whole = QStringLiteral("%1:%2").arg(count).arg(caption);
    QStyleOptionButton option;
    option.initFrom(&box);
    option.text = whole;
    const int room =
        box.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &box).width() -
        box.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &box);
    const QFontMetrics metrics(box.font());
    if (metrics.horizontalAdvance(whole) <= room) {
        box.setToolTip(QString());
        return whole;
    }
    box.setToolTip(whole);
    const QString number = QStringLiteral("%1:").arg(count);
    const QString cut =
        metrics.elidedText(caption, Qt::ElideRight, room - metrics.horizontalAdvance(number));
    // No room for a letter of the caption: the count alone.
    if (cut.isEmpty()) return QString::number(count);
    return number + cut;
}

int ByteLength(const QString& text, qsizetype characters) {
    return static_cast<int>(OrvCp932Length(text.left(characters).toStdString()));
}

// The character position of a caret kept in CP932 bytes; the end when the text is shorter.
int CharacterAt(const QString& text, int bytes) {
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        used += static_cast<int>(OrvCp932Length(text.mid(i, width).toStdString()));
        if (used > bytes) return static_cast<int>(i);
        i += width;
    }
    return static_cast<int>(text.size());
}

int Index(int control) { return control - ctlNo; }

// What the field tells an input method it takes; the validator refuses the rest whatever the
// input method makes of the hints.
Qt::InputMethodHints InputHintsOf(const CFormField& field) {
    Qt::InputMethodHints hints = Qt::ImhNone;
    if (field.asciiOnly) hints |= Qt::ImhLatinOnly | Qt::ImhNoPredictiveText;
    if (field.input == FieldInput::upperCase) hints |= Qt::ImhPreferUppercase;
    if (field.input == FieldInput::digitsOnly) hints |= Qt::ImhDigitsOnly;
    if (field.control == ctlFreq) hints |= Qt::ImhPreferNumbers;
    return hints;
}

// Where each drop-down lies over the form, for lists 1023 to 1027.
constexpr CPlace kHistoryPlaces[] = {
    {32, 24, 66, 46}, {221, 24, 40, 46}, {262, 24, 20, 46}, {32, 0, 221, 76}, {32, 0, 221, 76},
};

std::size_t ListIndex(int list) { return static_cast<std::size_t>(list - ctlListCall); }

// The entry's own bytes, which a round trip through the list's display text need not keep.
constexpr int kEntryRole = Qt::UserRole;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

CKorvaneView::CKorvaneView(CKorvaneDoc& document, QWidget* parent)
    : QWidget(parent),
      m_doc(document),
      m_formDocument(document),
      m_form(m_formDocument, m_formOperator) {
    setFont(DialogFont("FixedSys", 14));
    BuildControls();
    ShowBackground();
    // First display: the texts and the status only; the fields' enabled state follows with the
    // first position the document selects.
    RefreshSearchBoxes();
    m_form.SetView(this);
    m_form.LoadQso();
}

CKorvaneView::~CKorvaneView() {
    m_form.SetView(nullptr);
    // The fields go before the members the filter reads.
    for (QLineEdit* field : m_fields)
        if (field) field->removeEventFilter(this);
    for (QPushButton* box : m_searchBoxes)
        if (box) box->removeEventFilter(this);
    for (QListWidget* list : m_historyLists)
        if (list) list->removeEventFilter(this);
}

void CKorvaneView::BuildControls() {
    const CDialogUnits units(font());
    for (const CLabel& item : kLabels) {
        auto* label = new QLabel(LabelMarkup(item.text), this);
        label->setTextFormat(Qt::RichText);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        units.Place(label, item.x, item.y, item.cx, item.cy);
        FitLabelText(*label, item.text);
        m_labels.push_back(label);
    }
    for (int control = ctlNo; control <= ctlRcv; ++control) {
        const CFormField& field = *FindFormField(control);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromUtf8(field.objectName));
        // The labels are no buddies (their letters are the window's keys): named here instead.
        const std::string_view name = FormFieldName(control);
        edit->setAccessibleName(
            QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        edit->setValidator(new CFieldValidator(field, edit, m_writing));
        edit->setInputMethodHints(InputHintsOf(field));
        units.Place(edit, kFieldPlaces[Index(control)].x, kFieldPlaces[Index(control)].y,
                    kFieldPlaces[Index(control)].cx, kFieldPlaces[Index(control)].cy);
        edit->setTextMargins(0, 0, 0, 0);
        if (FormControlColorsOf(control, backgroundNone) == FormControlColors::blackOnWhite)
            ApplyBlackOnWhite(edit);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this, control](const QString& text) {
            if (!m_writing) m_form.TextEdited(control, text.toStdString());
        });
        m_fields[static_cast<std::size_t>(Index(control))] = edit;
    }
    // No. only shows the row's number: never typed into nor reached with the keys, but readable.
    QLineEdit* no = m_fields[0];
    no->setAlignment(Qt::AlignCenter);
    no->setReadOnly(true);
    no->setFocusPolicy(Qt::NoFocus);
    ApplyReadOnlyColors(no);
    for (int i = 0; i < CKorvaneDoc::kSearches; ++i) {
        auto* box = new QPushButton(QStringLiteral("検索%1").arg(i + 1), this);
        box->setObjectName(QStringLiteral("Search%1").arg(i + 1));
        box->setCheckable(true);
        box->setFocusPolicy(Qt::StrongFocus);
        units.Place(box, 99 + 31 * i, 39, 30, 12);
        box->installEventFilter(this);
        connect(box, &QPushButton::clicked, this, [this, i] { OnSearchBoxClicked(i); });
        m_searchBoxes[static_cast<std::size_t>(i)] = box;
    }
    // Made last, so that they lie over the fields they drop down from.
    for (int control = ctlListCall; control <= ctlListRem2; ++control) {
        const CPlace& place = kHistoryPlaces[ListIndex(control)];
        auto* list = new QListWidget(this);
        list->setObjectName(QStringLiteral("List%1").arg(control));
        if (const CHistoryDrop* drop = FindHistoryDrop(control)) {
            const std::string_view field = FormFieldName(drop->field);
            list->setAccessibleName(
                QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size())) +
                QStringLiteral(" の履歴"));
        }
        list->setSortingEnabled(false);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        units.Place(list, place.x, place.y, place.cx, place.cy);
        list->setEnabled(false);
        list->hide();
        list->installEventFilter(this);
        m_historyLists[ListIndex(control)] = list;
    }
}

QSize CKorvaneView::sizeHint() const { return CDialogUnits(font()).Size(282, 77); }

void CKorvaneView::SetInputMethod(IFormInputMethod* inputMethod) {
    m_inputMethod = inputMethod ? inputMethod : &m_busInputMethod;
}

// ---------------------------------------------------------------------------------------------
// Controls and records

int CKorvaneView::ControlOf(const QObject* w) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i] == w) return ctlNo + static_cast<int>(i);
    for (std::size_t i = 0; i < m_searchBoxes.size(); ++i)
        if (m_searchBoxes[i] == w) return ctlSearch1 + static_cast<int>(i);
    for (std::size_t i = 0; i < m_historyLists.size(); ++i)
        if (m_historyLists[i] == w) return ctlListCall + static_cast<int>(i);
    return 0;
}

QWidget* CKorvaneView::ControlWidget(int control) const {
    if (control >= ctlNo && control <= ctlRcv)
        return m_fields[static_cast<std::size_t>(Index(control))];
    if (control >= ctlSearch1 && control <= ctlSearch5)
        return m_searchBoxes[static_cast<std::size_t>(control - ctlSearch1)];
    if (control >= ctlListCall && control <= ctlListRem2) return m_historyLists[ListIndex(control)];
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// What the form model shows

void CKorvaneView::ShowTexts() {
    const bool writing = m_writing;
    m_writing = true;
    for (int control = ctlNo; control <= ctlRcv; ++control) {
        QLineEdit* field = m_fields[static_cast<std::size_t>(Index(control))];
        const std::string& text = m_form.Text(control);
        const QString shown = QString::fromStdString(text);
        if (field->text() != shown) field->setText(shown);
        // Bytes that are no text come back as the field holds them, as a read of it would.
        const std::string held = field->text().toStdString();
        if (held != text) m_form.TextShown(control, held);
    }
    m_writing = writing;
}

void CKorvaneView::ShowLocked(bool locked) {
    const bool writing = m_writing;
    m_writing = true;  // the focus taken from a field that locks is not a move to remember
    // A locked field takes no typing, but a click still selects its text to copy; the keys pass it
    // by, so the form takes the focus, as its keys still work there. A focus elsewhere (the log
    // list the operator steps through) stays where it is.
    QWidget* focus = QApplication::focusWidget();
    const bool focusHere = focus == nullptr || focus == this || isAncestorOf(focus);
    for (int control = ctlCall; control <= ctlRcv; ++control) {
        QLineEdit* field = m_fields[static_cast<std::size_t>(Index(control))];
        field->setReadOnly(locked);
        field->setFocusPolicy(locked ? Qt::ClickFocus : Qt::StrongFocus);
        if (FormControlColorsOf(control, backgroundNone, locked) == FormControlColors::lockedRow)
            ApplyLockedColors(field);
        else
            ApplyBlackOnWhite(field);
    }
    if (locked && focusHere) setFocus(Qt::OtherFocusReason);
    m_writing = writing;
}

void CKorvaneView::ShowStatus() {
    // Its own pane: the message pane belongs to the field hints and progress texts.
    emit qsoStatusChanged(QString::fromStdString(std::string(QsoStatusText(m_form.StatusKind()))));
}

CFormFocus CKorvaneView::FocusNow() const {
    const int control = ControlOf(window()->focusWidget());
    return {control, IsRingField(control) ? CaretBytes(control) : 0};
}

int CKorvaneView::CaretBytes(int control) const {
    const QLineEdit* edit = m_fields[static_cast<std::size_t>(Index(control))];
    const int end =
        edit->hasSelectedText() ? static_cast<int>(edit->selectionEnd()) : edit->cursorPosition();
    return ByteLength(edit->text(), end);
}

// ---------------------------------------------------------------------------------------------
// Hints and commands

void CKorvaneView::Reload() {
    RefreshSearchBoxes();
    m_form.Load();
}

void CKorvaneView::FocusCall() {
    QWidget* call = ControlWidget(ctlCall);
    const bool had = call->hasFocus();
    MoveFocus(ctlCall, FormCaret::selectAll);
    // The focus event does it when the field gains the focus now; otherwise (it had it already,
    // or the window is not active yet and no event comes) it is done here, once.
    if (had || !call->hasFocus()) OnFieldFocusIn(ctlCall);
}

void CKorvaneView::ShowBackground() {
    const std::array<int, 3> settings{m_doc.BackgroundType(), m_doc.BackgroundStart(),
                                      m_doc.BackgroundEnd()};
    if (settings[0] != m_shownBackground[0]) {
        for (QLabel* label : m_labels) ApplyFormLabelColors(label, settings[0]);
        for (QPushButton* box : m_searchBoxes) ApplyFormLabelColors(box, settings[0]);
    }
    m_shownBackground = settings;
    update();
}

void CKorvaneView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintBackground(painter, size(), m_doc.BackgroundType(), m_doc.BackgroundStart(),
                    m_doc.BackgroundEnd());
}

void CKorvaneView::OnUpdate(IView*, int hint, long value) {
    // Another log's settings arrive with its first position, not with hint 11.
    if (hint != HintRepaint &&
        m_shownBackground != std::array<int, 3>{m_doc.BackgroundType(), m_doc.BackgroundStart(),
                                                m_doc.BackgroundEnd()})
        ShowBackground();
    switch (hint) {
        case HintCurrentRecord:
            Reload();
            break;
        case HintSearchResults:
            RefreshSearchBoxes();
            break;
        case HintRepaint:
            ShowBackground();
            break;
        default:
            m_form.OnHint(hint, value);
            break;
    }
}

bool CKorvaneView::OnCommand(int command) {
    switch (command) {
        case ID_QSO_SAVE:
            m_form.Save();
            return true;
        case ID_QSO_MODIFY:
            m_form.Modify();
            return true;
        case ID_QSO_MAKE_DEFAULT:
            m_form.MakeDefault();
            return true;
        default:
            break;
    }
    if (const int control = ControlOfFocusCommand(command)) {
        MoveFocus(control, FormCaret::selectAll);
        return true;
    }
    return false;
}

CCommandState CKorvaneView::GetCommandState(int command) const {
    CCommandState state;
    switch (command) {
        case ID_QSO_SAVE:
            state.enabled = m_form.IsModified() && m_doc.IsLogOpen();
            break;
        case ID_QSO_MODIFY:
            state.enabled = m_form.CanModify();
            break;
        case ID_QSO_MAKE_DEFAULT:
            state.enabled = true;
            break;
        default:
            state.enabled = ControlOfFocusCommand(command) != 0 && !m_form.IsLocked();
            break;
    }
    return state;
}

// ---------------------------------------------------------------------------------------------
// Search check boxes

void CKorvaneView::RefreshSearchBoxes() {
    for (int i = 0; i < CKorvaneDoc::kSearches; ++i) {
        CSearchCondition& search = m_doc.Search(i);
        QPushButton* box = m_searchBoxes[static_cast<std::size_t>(i)];
        bool checked = false;
        if (search.results) {
            const long count = search.ResultCount();
            const QString caption = QString::fromStdString(search.caption);
            checked = count > 0;
            box->setText(checked ? CountCaption(*box, count, caption) : caption);
        } else {
            // The box's own name, as before any search was defined: a count it showed while the
            // search was defined would tell of rows the pane no longer has.
            box->setText(QStringLiteral("検索%1").arg(i + 1));
        }
        m_searchChecked[static_cast<std::size_t>(i)] = checked;
        box->setChecked(checked);
    }
}

void CKorvaneView::OnSearchBoxClicked(int index) {
    // The check mark shows whether the search found rows, never the click.
    m_searchBoxes[static_cast<std::size_t>(index)]->setChecked(
        m_searchChecked[static_cast<std::size_t>(index)]);
    m_doc.UpdateAllViews(this, HintShowSearch, index);
}

void CKorvaneView::EditSearch(int index) {
    EditSearchCondition(m_doc, index, [this](CQsoRecord& record) { m_form.StoreForm(record); });
}

// ---------------------------------------------------------------------------------------------
// Focus

void CKorvaneView::MoveFocus(int control, FormCaret mode, int position) {
    QWidget* widget = ControlWidget(control);
    if (!widget) return;
    widget->setFocus(Qt::OtherFocusReason);
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (!edit) return;
    switch (mode) {
        case FormCaret::selectAll:
            edit->selectAll();
            break;
        case FormCaret::caretStart:
            edit->setCursorPosition(0);
            break;
        case FormCaret::caretEnd:
            edit->setCursorPosition(static_cast<int>(edit->text().size()));
            break;
        case FormCaret::caretAt:
            edit->setCursorPosition(CharacterAt(edit->text(), position));
            break;
    }
}

void CKorvaneView::StepFocus(int control, int step, FormCaret mode) {
    m_form.StepFocus(control, step, mode);
}

void CKorvaneView::RememberFocus() { m_form.RememberFocus(); }

void CKorvaneView::RestoreFocus() { m_form.RestoreFocus(); }

void CKorvaneView::OnFieldFocusIn(int control) {
    if (control > ctlRcv) return;
    emit fieldHintChanged(QString::fromUtf8(FieldHintText(control).data(),
                                            static_cast<qsizetype>(FieldHintText(control).size())));
    const std::optional<bool> wanted = m_form.InputMethodWanted(control);
    if (!wanted) return;
    QWidget* field = ControlWidget(control);
    const std::optional<bool> open = m_inputMethod->IsOpen(field);
    if (!open || *open == *wanted) return;
    if (*wanted)
        m_inputMethod->Open(field);
    else
        m_inputMethod->Close(field);
}

void CKorvaneView::OnFieldFocusOut(int control) {
    if (FindHistoryDrop(control)) {
        CloseHistory(control);
        return;
    }
    if (m_writing) return;
    m_form.FieldLeft(control, IsRingField(control) ? CaretBytes(control) : 0);
}

void CKorvaneView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !m_writing)
        RememberFocus();
    // The desktop's theme changed while the program runs (to a dark one, say): the colours
    // taken from the old one are taken again.
    if (event->type() == QEvent::PaletteChange && m_fields[0]) {
        ApplyReadOnlyColors(m_fields[0]);
        for (QLabel* label : m_labels) ApplyFormLabelColors(label, m_shownBackground[0]);
        for (QPushButton* box : m_searchBoxes)
            if (box) ApplyFormLabelColors(box, m_shownBackground[0]);
    }
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// History drop-downs

void CKorvaneView::ShowHistory(QListWidget* list, const CHistoryList& history) {
    list->clear();
    for (const std::string& entry : history) {
        auto* item = new QListWidgetItem(QString::fromStdString(entry), list);
        item->setData(kEntryRole, QByteArray::fromStdString(entry));
    }
    list->setEnabled(true);
    list->show();
    list->raise();
    // The field that loses the focus now feeds the history; the list already holds its copy.
    list->setFocus(Qt::OtherFocusReason);
    if (list->count() > 0) list->setCurrentRow(0);
}

void CKorvaneView::TakeHistoryEntry(int list) {
    if (!FindHistoryDrop(list)) return;
    const QList<QListWidgetItem*> selected = m_historyLists[ListIndex(list)]->selectedItems();
    if (selected.isEmpty()) return;
    // By its text, not its row: the history may have gained the field's text since it dropped
    // down.
    m_form.TakeHistoryEntry(list, selected.front()->data(kEntryRole).toByteArray().toStdString());
}

void CKorvaneView::CloseHistory(int list) {
    QListWidget* widget = m_historyLists[ListIndex(list)];
    widget->setEnabled(false);
    widget->hide();
    if (!m_writing) RememberFocus();
}

bool CKorvaneView::HandleHistoryKey(int list, QKeyEvent* event) {
    const CHistoryDrop* drop = FindHistoryDrop(list);
    if (!drop) return false;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool none = mods == Qt::NoModifier;
    const bool shift = mods == Qt::ShiftModifier;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!none) return false;
            TakeHistoryEntry(list);
            return true;
        case Qt::Key_Escape:
            if (!none) return false;
            MoveFocus(drop->field, FormCaret::caretEnd);
            return true;
        case Qt::Key_Tab:
            if (none)
                StepFocus(drop->tabFrom, +1, FormCaret::selectAll);
            else if (shift)
                StepFocus(drop->backTabFrom, drop->backTabStep, FormCaret::selectAll);
            else
                return false;
            return true;
        case Qt::Key_Backtab:
            if (!none && !shift) return false;
            StepFocus(drop->backTabFrom, drop->backTabStep, FormCaret::selectAll);
            return true;
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Keys

bool CKorvaneView::eventFilter(QObject* watched, QEvent* event) {
    const int control = ControlOf(watched);
    if (control == 0) return QWidget::eventFilter(watched, event);
    // A locked field clicked into keeps only the keys of selecting and copying; the form's own
    // keys work there as they do while the form itself holds the focus (Esc and F1 to F8 reach
    // it through the main window).
    const bool lockedField = control <= ctlRcv && m_form.IsLocked();
    if (lockedField &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride))
        return QWidget::eventFilter(watched, event);
    // A read-only line edit still takes an input method's commit: a locked field takes none.
    if (lockedField && event->type() == QEvent::InputMethod) {
        static_cast<QInputMethodEvent*>(event)->ignore();
        return true;
    }
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // The form's keys come to the form before any shortcut of the main window; the
            // key press that follows carries them out.
            auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const bool function = key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F20;
            if ((enter && mods == Qt::ControlModifier) ||
                (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) ||
                (function && (mods == Qt::NoModifier || mods == Qt::ShiftModifier))) {
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress:
            if (HandleFormKey(control, static_cast<QKeyEvent*>(event))) return true;
            break;
        case QEvent::MouseButtonRelease: {
            // The right button opens a search box's condition; the box itself never sees it.
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (control >= ctlSearch1 && control <= ctlSearch5 &&
                mouse->button() == Qt::RightButton) {
                if (ControlWidget(control)->rect().contains(mouse->position().toPoint()))
                    EditSearch(control - ctlSearch1);
                return true;
            }
            break;
        }
        case QEvent::InputMethod: {
            // What an input method composes or commits in a field of ASCII only is refused by
            // its validator without a trace: the operator is told why.
            const auto* input = static_cast<QInputMethodEvent*>(event);
            const CFormField* field = FindFormField(control);
            if (field && field->asciiOnly &&
                (!FieldTakesTyped(*field, input->preeditString().toStdString()) ||
                 !FieldTakesTyped(*field, input->commitString().toStdString())))
                m_form.JapaneseRefused(control);
            break;
        }
        case QEvent::FocusIn:
            OnFieldFocusIn(control);
            break;
        case QEvent::FocusOut:
            OnFieldFocusOut(control);
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

bool CKorvaneView::HandleFormKey(int control, QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool none = mods == Qt::NoModifier;
    const bool shift = mods == Qt::ShiftModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    if (!none && !shift && !ctrl) return false;
    const int key = event->key();
    const bool ring = IsRingField(control);
    if (HandleHistoryKey(control, event)) return true;

    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (ctrl) {
            m_form.Save();
            return true;
        }
        if (shift && control >= ctlSearch1 && control <= ctlSearch5)
            EditSearch(control - ctlSearch1);
        else if (none && control == ctlCall)
            m_form.CompleteCall();
        else if (none && control == ctlCode)
            m_form.CompleteCode();
        else if (none && control == ctlFreq)
            m_form.CompleteFreq();
        else if (ring)
            StepFocus(control, +1, FormCaret::selectAll);
        else
            return false;
        return true;
    }
    if (key == Qt::Key_Escape && none) {
        m_form.Discard();
        return true;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F20 && (none || shift)) {
        m_form.GoToWorkSlot(WorkSlotOfFunctionKey(key - Qt::Key_F1 + 1, shift));
        return true;
    }
    if (!none || !ring) return false;
    const QLineEdit* edit = m_fields[static_cast<std::size_t>(Index(control))];
    const int start =
        edit->hasSelectedText() ? static_cast<int>(edit->selectionStart()) : edit->cursorPosition();
    const int end =
        edit->hasSelectedText() ? static_cast<int>(edit->selectionEnd()) : edit->cursorPosition();
    switch (key) {
        case Qt::Key_Left:
            if (start != 0) return false;
            StepFocus(control, -1, FormCaret::caretEnd);
            return true;
        case Qt::Key_Right:
            if (end != edit->text().size()) return false;
            StepFocus(control, +1, FormCaret::caretStart);
            return true;
        case Qt::Key_Down:
            if (control == ctlDate || control == ctlTime) {
                m_form.FillDateTimeNow();
                return true;
            }
            if (control == ctlCode) {
                m_form.SearchCode();
                return true;
            }
            if (const int list = HistoryListOfField(control)) {
                ShowHistory(m_historyLists[ListIndex(list)], m_form.HistoryOfList(list));
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool CKorvaneView::focusNextPrevChild(bool next) {
    QWidget* start = QApplication::focusWidget();
    if (!start || !isAncestorOf(start)) return QWidget::focusNextPrevChild(next);
    QWidget* candidate = start;
    for (;;) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == start) return true;
        if (isAncestorOf(candidate) && candidate->isVisibleTo(this) && candidate->isEnabled() &&
            (candidate->focusPolicy() & Qt::TabFocus) != 0) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

bool CKorvaneView::HandleFrameKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        // In an open history list Esc only closes the list; the list's own keys do that.
        for (const QListWidget* list : m_historyLists)
            if (list && list == QApplication::focusWidget()) return false;
        m_form.Discard();
        return true;
    }
    if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F8 &&
        (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        m_form.GoToWorkSlot(
            WorkSlotOfFunctionKey(event->key() - Qt::Key_F1 + 1, mods == Qt::ShiftModifier));
        return true;
    }
    return false;
}
