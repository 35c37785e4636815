#include "ui/form/KorvaneView.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QValidator>

#include "codes/PlaceName.h"
#include "document/KorvaneDoc.h"
#include "form/FieldConversions.h"
#include "form/FormRules.h"
#include "form/History.h"
#include "form/QsoStatus.h"
#include "toolkit/docview/CommandIds.h"
#include "toolkit/docview/UiServices.h"
#include "ui/common/DialogUnits.h"
#include "util/OrvText.h"

namespace {

constexpr char kSaveQuestion[] = "保存しますか？";
constexpr char kLeaveRowQuestion[] = "現在の QSOﾃﾞｰﾀ は修正されています｡\n保存しますか？";
constexpr char kDiscardQuestion[] =
    "現在の QSOﾃﾞｰﾀ は修正されています｡\n編集を無効にしてもよろしいですか？";

// Upper case, digits only and the byte limit, applied to every edit of a field: an edit that
// breaks the limit is refused as a whole.
class CFieldValidator final : public QValidator {
public:
    CFieldValidator(const CFormField& field, QObject* parent)
        : QValidator(parent), m_field(field) {}

    State validate(QString& input, int&) const override {
        // Character by character, so that the text keeps its length and the caret its place.
        if (m_field.input == FieldInput::upperCase)
            for (QChar& c : input) c = c.toUpper();
        return FieldAccepts(m_field, input.toStdString()) ? Acceptable : Invalid;
    }

private:
    const CFormField& m_field;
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
    {"&Name", 0, 39, 31, 12},  {"QSL", 254, 39, 14, 12},  {"&Rem1", 0, 52, 31, 12},
    {"SND", 254, 52, 14, 12},  {"R&em2", 0, 65, 31, 12},  {"RCV", 254, 65, 14, 12},
};

// The template positions of controls 1000 to 1017, then of the check boxes 1018 to 1022.
struct CPlace {
    int x, y, cx, cy;
};
constexpr CPlace kFieldPlaces[kFormFieldCount] = {
    {0, 13, 31, 12},   {32, 13, 35, 12},  {77, 13, 21, 12},  {99, 13, 47, 12},  {147, 13, 31, 12},
    {179, 13, 20, 12}, {200, 13, 20, 12}, {221, 13, 40, 12}, {262, 13, 20, 12}, {32, 26, 35, 12},
    {99, 26, 121, 12}, {254, 26, 28, 12}, {32, 39, 66, 12},  {32, 52, 221, 12}, {32, 65, 221, 12},
    {269, 39, 13, 12}, {269, 52, 13, 12}, {269, 65, 13, 12},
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

std::optional<std::string> PlaceNameOf(CDatabase* database, std::string_view code) {
    if (!database) return std::nullopt;
    std::optional<std::string> name = LookupPlaceName(*database, code);
    if (name && name->empty()) return std::nullopt;
    return name;
}

int Index(int control) { return control - ctlNo; }

// Where each drop-down lies over the form and the history it shows, for lists 1023 to 1027.
struct CHistoryPlace {
    CKorvaneDoc::HistoryIndex history;
    CPlace place;
};
constexpr CHistoryPlace kHistoryPlaces[] = {
    {CKorvaneDoc::historyCall, {32, 24, 66, 46}},  {CKorvaneDoc::historyFreq, {221, 24, 40, 46}},
    {CKorvaneDoc::historyMode, {262, 24, 20, 46}}, {CKorvaneDoc::historyRem, {32, 0, 221, 76}},
    {CKorvaneDoc::historyRem, {32, 0, 221, 76}},  // both remark fields share the Rem history
};

std::size_t ListIndex(int list) { return static_cast<std::size_t>(list - ctlListCall); }

// The entry's own bytes, which a round trip through the list's display text need not keep.
constexpr int kEntryRole = Qt::UserRole;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Input method through Qt

bool CQtFormInputMethod::IsOpen(QWidget* field) const {
    return field->testAttribute(Qt::WA_InputMethodEnabled);
}

void CQtFormInputMethod::Open(QWidget* field) {
    field->setAttribute(Qt::WA_InputMethodEnabled, true);
    if (field->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

void CQtFormInputMethod::Close(QWidget* field) {
    QGuiApplication::inputMethod()->reset();
    field->setAttribute(Qt::WA_InputMethodEnabled, false);
    if (field->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

// ---------------------------------------------------------------------------------------------
// Construction

CKorvaneView::CKorvaneView(CKorvaneDoc& document, QWidget* parent)
    : QWidget(parent), m_doc(document) {
    setFont(DialogFont("FixedSys", 14));
    BuildControls();
    // First display: the fields' enabled state follows with the first position the document
    // selects.
    RefreshSearchBoxes();
    LoadQso();
}

CKorvaneView::~CKorvaneView() {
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
    for (const CLabel& spec : kLabels) {
        auto* label = new QLabel(LabelMarkup(spec.text), this);
        label->setTextFormat(Qt::RichText);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        units.Place(label, spec.x, spec.y, spec.cx, spec.cy);
    }
    for (int control = ctlNo; control <= ctlRcv; ++control) {
        const CFormField& field = *FindFormField(control);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromUtf8(field.objectName));
        edit->setValidator(new CFieldValidator(field, edit));
        units.Place(edit, kFieldPlaces[Index(control)].x, kFieldPlaces[Index(control)].y,
                    kFieldPlaces[Index(control)].cx, kFieldPlaces[Index(control)].cy);
        edit->setTextMargins(0, 0, 0, 0);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!m_writing) m_modified = 1;
        });
        m_fields[static_cast<std::size_t>(Index(control))] = edit;
    }
    QLineEdit* no = m_fields[0];
    no->setAlignment(Qt::AlignCenter);
    no->setEnabled(false);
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
        const CPlace& place = kHistoryPlaces[ListIndex(control)].place;
        auto* list = new QListWidget(this);
        list->setObjectName(QStringLiteral("List%1").arg(control));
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
    m_inputMethod = inputMethod ? inputMethod : &m_qtInputMethod;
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

CKorvaneView::CTexts CKorvaneView::ReadControls() const {
    CTexts texts;
    for (int control = ctlNo; control <= ctlRcv; ++control)
        texts[static_cast<std::size_t>(Index(control))] = LimitFieldText(
            *FindFormField(control),
            m_fields[static_cast<std::size_t>(Index(control))]->text().toStdString());
    return texts;
}

void CKorvaneView::WriteControls(const CTexts& texts) {
    const bool writing = m_writing;
    m_writing = true;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const QString text = QString::fromStdString(texts[i]);
        if (m_fields[i]->text() != text) m_fields[i]->setText(text);
    }
    m_writing = writing;
}

namespace {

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

}  // namespace

void CKorvaneView::StoreTexts(const CTexts& t, CQsoRecord& r) {
    auto at = [&t](int control) -> const std::string& {
        return t[static_cast<std::size_t>(Index(control))];
    };
    r.NO = ParseQsoNumber(at(ctlNo));
    r.DATE = DateFromTexts(at(ctlDate), at(ctlTime));
    for (const CTextField& field : kTextFields) r.*field.member = at(field.control);
}

void CKorvaneView::StoreForm(CQsoRecord& record) const { StoreTexts(ReadControls(), record); }

void CKorvaneView::LoadQso() {
    const CQsoRecord& r = m_doc.CurrentRecord();
    CTexts t;
    auto at = [&t](int control) -> std::string& {
        return t[static_cast<std::size_t>(Index(control))];
    };
    const CDateTimeTexts date = FormatQsoDate(r.DATE);
    at(ctlNo) = FormatQsoNumber(r.NO);
    at(ctlDate) = date.date;
    at(ctlTime) = date.time;
    for (const CTextField& field : kTextFields) at(field.control) = r.*field.member;
    WriteControls(t);
    m_modified = r.modified;
    m_focusControl = r.focusControl;
    m_caret = r.caret;
    ShowStatus(r.statusKind);
}

void CKorvaneView::Reload() {
    RefreshSearchBoxes();
    const bool writing = m_writing;
    m_writing = true;  // disabling a focused field moves the focus: not a move to remember
    LoadQso();
    if (m_fields[0]->text().isEmpty()) {
        SetLocked(false);
        m_writing = writing;
        RestoreFocus();
    } else {
        // The locked fields cannot keep the focus; the form takes it so that its keys still
        // work. A focus elsewhere (the log list the operator steps through) stays where it is.
        QWidget* focus = QApplication::focusWidget();
        const bool focusHere = focus == nullptr || focus == this || isAncestorOf(focus);
        SetLocked(true);
        if (focusHere) setFocus(Qt::OtherFocusReason);
        m_writing = writing;
    }
}

void CKorvaneView::SetLocked(bool locked) {
    m_locked = locked ? 1 : 0;
    for (int control = ctlCall; control <= ctlRcv; ++control)
        m_fields[static_cast<std::size_t>(Index(control))]->setEnabled(!locked);
}

void CKorvaneView::Unlock() {
    SetLocked(false);
    MoveFocus(ctlCall, SelectAll);
}

void CKorvaneView::FocusCall() {
    MoveFocus(ctlCall, SelectAll);
    // Also before the window is activated, when no focus event has come yet.
    OnFieldFocusIn(ctlCall);
}

// ---------------------------------------------------------------------------------------------
// Hints and commands

void CKorvaneView::OnUpdate(IView*, int hint, long) {
    switch (hint) {
        case HintCurrentRecord:
            Reload();
            break;
        case HintLeaveRecord:
            LeaveQso();
            break;
        case HintSearchResults:
            RefreshSearchBoxes();
            break;
        case HintStoreForm: {
            // Also the live modified flag, so that the slot lists and the closing question see it.
            CQsoRecord& record = m_doc.CurrentRecord();
            StoreForm(record);
            record.modified = m_modified;
            break;
        }
        case HintRepaint:
            update();
            break;
        default:
            break;
    }
}

bool CKorvaneView::OnCommand(int command) {
    switch (command) {
        case ID_QSO_SAVE:
            SaveCommand();
            return true;
        case ID_QSO_MODIFY:
            if (!m_fields[0]->text().isEmpty() && m_locked) Unlock();
            return true;
        case ID_QSO_MAKE_DEFAULT: {
            CQsoRecord scratch;
            StoreForm(scratch);
            m_doc.MakeDefault(scratch);
            return true;
        }
        default:
            break;
    }
    if (const int control = ControlOfFocusCommand(command)) {
        MoveFocus(control, SelectAll);
        return true;
    }
    return false;
}

CCommandState CKorvaneView::GetCommandState(int command) const {
    CCommandState state;
    switch (command) {
        case ID_QSO_SAVE:
            state.enabled = m_modified != 0;
            break;
        case ID_QSO_MODIFY:
            state.enabled = !m_fields[0]->text().isEmpty() && m_locked != 0;
            break;
        case ID_QSO_MAKE_DEFAULT:
            state.enabled = true;
            break;
        default:
            state.enabled = ControlOfFocusCommand(command) != 0 && m_locked == 0;
            break;
    }
    return state;
}

// ---------------------------------------------------------------------------------------------
// Saving, leaving and discarding

void CKorvaneView::SaveCommand() {
    if (m_doc.m_noBeforeCheck == 0 &&
        UiServices().MessageBox(kSaveQuestion, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON1) !=
            IDYES)
        return;
    SaveQso();
}

void CKorvaneView::SaveQso() {
    // Taken before the store: a new row moves the work slots one position on.
    const int slot = m_doc.CurrentSlot();
    CQsoRecord& record = m_doc.Slot(slot);
    StoreForm(record);
    if (!record.DATE.IsValid()) {
        UiServices().MessageBox(kInvalidDateMessage, mb::OK);
        return;
    }
    if (m_doc.StoreQso(record) != 0) return;
    m_modified = 0;
    if (slot == 0) return;
    record.CopyFrom(m_doc.m_defaultQso);
    // The new row moved the work slots one position on: until the slot is selected again the
    // position names the row or the slot before this one, whose kept edits the leave hint must
    // not overwrite. The focus stays where the save was made.
    RememberFocus();
    record.focusControl = m_focusControl;
    record.caret = m_caret;
    m_skipLeave = true;
    m_doc.GoToWorkSlot(slot);
    m_skipLeave = false;
    m_doc.CloseSearches();
}

void CKorvaneView::LeaveQso() {
    if (m_skipLeave) return;
    if (m_doc.Position() < 1) {
        // No QSO was shown (the log's contents were discarded): nothing to keep or to save.
        m_modified = 0;
        return;
    }
    if (m_doc.CurrentSlot() != 0) {
        CQsoRecord& record = m_doc.CurrentRecord();
        if (m_modified) StoreForm(record);
        record.modified = m_modified;
        RememberFocus();
        record.focusControl = m_focusControl;
        record.caret = m_caret;
        record.statusKind = m_statusKind;
        m_modified = 0;
        return;
    }
    if (m_modified && UiServices().MessageBox(kLeaveRowQuestion, mb::YESNO | mb::ICONQUESTION |
                                                                     mb::DEFBUTTON2) == IDYES)
        SaveCommand();
    m_modified = 0;
}

void CKorvaneView::Discard() {
    const bool row = !m_fields[0]->text().isEmpty();
    if (!row && !m_modified) return;
    if (m_modified && UiServices().MessageBox(
                          kDiscardQuestion, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) != IDYES)
        return;
    m_modified = 0;
    if (row)
        m_doc.GoToWorkSlot(m_doc.LastWorkSlot());
    else
        m_doc.ResetCurrent();
}

// ---------------------------------------------------------------------------------------------
// Look-ups

void CKorvaneView::ShowStatus(int statusKind) {
    m_statusKind = statusKind;
    // Its own pane: the message pane belongs to the field hints and progress texts.
    emit qsoStatusChanged(QString::fromStdString(std::string(QsoStatusText(statusKind))));
}

void CKorvaneView::RefreshSearchBoxes() {
    for (int i = 0; i < CKorvaneDoc::kSearches; ++i) {
        CSearchCondition& search = m_doc.Search(i);
        QPushButton* box = m_searchBoxes[static_cast<std::size_t>(i)];
        bool checked = false;
        if (search.results) {
            const long count = search.ResultCount();
            const QString caption = QString::fromStdString(search.caption);
            checked = count > 0;
            box->setText(checked ? QStringLiteral("%1:%2").arg(count).arg(caption) : caption);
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

void CKorvaneView::CompleteCall() {
    CTexts texts = ReadControls();
    CDateTimeTexts date{texts[Index(ctlDate)], texts[Index(ctlTime)]};
    FillEmptyDateTime(date, COrvDateTime::Now());
    texts[Index(ctlDate)] = date.date;
    texts[Index(ctlTime)] = date.time;
    WriteControls(texts);

    CDatabase* database = m_doc.GetDatabase();
    const auto placeName = [database](std::string_view code) {
        return PlaceNameOf(database, code);
    };
    for (int i = 0; i < CKorvaneDoc::kSearches; ++i) {
        CSearchCondition& search = m_doc.Search(i);
        if (!search.results || search.autoSearch == 0) continue;
        // Made anew for each search, so that it sees what the searches before it captured.
        CQsoRecord record;
        StoreForm(record);
        m_doc.RunSearch(i, record);
        if (search.ResultCount() <= 0) continue;
        search.Capture(record, placeName);
        texts = ReadControls();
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
        WriteControls(texts);
    }
    m_doc.UpdateAllViews(nullptr, HintSearchResults, 0);

    if (!m_fields[Index(ctlCode)]->text().isEmpty() && database) {
        CQsoRecord record;
        StoreForm(record);
        ShowStatus(static_cast<int>(ComputeQsoStatus(*database, m_doc.m_strCall, record)));
    }
    MoveFocus(ctlPtbl, SelectAll);
}

void CKorvaneView::CompleteCode() {
    CTexts texts = ReadControls();
    if (texts[Index(ctlCode)].empty()) return;
    CDatabase* database = m_doc.GetDatabase();
    if (std::optional<std::string> name = PlaceNameOf(database, texts[Index(ctlCode)])) {
        texts[Index(ctlQth)] = LimitFieldText(*FindFormField(ctlQth), *name);
        WriteControls(texts);
    }
    CQsoRecord record;
    StoreForm(record);
    if (database)
        ShowStatus(static_cast<int>(ComputeQsoStatus(*database, m_doc.m_strCall, record)));
    m_doc.RunFifthSearch(record);
    RefreshSearchBoxes();
    MoveFocus(ctlName, SelectAll);
}

void CKorvaneView::FillDateTimeNow() {
    CDateTimeTexts date;
    OverwriteDateTime(date, COrvDateTime::Now());
    // Through the controls, so that it counts as typing.
    m_fields[Index(ctlDate)]->setText(QString::fromStdString(date.date));
    m_fields[Index(ctlTime)]->setText(QString::fromStdString(date.time));
    // The same minute again changes no text and so signals nothing; it is still a fill.
    m_modified = 1;
    MoveFocus(ctlHis, SelectAll);
}

// ---------------------------------------------------------------------------------------------
// Focus

void CKorvaneView::MoveFocus(int control, CaretMode mode, int position) {
    QWidget* widget = ControlWidget(control);
    if (!widget) return;
    widget->setFocus(Qt::OtherFocusReason);
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (!edit) return;
    switch (mode) {
        case SelectAll:
            edit->selectAll();
            break;
        case CaretStart:
            edit->setCursorPosition(0);
            break;
        case CaretEnd:
            edit->setCursorPosition(static_cast<int>(edit->text().size()));
            break;
        case CaretAt:
            edit->setCursorPosition(CharacterAt(edit->text(), position));
            break;
    }
}

void CKorvaneView::StepFocus(int control, int step, CaretMode mode) {
    if (const int target = StepRing(control, step)) MoveFocus(target, mode);
}

void CKorvaneView::RememberFocusOf(int control) {
    if (control == 0) return;
    m_focusControl = control;
    if (IsRingField(control)) {
        const QLineEdit* edit = m_fields[static_cast<std::size_t>(Index(control))];
        const int end = edit->hasSelectedText() ? static_cast<int>(edit->selectionEnd())
                                                : edit->cursorPosition();
        m_caret = ByteLength(edit->text(), end);
    }
}

void CKorvaneView::RememberFocus() { RememberFocusOf(ControlOf(window()->focusWidget())); }

void CKorvaneView::RestoreFocus() {
    if (m_focusControl == 0)
        StepFocus(ctlCall, 0, SelectAll);
    else
        MoveFocus(m_focusControl, CaretAt, m_caret);
}

void CKorvaneView::OnFieldFocusIn(int control) {
    if (control > ctlRcv) return;
    emit fieldHintChanged(QString::fromUtf8(FieldHintText(control).data(),
                                            static_cast<qsizetype>(FieldHintText(control).size())));
    if (m_doc.m_imeControl == 0 || !IsRingField(control)) return;
    QWidget* field = ControlWidget(control);
    const bool wanted = WantsInputMethodOpen(control);
    if (m_inputMethod->IsOpen(field) == wanted) return;
    if (wanted)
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
    if (!m_locked) {
        const CTexts texts = ReadControls();
        if (control == ctlCall || control == ctlPtbl)
            FeedCallHistory(m_doc.m_histories[CKorvaneDoc::historyCall], texts[Index(ctlCall)],
                            texts[Index(ctlPtbl)]);
        else if (control == ctlFreq)
            FeedTrimmedHistory(m_doc.m_histories[CKorvaneDoc::historyFreq], texts[Index(ctlFreq)]);
        else if (control == ctlMode)
            FeedTrimmedHistory(m_doc.m_histories[CKorvaneDoc::historyMode], texts[Index(ctlMode)]);
    }
    RememberFocusOf(control);
}

void CKorvaneView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !m_writing)
        RememberFocus();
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
    const CHistoryDrop* drop = FindHistoryDrop(list);
    if (!drop) return;
    const QList<QListWidgetItem*> selected = m_historyLists[ListIndex(list)]->selectedItems();
    if (selected.isEmpty()) return;
    // By its text, not its row: the history may have gained the field's text since it dropped
    // down.
    const std::string entry = selected.front()->data(kEntryRole).toByteArray().toStdString();
    if (list == ctlListCall) {
        const auto [call, suffix] = SplitCallEntry(entry);
        m_fields[Index(ctlCall)]->setText(QString::fromStdString(call));
        m_fields[Index(ctlPtbl)]->setText(QString::fromStdString(suffix));
    } else {
        m_fields[static_cast<std::size_t>(Index(drop->field))]->setText(
            QString::fromStdString(entry));
    }
    // Also when the entry equals the text already there.
    m_modified = 1;
    const CKorvaneDoc::HistoryIndex history = kHistoryPlaces[ListIndex(list)].history;
    if (m_doc.m_historyFix[history] == 0) AddToHistory(m_doc.m_histories[history], entry);
    MoveFocus(drop->field, CaretEnd);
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
            MoveFocus(drop->field, CaretEnd);
            return true;
        case Qt::Key_Tab:
            if (none)
                StepFocus(drop->tabFrom, +1, SelectAll);
            else if (shift)
                StepFocus(drop->backTabFrom, drop->backTabStep, SelectAll);
            else
                return false;
            return true;
        case Qt::Key_Backtab:
            if (!none && !shift) return false;
            StepFocus(drop->backTabFrom, drop->backTabStep, SelectAll);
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
            SaveCommand();
            return true;
        }
        if (none && control == ctlCall)
            CompleteCall();
        else if (none && control == ctlCode)
            CompleteCode();
        else if (ring)
            StepFocus(control, +1, SelectAll);
        else
            return false;
        return true;
    }
    if (key == Qt::Key_Escape && none) {
        Discard();
        return true;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F20 && (none || shift)) {
        m_doc.GoToWorkSlot(WorkSlotOfFunctionKey(key - Qt::Key_F1 + 1, shift));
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
            StepFocus(control, -1, CaretEnd);
            return true;
        case Qt::Key_Right:
            if (end != edit->text().size()) return false;
            StepFocus(control, +1, CaretStart);
            return true;
        case Qt::Key_Down:
            if (control == ctlDate || control == ctlTime) {
                FillDateTimeNow();
                return true;
            }
            if (const int list = HistoryListOfField(control)) {
                ShowHistory(m_historyLists[ListIndex(list)],
                            m_doc.m_histories[kHistoryPlaces[ListIndex(list)].history]);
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
        Discard();
        return true;
    }
    if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F8 &&
        (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        m_doc.GoToWorkSlot(
            WorkSlotOfFunctionKey(event->key() - Qt::Key_F1 + 1, mods == Qt::ShiftModifier));
        return true;
    }
    return false;
}
