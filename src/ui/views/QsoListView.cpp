#include "ui/views/QsoListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>
#include <string>
#include <vector>

#include "document/KorvaneDoc.h"
#include "toolkit/db/DBException.h"
#include "toolkit/docview/Messages.h"
#include "util/Exception.h"
#include "util/OrvString.h"

CQsoListViewBase::CQsoListViewBase(QWidget* parent) : CReportList(parent), m_model(this) {
    setModel(&m_model);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortByColumn(column); });
}

CQsoListViewBase::~CQsoListViewBase() = default;

void CQsoListViewBase::InsertColumns() {
    if (m_columnsInserted) return;
    m_model.SetColumnsShown(false);
    m_model.SetColumnsShown(true);
    for (int c = 0; c < CQsoListModel::kColumnCount; ++c)
        SetColumnCharacters(c, CQsoListModel::Columns()[static_cast<std::size_t>(c)].width);
    m_columnsInserted = true;
}

void CQsoListViewBase::UpdateItemCount() {
    long rows = 0;
    if (CKorvaneSet* recordset = m_model.Recordset()) {
        try {
            rows = recordset->CountRows();
        } catch (const CException& e) {
            OrvMessage("%s", DbErrorWithCause(e));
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
        OrvMessage("%s", DbErrorWithCause(e));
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
    setAccessibleName(QStringLiteral("検索結果"));
}

void CQsoListView::OnInitialUpdate() {
    // The condition replaces its recordset whenever it is defined again; asking for it each
    // time keeps the pane off one that is gone.
    m_model.Bind(CQsoListModel::RecordsetSource([this] { return ShownRecordset(); }));
    // What 印刷 offers as the result pane's rows.
    m_document.SetShownRows([this] {
        CKorvaneDoc::CShownRows shown;
        shown.rows = ShownRecordset();
        shown.caption = m_shownSlot == kListedSlot ? std::string("ｱﾜｰﾄﾞ集計表")
                                                   : m_document.Search(m_shownSlot).caption;
        return shown;
    });
    const CKorvaneDoc::CFontSetting& font = m_document.Fonts()[CKorvaneDoc::fontQsoList];
    SetListFont(font.name.empty() ? nullptr : font.name.c_str(), font.size);
    CQsoListViewBase::OnInitialUpdate();
}

CQsoListView::~CQsoListView() { m_document.SetShownRows({}); }

CKorvaneSet* CQsoListView::ShownRecordset() const {
    // The condition replaces its recordset whenever it is defined again, and the document its
    // listed QSOs with every list: asking each time keeps the pane off one that is gone.
    if (m_shownSlot == kListedSlot) return m_document.ListedQsos();
    return m_document.Search(m_shownSlot).results.get();
}

void CQsoListView::OnUpdate(IView* sender, int hint, long value) {
    CQsoListViewBase::OnUpdate(sender, hint, value);
    if (hint == HintShowListed) {
        m_shownSlot = kListedSlot;
        ShowResults();
    } else if (hint == HintShowSearch) {
        if (value >= 0 && value < CKorvaneDoc::kSearches) m_shownSlot = static_cast<int>(value);
        ShowResults();
    } else if (hint == HintSearchResults) {
        ShowResults();
    }
}

void CQsoListView::ShowResults() {
    CKorvaneSet* results = ShownRecordset();
    if (results != nullptr && results->IsOpen()) {
        try {
            results->Requery();
        } catch (const CException& e) {
            OrvMessage("%s", DbErrorWithCause(e));
        }
    }
    m_model.RefreshAll();
    UpdateItemCount();
    viewport()->update();
    SelectRow(0);
}

void CQsoListView::ApplySort(CKorvaneSet& recordset, const std::string& sort) {
    if (m_shownSlot == kListedSlot) {
        CQsoListViewBase::ApplySort(recordset, sort);
        return;
    }
    m_document.Search(m_shownSlot).SortResults(sort);
}
