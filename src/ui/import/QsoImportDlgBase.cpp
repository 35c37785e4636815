#include "ui/import/QsoImportDlgBase.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QGroupBox>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "document/DialogModels.h"
#include "document/KorvaneDoc.h"
#include "import/ImportSelection.h"
#include "import/QsoImport.h"
#include "import/QsoImportForm.h"
#include "toolkit/docview/Messages.h"
#include "ui/common/CellRows.h"
#include "ui/common/ReportList.h"
#include "ui/common/WholeText.h"

namespace {

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QLineEdit* Edit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

}  // namespace

CQsoImportDlgBase::CQsoImportDlgBase(CImportModel& model, CQsoImportForm& form,
                                     const QString& caption, const QString& browseFilters,
                                     const QString& defaultSuffix, QWidget* parent)
    : CImportDlgBase(model.document.GetDatabase(), parent),
      m_model(model),
      m_form(form),
      m_browseFilters(browseFilters),
      m_defaultSuffix(defaultSuffix),
      m_units(DialogFont("MS Pｺﾞｼｯｸ", 9)),
      // Asks the form nothing until a file is read.
      m_cells(new CCellRows({[&form] { return form.ItemCount(); }, CQsoImportForm::kColumnCount,
                             [&form](int row, int column) { return form.CellText(row, column); },
                             &CQsoImportForm::ColumnTitle},
                            this)),
      m_fileName(Edit("fileName", this)),
      m_recordCount(Edit("recordCount", this)),
      m_dateFrom(nullptr),
      m_dateTo(nullptr),
      m_recordFrom(nullptr),
      m_recordTo(nullptr),
      m_duplicates(new QCheckBox(QStringLiteral("重複ﾁｪｯｸ"), this)) {
    setWindowTitle(caption);
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    const CDialogUnits& du = m_units;
    setFixedSize(du.Size(235, 285));

    // The frame lies under the controls it surrounds: they are the dialog's own children,
    // switched one by one by EnableImportControls, and not the frame's.
    auto* importGroup = new QGroupBox(QStringLiteral("取り込み"), this);
    du.Place(importGroup, 7, 207, 222, 48);
    importGroup->lower();

    auto* fileLabel = new QLabel(QStringLiteral("ﾌｧｲﾙ名"), this);
    du.Place(fileLabel, 7, 7, 30, 12);  // to the edit: the face here is wider than on Windows
    du.Place(m_fileName, 38, 7, 154, 12);
    fileLabel->setBuddy(m_fileName);
    QPushButton* browse = Button(QStringLiteral("参照"), "browse", this);
    du.Place(browse, 194, 7, 34, 12);

    du.Place(new QLabel(QStringLiteral("ﾚｺｰﾄﾞ数"), this), 7, 25, 30, 12);
    m_recordCount->setReadOnly(true);
    du.Place(m_recordCount, 38, 25, 30, 12);
    m_load = Button(QStringLiteral("読み込み"), "load", this);
    // Four full-width characters need a little more than Windows gives them.
    du.Place(m_load, 194, 25, 37, 12);

    du.Place(List(), 7, 44, 221, 111);
    List()->setModel(m_cells);

    const auto selectionRow = [&](const QString& label, int y, int buttonY, const char* select,
                                  const char* unselect) {
        du.Place(new QLabel(label, this), 7, y, 36, 12);
        QPushButton* on = Button(QStringLiteral("選択"), select, this);
        du.Place(on, 166, buttonY, 30, 12);
        QPushButton* off = Button(QStringLiteral("解除"), unselect, this);
        du.Place(off, 198, buttonY, 30, 12);
        return std::pair{on, off};
    };
    const auto rangeEdits = [&](int y, const char* from, const char* to) {
        QLineEdit* first = Edit(from, this);
        du.Place(first, 43, y, 54, 12);
        du.Place(new QLabel(QStringLiteral("~"), this), 101, y, 8, 12);
        QLineEdit* last = Edit(to, this);
        du.Place(last, 111, y, 54, 12);
        return std::pair{first, last};
    };
    const auto [selectAll, unselectAll] =
        selectionRow(QStringLiteral("すべて"), 162, 159, "selectAll", "unselectAll");
    std::tie(m_dateFrom, m_dateTo) = rangeEdits(175, "dateFrom", "dateTo");
    const auto [selectDates, unselectDates] =
        selectionRow(QStringLiteral("日付"), 174, 174, "selectDates", "unselectDates");
    std::tie(m_recordFrom, m_recordTo) = rangeEdits(189, "recordFrom", "recordTo");
    const auto [selectRecords, unselectRecords] =
        selectionRow(QStringLiteral("ﾚｺｰﾄﾞ番号"), 189, 189, "selectRecords", "unselectRecords");

    m_duplicates->setObjectName(QStringLiteral("duplicates"));
    du.Place(m_duplicates, 14, 220, 79, 12);
    m_import = Button(QStringLiteral("取り込み"), "import", this);
    du.Place(m_import, 151, 220, 37, 12);
    du.Place(AbortButton(), 189, 220, 34, 12);
    PlaceCountersAndEndButtons(du, 13, 156);
    WidenRangeEdits();

    m_tabChain = {m_fileName,    browse,       m_recordCount, m_load,        List(),
                  selectAll,     unselectAll,  m_dateFrom,    m_dateTo,      selectDates,
                  unselectDates, m_recordFrom, m_recordTo,    selectRecords, unselectRecords,
                  m_duplicates,  m_import,     AbortButton(), DoneButton(),  CancelButton()};

    connect(browse, &QPushButton::clicked, this, &CQsoImportDlgBase::Browse);
    connect(m_load, &QPushButton::clicked, this, &CQsoImportDlgBase::Load);
    connect(selectAll, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(unselectAll, &QPushButton::clicked, this, [this] { SelectAll(false); });
    connect(selectDates, &QPushButton::clicked, this, [this] { SelectDates(true); });
    connect(unselectDates, &QPushButton::clicked, this, [this] { SelectDates(false); });
    connect(selectRecords, &QPushButton::clicked, this, [this] { SelectRecords(true); });
    connect(unselectRecords, &QPushButton::clicked, this, [this] { SelectRecords(false); });
    connect(m_import, &QPushButton::clicked, this, &CQsoImportDlgBase::Import);
}

void CQsoImportDlgBase::WidenRangeEdits() {
    // A whole date and time in the dialog's face here is wider than the template's edits: each
    // edit grows by what it lacks, the controls right of them move, those across them grow (the
    // end buttons share it), and the dialog widens by both.
    QLineEdit probe(this);
    probe.setGeometry(m_dateTo->geometry());
    probe.setText(QStringLiteral("2000-12-31 23:59"));
    const int grow = MissingTextWidth(probe);
    if (grow == 0) return;
    const int column = m_units.X(166);
    const QRect from = m_dateFrom->geometry();
    const QRect to = m_dateTo->geometry();
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control == &probe) continue;
        const QRect place = control->geometry();
        if (control == DoneButton())
            control->resize(place.width() + grow, place.height());
        else if (control == CancelButton())
            control->setGeometry(place.left() + grow, place.top(), place.width() + grow,
                                 place.height());
        else if (place.left() >= column || control == m_import)
            control->move(place.left() + 2 * grow, place.top());
        else if (place.right() >= column)
            control->resize(place.width() + 2 * grow, place.height());
        else if (place.left() == from.left() && place.width() == from.width())
            control->resize(place.width() + grow, place.height());
        else if (place.left() >= from.right())
            control->setGeometry(place.left() + grow, place.top(),
                                 place.width() + (place.left() == to.left() ? grow : 0),
                                 place.height());
    }
    setFixedSize(width() + 2 * grow, height());
}

void CQsoImportDlgBase::FinishLayout(QWidget* secondRow, QWidget* afterDuplicates) {
    // In the list font the derived dialog chose.
    for (int c = 0; c < CQsoImportForm::kColumnCount; ++c)
        List()->SetColumnCharacters(c, CQsoImportForm::ColumnWidth(c));
    // The form belongs to the derived dialog, and is asked only once that is made.
    m_dateFrom->setText(QString::fromUtf8(CQsoImportForm::kDateFrom));
    m_dateTo->setText(QString::fromStdString(m_form.DateToDefault(COrvDateTime::Now())));
    m_recordFrom->setText(QStringLiteral("1"));
    m_recordTo->setText(QStringLiteral("1"));
    m_duplicates->setChecked(CQsoImportForm::DuplicateCheckDefault(m_model.document.RowCount()));
    // Tab follows the order the controls were made in, which is not the order they stand in.
    std::vector<QWidget*> chain = m_tabChain;
    const auto insertAfter = [&chain](QWidget* before, QWidget* control) {
        if (control) chain.insert(std::find(chain.begin(), chain.end(), before) + 1, control);
    };
    insertAfter(m_recordCount, secondRow);
    insertAfter(m_duplicates, afterDuplicates);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);
    EnableImportControls(ImportState::idle);
    m_fileName->setFocus();
}

void CQsoImportDlgBase::Browse() {
    const std::optional<QString> chosen =
        ChooseImportFileNear(m_fileName->text(), m_defaultSuffix, m_browseFilters);
    if (!chosen || chosen->isEmpty()) return;
    m_fileName->setText(*chosen);
    Load();
}

void CQsoImportDlgBase::Load() {
    TakeOptions();
    const bool read = m_form.Load(m_fileName->text().toStdString());
    OrvTellFailure(m_form.Message());
    if (!read) return;
    OnRead();
    m_cells->Reload();
    const int rows = m_form.ItemCount();
    m_recordCount->setText(QString::number(rows));
    SetProgressRange(rows);
    m_recordTo->setText(QString::number(rows));
    List()->selectAll();
}

void CQsoImportDlgBase::SelectAll(bool select) {
    if (select)
        List()->selectAll();
    else
        List()->clearSelection();
}

namespace {

void Apply(QItemSelectionModel* selection, const QItemSelection& items, bool select) {
    selection->select(items,
                      (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                          QItemSelectionModel::Rows);
}

}  // namespace

void CQsoImportDlgBase::SelectRecords(bool select) {
    const std::optional<long> from = ParseImportRecordNumber(m_recordFrom->text().toStdString());
    const std::optional<long> to = ParseImportRecordNumber(m_recordTo->text().toStdString());
    if (!from || !to) {
        OrvMessage("%s", kRecordNumberMessage);
        return;
    }
    const CImportRecordChoice choice =
        ChooseImportRecords(*from, *to, static_cast<std::size_t>(m_form.ItemCount()));
    if (choice.refusal) {
        OrvMessage("%s", *choice.refusal);
        return;
    }
    if (choice.items.first >= choice.items.last) return;
    QItemSelection items(m_cells->index(static_cast<int>(choice.items.first), 0),
                         m_cells->index(static_cast<int>(choice.items.last) - 1, 0));
    Apply(List()->selectionModel(), items, select);
}

void CQsoImportDlgBase::SelectDates(bool select) {
    const CImportDateRange range =
        CImportDateRange::Parse(m_dateFrom->text().toStdString(), m_dateTo->text().toStdString());
    if (range.Refusal()) {
        OrvMessage("%s", *range.Refusal());
        return;
    }
    const std::vector<CImportItemRange> runs = ImportItemsInRange(
        range, static_cast<std::size_t>(m_form.ItemCount()),
        [this](std::size_t item) { return m_form.DateOf(static_cast<int>(item)); });
    QItemSelection items;
    for (const CImportItemRange& run : runs)
        items.select(m_cells->index(static_cast<int>(run.first), 0),
                     m_cells->index(static_cast<int>(run.last) - 1, 0));
    Apply(List()->selectionModel(), items, select);
}

std::vector<bool> CQsoImportDlgBase::SelectionMarks() const {
    std::vector<bool> selected(static_cast<std::size_t>(m_form.ItemCount()));
    for (const QItemSelectionRange& range : List()->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom() && row < m_form.ItemCount(); ++row)
            selected[static_cast<std::size_t>(row)] = true;
    return selected;
}

QList<int> CQsoImportDlgBase::SelectedItems() const {
    const std::vector<bool> selected = SelectionMarks();
    QList<int> items;
    for (std::size_t i = 0; i < selected.size(); ++i)
        if (selected[i]) items << static_cast<int>(i);
    return items;
}

void CQsoImportDlgBase::Import() {
    TakeOptions();
    CKorvaneDoc& document = m_model.document;
    CKorvaneSet* log = document.GetLogSet();
    if (!log) {
        OrvMessage("%s", "ログが開かれていないため取り込めません。");
        return;
    }
    // The selection as it stands when the run starts: the operator may click the list meanwhile.
    const std::vector<bool> selected = SelectionMarks();
    const auto isSelected = [&selected](int item) {
        return item >= 0 && static_cast<std::size_t>(item) < selected.size() &&
               selected[static_cast<std::size_t>(item)];
    };
    const bool duplicateCheck = m_duplicates->isChecked();
    const ImportEnd end = RunImport([&](const CImportRun::ProgressFn& progress, const bool* abort) {
        return m_form.Import(*log, document.Call(), isSelected, duplicateCheck, progress, abort);
    });
    m_cells->FirstColumnChanged();
    OnImported(end);
}
