#include "ui/codes/CodeSearchDlg.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputMethod>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>

#include "toolkit/docview/Messages.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/QtUiServices.h"
#include "ui/common/ReportList.h"
#include "ui/form/FormInputMethod.h"

namespace {

// The list's right and bottom edges stay this far inside the dialog.
constexpr int kListInset = 2;

const char* const kAreaTexts[] = {"ALL",    "1 (&1)", "2 (&2)", "3 (&3)", "4 (&4)", "5 (&5)",
                                  "6 (&6)", "7 (&7)", "8 (&8)", "9 (&9)", "0 (&0)"};
const char* const kTypeTexts[] = {"ALL", "市(&S)", "郡(&G)", "区(&K)", "町(&T)", "村(&O)"};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rows

int CCodeSearchRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_search.RowCount());
}

int CCodeSearchRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : CCodeSearch::kColumnCount;
}

QVariant CCodeSearchRows::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return QString::fromStdString(m_search.CellText(index.row(), index.column()));
}

QVariant CCodeSearchRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return QString::fromUtf8(CCodeSearch::ColumnTitle(section));
}

bool CCodeSearchRows::Requery(int areaChoice, int typeChoice, const QString& reading) {
    beginResetModel();
    const bool found = m_search.Query(areaChoice, typeChoice, reading.toStdString());
    OrvTellFailure(m_search.Message());
    endResetModel();
    return found;
}

// ---------------------------------------------------------------------------------------------
// Dialog

CCodeSearchDlg::CCodeSearchDlg(CCodeSearchModel& model, QWidget* parent)
    : QDialog(parent),
      m_model(model),
      m_search(model.database),
      m_rows(new CCodeSearchRows(m_search, this)),
      m_areas(new QButtonGroup(this)),
      m_types(new QButtonGroup(this)),
      m_reading(new QLineEdit(this)),
      m_inputMethod(std::make_unique<CBusFormInputMethod>()),
      m_count(new QLabel(QStringLiteral("0"), this)),
      m_list(new CReportList(this)) {
    setWindowTitle(QStringLiteral("CODE検索"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    const CDialogUnits du(font());

    auto* areaGroup = new QGroupBox(QStringLiteral("ｴﾘｱ"), this);
    du.Place(areaGroup, 7, 3, 412, 30);
    for (int choice = 0; choice <= CCodeSearch::kAreaZero; ++choice) {
        auto* radio = new QRadioButton(QString::fromUtf8(kAreaTexts[choice]), areaGroup);
        radio->setObjectName(choice == CCodeSearch::kAreaZero ? QStringLiteral("area0")
                             : choice == 0                    ? QStringLiteral("areaAll")
                                           : QStringLiteral("area%1").arg(choice));
        du.Place(radio, choice == 0 ? 6 : 36 + (choice - 1) * 37, 13, choice == 0 ? 29 : 37, 12);
        m_areas->addButton(radio, choice);
    }

    auto* typeGroup = new QGroupBox(QStringLiteral("種別"), this);
    du.Place(typeGroup, 7, 35, 228, 30);
    for (int choice = 0; choice < CCodeSearch::kTypeCount; ++choice) {
        auto* radio = new QRadioButton(QString::fromUtf8(kTypeTexts[choice]), typeGroup);
        radio->setObjectName(choice == 0 ? QStringLiteral("typeAll")
                                         : QStringLiteral("type%1").arg(choice));
        du.Place(radio, choice == 0 ? 6 : 36 + (choice - 1) * 37, 13, choice == 0 ? 29 : 37, 12);
        m_types->addButton(radio, choice);
    }

    auto* readingGroup = new QGroupBox(QStringLiteral("読み(&Y)"), this);
    du.Place(readingGroup, 241, 35, 178, 30);
    m_reading->setObjectName(QStringLiteral("reading"));
    m_reading->setParent(readingGroup);
    du.Place(m_reading, 6, 13, 166, 12);
    m_reading->installEventFilter(this);

    du.Place(new QLabel(QStringLiteral("該当件数"), this), 7, 73, 34, 10);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    du.Place(m_count, 42, 73, 28, 10);
    du.Place(new QLabel(QStringLiteral("件"), this), 72, 73, 10, 10);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    du.Place(ok, 315, 70, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    du.Place(cancel, 369, 70, 50, 14);
    connect(ok, &QPushButton::clicked, this, &CCodeSearchDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CCodeSearchDlg::reject);

    m_list->setObjectName(QStringLiteral("list"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->SetListFont(m_model.fontFace.empty() ? nullptr : m_model.fontFace.c_str(),
                        m_model.fontSize);
    m_list->setModel(m_rows);
    for (int c = 0; c < CCodeSearch::kColumnCount; ++c)
        m_list->SetColumnCharacters(c, CCodeSearch::ColumnWidth(c));
    m_list->installEventFilter(this);
    du.Place(m_list, 7, 88, 412, 150);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) m_search.SetChosenRow(current.row());
            });

    // A sizing frame: the list keeps its left and top and follows the other two edges; no grip,
    // which would lie over the list's corner.
    resize(du.Size(426, 240));
    setMinimumSize(du.Size(426, 130));

    // Tab goes as the controls stand: the area, the kind, the reading, the list, OK and ｷｬﾝｾﾙ,
    // not in the order they were made in.
    QList<QWidget*> chain;
    for (QAbstractButton* radio : m_areas->buttons()) chain << radio;
    for (QAbstractButton* radio : m_types->buttons()) chain << radio;
    chain << m_reading << m_list << ok << cancel;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);

    const int areaChoice = CCodeSearch::AreaChoiceOf(m_model.callArea);
    m_areas->button(areaChoice)->setChecked(true);
    m_types->button(CCodeSearch::kTypeAll)->setChecked(true);
    Query();
    // Every click queries, also on the button already checked; an arrow key that moves in a
    // group clicks the button it moves to.
    connect(m_areas, &QButtonGroup::idClicked, this, &CCodeSearchDlg::Query);
    connect(m_types, &QButtonGroup::idClicked, this, &CCodeSearchDlg::Query);
    connect(m_reading, &QLineEdit::textChanged, this, &CCodeSearchDlg::Query);
    if (areaChoice != CCodeSearch::kAreaAll)
        m_types->button(CCodeSearch::kTypeAll)->setFocus();
    else
        m_areas->button(CCodeSearch::kAreaAll)->setFocus();
}

void CCodeSearchDlg::Query() {
    if (m_rows->Requery(m_areas->checkedId(), m_types->checkedId(), m_reading->text()))
        m_count->setText(QString::number(m_search.RowCount()));
}

CCodeSearchDlg::~CCodeSearchDlg() = default;

void CCodeSearchDlg::accept() {
    const std::optional<CCodeRow> row = m_search.Take();
    OrvTellFailure(m_search.Message());
    if (!row) return;
    m_model.code = row->CODE;
    m_model.placeName = row->PlaceName();
    QDialog::accept();
}

bool CCodeSearchDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_reading) {
            // Readings are typed in Japanese: the input method opens for them, in whatever
            // conversion mode it keeps (Qt has no hint that asks for hiragana).
            m_reading->setAttribute(Qt::WA_InputMethodEnabled, true);
            m_reading->setInputMethodHints(Qt::ImhNone);
            QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
            QGuiApplication::inputMethod()->show();
            // Qt cannot switch an input method on: fcitx5 or ibus is asked over its bus, and
            // opens in its own kana mode.
            if (m_inputMethod->IsOpen(m_reading) == false) m_inputMethod->Open(m_reading);
        } else if (watched == m_list && m_rows->rowCount() > 0 &&
                   !m_list->selectionModel()->hasSelection()) {
            m_list->selectionModel()->setCurrentIndex(
                m_rows->index(0, 0),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CCodeSearchDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitList();
}

void CCodeSearchDlg::FitList() {
    const QRect area = rect();
    const QPoint topLeft = m_list->geometry().topLeft();
    m_list->setGeometry(
        QRect(topLeft, QPoint(area.right() - kListInset, area.bottom() - kListInset)));
}

int ShowCodeSearchDialog(CCodeSearchModel& model, QWidget* parent) {
    CCodeSearchDlg dialog(model, parent);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void RegisterCodeSearchDialog(CQtUiServices& ui) {
    ui.RegisterDialog<CCodeSearchModel>(ShowCodeSearchDialog);
}
