#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "awards/AwardTables.h"

class CQtUiServices;
class QChartView;
class QLabel;
class QListWidget;
class QTabWidget;
class QTableWidget;

// The award tables beside the main window: a page for JCC, JCG, WAJA and the call areas, each a
// table of its entries worked and confirmed per band and per mode with the form's status texts,
// the totals, the entries still missing and a chart of the worked and confirmed per band; and a
// page of the log's QSOs per year and band. Double-clicking a cell lists its QSOs in the result
// pane. The window shows what was counted when it opened; the menu command counts again.
class CAwardTablesWnd final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kYearsPage = static_cast<int>(kAwardKindCount);
    // The table's first columns: the code and the name; the bands, the modes and the total
    // follow. Its last row holds the totals.
    static constexpr int kFirstBandColumn = 2;

    CAwardTablesWnd(CAwardReport report, std::string call,
                    std::function<void(const std::string& condition)> listQsos,
                    QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return m_tabs; }
    QTableWidget* Table(AwardKind kind) const { return m_tables[static_cast<std::size_t>(kind)]; }
    QListWidget* Missing(AwardKind kind) const { return m_missing[static_cast<std::size_t>(kind)]; }
    QChartView* Chart(AwardKind kind) const { return m_charts[static_cast<std::size_t>(kind)]; }
    QTableWidget* YearTable() const { return m_yearTable; }
    QChartView* YearChart() const { return m_yearChart; }
    const CAwardReport& Report() const { return m_report; }

    // What double-clicking the cell lists: the condition of its entry, band and mode; nothing
    // for the totals row.
    void ListCell(AwardKind kind, int row, int column);

private:
    QWidget* MakeAwardPage(AwardKind kind);
    QWidget* MakeYearsPage();

    CAwardReport m_report;
    std::function<void(const std::string&)> m_listQsos;
    QTabWidget* m_tabs;
    std::array<QTableWidget*, kAwardKindCount> m_tables{};
    std::array<QListWidget*, kAwardKindCount> m_missing{};
    std::array<QChartView*, kAwardKindCount> m_charts{};
    QTableWidget* m_yearTable = nullptr;
    QChartView* m_yearChart = nullptr;
};

// The award tables' window for the document's CAwardTablesModel: one at a time, replaced by the
// next; it stays open beside the main window.
void RegisterAwardTablesDialog(CQtUiServices& ui);
