#pragma once

#include "toolkit/docview/View.h"
#include "ui/common/ReportList.h"
#include "ui/views/QsoListModel.h"

// The base of both list panes: a virtual report list of the 16 QSO columns over one
// CKorvaneSet that the document or a search condition owns, sorted by a click on a header.
// The list font, the column widths and the cell painting are those of every list
// (CReportList).
class CQsoListViewBase : public CReportList, public IView {
    Q_OBJECT

public:
    explicit CQsoListViewBase(QWidget* parent = nullptr);
    ~CQsoListViewBase() override;

    // Lays out the 16 columns for the current font, once per font.
    void InsertColumns();
    // The row count becomes the bound recordset's (0 without one).
    void UpdateItemCount();
    // Makes row t (0-based) the selected and focused row; see the .cpp for the rule.
    void SelectRow(int row);
    // A header click: ascending, then descending on a second click on the same column.
    void SortByColumn(int column);
    void SortDescending(int column);
    // A new list font: the columns are laid out again, exactly 16, with widths from the font.
    void ChangeListFont(const char* face, int size);
    // The first display, once the derived class has bound its recordset and set its font.
    virtual void OnInitialUpdate();

    void OnUpdate(IView* sender, int hint, long value) override;

    CQsoListModel& Model() { return m_model; }
    int LastSortColumn() const { return m_lastSortColumn; }

protected:
    // Puts the sort on the bound recordset in place of its statement's own order.
    virtual void ApplySort(CKorvaneSet& recordset, const std::string& sort);
    // The recordset already stands in that column's descending order: the header state a
    // SortDescending leaves, without sorting again.
    void NoteSortedDescending() { m_lastSortColumn = -1; }

    CQsoListModel m_model;

private:
    bool m_columnsInserted = false;
    int m_lastSortColumn = -1;
};

class CKorvaneDoc;

// The search result pane: the rows that the shown search condition found. The condition owns
// its recordset; the pane only binds to it.
class CQsoListView : public CQsoListViewBase {
    Q_OBJECT

public:
    explicit CQsoListView(CKorvaneDoc& document, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void OnUpdate(IView* sender, int hint, long value) override;

    // The slot shown, or kListedSlot for the QSOs the document listed (an award cell's).
    static constexpr int kListedSlot = -1;
    int ShownSlot() const { return m_shownSlot; }
    ~CQsoListView() override;

protected:
    // Through the condition, which never sends its template's ORDER BY with another.
    void ApplySort(CKorvaneSet& recordset, const std::string& sort) override;

private:
    void ShowResults();
    CKorvaneSet* ShownRecordset() const;

    CKorvaneDoc& m_document;
    int m_shownSlot = 0;
};
