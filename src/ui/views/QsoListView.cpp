#include "ui/views/QsoListView.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <string>
#include <vector>

#include "document/KorvaneDoc.h"
#include "toolkit/docview/Messages.h"
#include "util/Exception.h"
#include "util/OrvString.h"

namespace {

const char* const kDefaultFace = "ＭＳ ゴシック";
constexpr int kDefaultSize = 90;

// Draws a cell's text straight onto the row, cut with an ellipsis where it is wider than its
// column, on the highlight colour when the row is selected. The standard delegate lays every
// cell out through the style, which was most of the time a page of the log took to paint.
class CCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QPalette::ColorGroup group =
            !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
            : (option.state & QStyle::State_Active) ? QPalette::Active
                                                    : QPalette::Inactive;
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty()) return;
        const QRect area = option.rect.adjusted(kMargin, 0, -kMargin, 0);
        if (area.width() <= 0) return;
        const QString shown =
            option.fontMetrics.horizontalAdvance(text) <= area.width()
                ? text
                : option.fontMetrics.elidedText(text, Qt::ElideRight, area.width());
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    static constexpr int kMargin = 3;
};

}  // namespace

CQsoListViewBase::CQsoListViewBase(QWidget* parent) : QTableView(parent), m_model(this) {
    setModel(&m_model);
    setItemDelegate(new CCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setFrameShape(QFrame::StyledPanel);
    verticalHeader()->hide();
    // Fixed row heights: a header that measured its rows would read every row of the log.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortByColumn(column); });
}

CQsoListViewBase::~CQsoListViewBase() = default;

void CQsoListViewBase::SetListFont(const char* face, int size) {
    QString family = QString::fromUtf8(face != nullptr ? face : kDefaultFace);
    if (face == nullptr || size <= 0) size = kDefaultSize;
    QFont font(family);
    font.setPointSizeF(size / 10.0);
    setFont(font);
    const QFontMetrics metrics(font);
    verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
    verticalHeader()->setMinimumSectionSize(metrics.height() + 2);
    // The header's own minimum grows with the font and would widen the one-letter columns.
    horizontalHeader()->setMinimumSectionSize(metrics.horizontalAdvance(QLatin1Char('W')));
}

int CQsoListViewBase::ColumnPixelWidth(int characters) const {
    return (characters + 2) * QFontMetrics(font()).horizontalAdvance(QStringLiteral("W"));
}

void CQsoListViewBase::InsertColumns() {
    if (m_columnsInserted) return;
    m_model.SetColumnsShown(false);
    m_model.SetColumnsShown(true);
    for (int c = 0; c < CQsoListModel::kColumnCount; ++c)
        setColumnWidth(
            c, ColumnPixelWidth(CQsoListModel::Columns()[static_cast<std::size_t>(c)].width));
    m_columnsInserted = true;
}

void CQsoListViewBase::UpdateItemCount() {
    long rows = 0;
    if (CKorvaneSet* recordset = m_model.Recordset()) {
        try {
            rows = recordset->CountRows();
        } catch (const CException& e) {
            OrvMessage("%s", e.ErrorMessage());
        }
    }
    m_model.SetRowCount(rows);
}

// Every selected row but the target loses its selection; a target that was already selected
// stays so and the list does not scroll; a target beyond the last row leaves nothing selected.
void CQsoListViewBase::SelectRow(int row) {
    QItemSelectionModel* selection = selectionModel();
    std::vector<int> selected;
    for (const QItemSelectionRange& range : selection->selection())
        for (int r = range.top(); r <= range.bottom(); ++r) selected.push_back(r);
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());

    QItemSelection lose;
    for (int r : selected) {
        if (r == row) {
            row = -1;
        } else {
            lose.select(m_model.index(r, 0), m_model.index(r, m_model.columnCount() - 1));
        }
    }
    if (!lose.isEmpty())
        selection->select(lose, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    if (row < 0 || row >= m_model.rowCount() || m_model.columnCount() == 0) return;
    const QModelIndex target = m_model.index(row, 0);
    selection->setCurrentIndex(target, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    scrollTo(target);
}

void CQsoListViewBase::SortByColumn(int column) {
    CKorvaneSet* recordset = m_model.Recordset();
    if (recordset == nullptr || !recordset->IsOpen()) return;
    if (column < 0 || column >= CQsoListModel::kColumnCount) return;
    std::string key = CQsoListModel::Columns()[static_cast<std::size_t>(column)].sortKey;
    if (column == m_lastSortColumn) {
        key += " DESC";
        m_lastSortColumn = -1;
    } else {
        m_lastSortColumn = column;
    }
    ApplySort(*recordset, key);
    m_model.RefreshAll();
    viewport()->update();
}

void CQsoListViewBase::ApplySort(CKorvaneSet& recordset, const std::string& sort) {
    try {
        recordset.StripOrderBy();
        recordset.m_strSort = sort;
        recordset.Requery();
    } catch (const CException& e) {
        OrvMessage("%s", e.ErrorMessage());
    }
}

void CQsoListViewBase::SortDescending(int column) {
    m_lastSortColumn = column;
    SortByColumn(column);
}

void CQsoListViewBase::ChangeListFont(const char* face, int size) {
    m_columnsInserted = false;
    SetListFont(face, size);
    InsertColumns();
    UpdateItemCount();
}

void CQsoListViewBase::OnInitialUpdate() {
    InsertColumns();
    UpdateItemCount();
}

void CQsoListViewBase::OnUpdate(IView*, int, long) { m_model.EmptyCache(); }

// ---------------------------------------------------------------------------------------------
// CQsoListView: the search result pane

CQsoListView::CQsoListView(CKorvaneDoc& document, QWidget* parent)
    : CQsoListViewBase(parent), m_document(document) {
    setObjectName(QStringLiteral("searchResults"));
}

void CQsoListView::OnInitialUpdate() {
    // The condition replaces its recordset whenever it is defined again; asking for it each
    // time keeps the pane off one that is gone.
    CKorvaneDoc* document = &m_document;
    const int* slot = &m_shownSlot;
    m_model.Bind(CQsoListModel::RecordsetSource(
        [document, slot] { return document->Search(*slot).results.get(); }));
    const CKorvaneDoc::CFontSetting& font = m_document.Fonts()[CKorvaneDoc::fontQsoList];
    SetListFont(font.name.empty() ? nullptr : font.name.c_str(), font.size);
    CQsoListViewBase::OnInitialUpdate();
}

void CQsoListView::OnUpdate(IView* sender, int hint, long value) {
    CQsoListViewBase::OnUpdate(sender, hint, value);
    if (hint == HintShowSearch) {
        if (value >= 0 && value < CKorvaneDoc::kSearches) m_shownSlot = static_cast<int>(value);
        ShowResults();
    } else if (hint == HintSearchResults) {
        ShowResults();
    }
}

void CQsoListView::ShowResults() {
    CKorvaneSet* results = m_document.Search(m_shownSlot).results.get();
    if (results != nullptr && results->IsOpen()) {
        try {
            results->Requery();
        } catch (const CException& e) {
            OrvMessage("%s", e.ErrorMessage());
        }
    }
    m_model.RefreshAll();
    UpdateItemCount();
    viewport()->update();
    SelectRow(0);
}

void CQsoListView::ApplySort(CKorvaneSet&, const std::string& sort) {
    m_document.Search(m_shownSlot).SortResults(sort);
}
