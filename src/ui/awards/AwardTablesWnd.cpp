#include "ui/awards/AwardTablesWnd.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <memory>

#include "document/AwardTablesModel.h"
#include "form/Bands.h"
#include "ui/common/QtUiServices.h"
#include "util/OrvString.h"

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr const char* kWorked = "交信";
constexpr const char* kConfirmed = "確認";

QTableWidgetItem* Item(const QString& text, const QString& tip = {}) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (!tip.isEmpty()) item->setToolTip(tip);
    return item;
}

// A cell of an entry: the form's status text of its QSOs, their number in the tip.
QTableWidgetItem* CellItem(const CAwardCell& cell) {
    if (!cell.Worked()) return Item({});
    auto* item = Item(
        Text(QsoStatusText(cell.Status())),
        QStringLiteral("%1 QSO, %2: %3").arg(cell.qsos).arg(Text(kConfirmed)).arg(cell.confirmed));
    item->setTextAlignment(Qt::AlignCenter);
    if (cell.Confirmed()) item->setBackground(QColor(0xc8, 0xf0, 0xc8));
    return item;
}

// "worked/confirmed" of a column, as the totals row shows it.
QTableWidgetItem* TotalItem(long worked, long confirmed) {
    auto* item =
        Item(QStringLiteral("%1/%2").arg(worked).arg(confirmed), QStringLiteral("%1 %2, %3 %4")
                                                                     .arg(Text(kWorked))
                                                                     .arg(worked)
                                                                     .arg(Text(kConfirmed))
                                                                     .arg(confirmed));
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// A count axis from 0 to most with whole numbers at its ticks.
QValueAxis* CountAxis(long most) {
    auto* axis = new QValueAxis;
    axis->setRange(0, static_cast<qreal>(most));
    axis->setTickCount(static_cast<int>(std::min<long>(most, 5)) + 1);
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}

QChartView* MakeChartView(QChart* chart, const QString& name) {
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* view = new QChartView(chart);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(320, 240);
    return view;
}

}  // namespace

CAwardTablesWnd::CAwardTablesWnd(CAwardReport report, std::string call,
                                 std::function<void(const std::string& condition)> listQsos,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_report(std::move(report)),
      m_listQsos(std::move(listQsos)),
      m_tabs(new QTabWidget(this)) {
    setObjectName(QStringLiteral("AwardTables"));
    setWindowTitle(Text(OrvFormat(CAwardTablesModel::kTitle, call)));
    m_tabs->setObjectName(QStringLiteral("awardPages"));
    auto* layout = new QVBoxLayout(this);
    if (m_report.codeTableRows == 0) {
        auto* note = new QLabel(Text(CAwardTablesModel::kNoCodeTableText), this);
        note->setObjectName(QStringLiteral("noCodeTable"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addWidget(m_tabs);
    for (std::size_t k = 0; k < kAwardKindCount; ++k) {
        const auto kind = static_cast<AwardKind>(k);
        m_tabs->addTab(MakeAwardPage(kind), Text(AwardTitle(kind)));
    }
    m_tabs->addTab(MakeYearsPage(), QStringLiteral("年別"));
    resize(1000, 640);
}

QWidget* CAwardTablesWnd::MakeAwardPage(AwardKind kind) {
    const CAwardTable& award = m_report.Table(kind);
    const QString name = Text(AwardTitle(kind));
    auto* page = new QSplitter(Qt::Horizontal);
    page->setObjectName(QStringLiteral("page%1").arg(static_cast<int>(kind)));

    auto* left = new QWidget(page);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    auto* summary = new QLabel(QStringLiteral("%1  %2 %3  %4 %5  (全 %6)")
                                   .arg(name, Text(kWorked))
                                   .arg(award.Worked())
                                   .arg(Text(kConfirmed))
                                   .arg(award.Confirmed())
                                   .arg(award.rows.size()),
                               left);
    summary->setObjectName(QStringLiteral("summary"));
    column->addWidget(summary);

    const int bandColumns = static_cast<int>(award.bands.size());
    const int modeColumns = static_cast<int>(award.modes.size());
    const int columns = kFirstBandColumn + bandColumns + modeColumns + 1;
    const int rows = static_cast<int>(award.rows.size());
    auto* table = new QTableWidget(rows + 1, columns, left);
    table->setObjectName(QStringLiteral("table"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    QStringList titles{QStringLiteral("ｺｰﾄﾞ"), QStringLiteral("名称")};
    for (const int band : award.bands) titles << Text(GetBandName(band));
    for (const std::string& mode : award.modes) titles << Text(mode);
    titles << QStringLiteral("計");
    table->setHorizontalHeaderLabels(titles);
    for (int r = 0; r < rows; ++r) {
        const CAwardRow& row = award.rows[static_cast<std::size_t>(r)];
        table->setItem(r, 0, Item(Text(row.key)));
        table->setItem(r, 1,
                       Item(Text(row.name) + (row.ceased ? QStringLiteral(" (消滅)") : QString())));
        for (int b = 0; b < bandColumns; ++b)
            table->setItem(r, kFirstBandColumn + b,
                           CellItem(row.bands[static_cast<std::size_t>(b)]));
        for (int m = 0; m < modeColumns; ++m)
            table->setItem(r, kFirstBandColumn + bandColumns + m,
                           CellItem(row.modes[static_cast<std::size_t>(m)]));
        table->setItem(r, columns - 1, CellItem(row.total));
    }
    table->setItem(rows, 0, Item(QStringLiteral("計")));
    table->setItem(rows, 1, Item(QStringLiteral("%1/%2").arg(Text(kWorked), Text(kConfirmed))));
    for (int b = 0; b < bandColumns; ++b)
        table->setItem(rows, kFirstBandColumn + b,
                       TotalItem(award.WorkedOnBand(static_cast<std::size_t>(b)),
                                 award.ConfirmedOnBand(static_cast<std::size_t>(b))));
    for (int m = 0; m < modeColumns; ++m)
        table->setItem(rows, kFirstBandColumn + bandColumns + m,
                       TotalItem(award.WorkedOnMode(static_cast<std::size_t>(m)),
                                 award.ConfirmedOnMode(static_cast<std::size_t>(m))));
    table->setItem(rows, columns - 1, TotalItem(award.Worked(), award.Confirmed()));
    table->resizeColumnsToContents();
    connect(table, &QTableWidget::cellDoubleClicked, this,
            [this, kind](int row, int col) { ListCell(kind, row, col); });
    column->addWidget(table, 1);
    m_tables[static_cast<std::size_t>(kind)] = table;

    const std::vector<const CAwardRow*> missing = award.Missing();
    auto* missingTitle = new QLabel(QStringLiteral("未交信 %1").arg(missing.size()), left);
    missingTitle->setObjectName(QStringLiteral("missingTitle"));
    column->addWidget(missingTitle);
    auto* missingList = new QListWidget(left);
    missingList->setObjectName(QStringLiteral("missing"));
    for (const CAwardRow* row : missing)
        missingList->addItem(Text(row->key) + QLatin1Char(' ') + Text(row->name));
    missingList->setMaximumHeight(120);
    column->addWidget(missingList);
    m_missing[static_cast<std::size_t>(kind)] = missingList;

    // Worked and confirmed entries per band.
    auto* worked = new QBarSet(Text(kWorked));
    auto* confirmed = new QBarSet(Text(kConfirmed));
    QStringList categories;
    long most = 1;
    for (int b = 0; b < bandColumns; ++b) {
        const long w = award.WorkedOnBand(static_cast<std::size_t>(b));
        *worked << static_cast<qreal>(w);
        *confirmed << static_cast<qreal>(award.ConfirmedOnBand(static_cast<std::size_t>(b)));
        categories << Text(GetBandName(award.bands[static_cast<std::size_t>(b)]));
        most = std::max(most, w);
    }
    // The bands down the side: twenty of them side by side would leave each name no room.
    auto* series = new QHorizontalBarSeries;
    series->append(worked);
    series->append(confirmed);
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("%1 ﾊﾞﾝﾄﾞ別").arg(name));
    chart->addSeries(series);
    auto* bandAxis = new QBarCategoryAxis;
    bandAxis->append(categories);
    chart->addAxis(bandAxis, Qt::AlignLeft);
    series->attachAxis(bandAxis);
    QValueAxis* countAxis = CountAxis(most);
    chart->addAxis(countAxis, Qt::AlignBottom);
    series->attachAxis(countAxis);
    QChartView* view = MakeChartView(chart, QStringLiteral("bandChart"));
    view->setParent(page);
    page->addWidget(left);
    page->addWidget(view);
    page->setStretchFactor(0, 3);
    page->setStretchFactor(1, 2);
    m_charts[static_cast<std::size_t>(kind)] = view;
    return page;
}

QWidget* CAwardTablesWnd::MakeYearsPage() {
    const CYearBandCounts& years = m_report.years;
    auto* page = new QSplitter(Qt::Vertical);
    page->setObjectName(QStringLiteral("yearsPage"));
    const int bands = static_cast<int>(years.bands.size());
    const int rows = static_cast<int>(years.years.size());
    auto* table = new QTableWidget(rows, bands + 2, page);
    table->setObjectName(QStringLiteral("yearTable"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    QStringList titles{QStringLiteral("年")};
    for (const int band : years.bands) titles << Text(GetBandName(band));
    titles << QStringLiteral("計");
    table->setHorizontalHeaderLabels(titles);

    std::vector<QBarSet*> sets;
    for (const int band : years.bands) sets.push_back(new QBarSet(Text(GetBandName(band))));
    QStringList categories;
    long most = 1;
    for (int y = 0; y < rows; ++y) {
        const QString year = QString::number(years.years[static_cast<std::size_t>(y)]);
        categories << year;
        table->setItem(y, 0, Item(year));
        long total = 0;
        for (int b = 0; b < bands; ++b) {
            const long n = years.qsos[static_cast<std::size_t>(y)][static_cast<std::size_t>(b)];
            total += n;
            auto* item = Item(QString::number(n));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(y, b + 1, item);
            *sets[static_cast<std::size_t>(b)] << static_cast<qreal>(n);
        }
        auto* item = Item(QString::number(total));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(y, bands + 1, item);
        most = std::max(most, total);
    }
    table->resizeColumnsToContents();
    m_yearTable = table;

    auto* series = new QStackedBarSeries;
    for (QBarSet* set : sets) series->append(set);
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("年別 ﾊﾞﾝﾄﾞ別 QSO 数"));
    chart->addSeries(series);
    auto* yearAxis = new QBarCategoryAxis;
    yearAxis->append(categories);
    chart->addAxis(yearAxis, Qt::AlignBottom);
    series->attachAxis(yearAxis);
    QValueAxis* countAxis = CountAxis(most);
    chart->addAxis(countAxis, Qt::AlignLeft);
    series->attachAxis(countAxis);
    m_yearChart = MakeChartView(chart, QStringLiteral("yearChart"));
    page->addWidget(table);
    page->addWidget(m_yearChart);
    page->setStretchFactor(0, 1);
    page->setStretchFactor(1, 3);
    return page;
}

void CAwardTablesWnd::ListCell(AwardKind kind, int row, int column) {
    const CAwardTable& award = m_report.Table(kind);
    if (row < 0 || row >= static_cast<int>(award.rows.size()) || !m_listQsos) return;
    const int bands = static_cast<int>(award.bands.size());
    const int modes = static_cast<int>(award.modes.size());
    std::optional<int> band;
    std::optional<std::string> mode;
    const int at = column - kFirstBandColumn;
    if (at >= 0 && at < bands) {
        band = award.bands[static_cast<std::size_t>(at)];
    } else if (at >= bands && at < bands + modes) {
        mode = award.modes[static_cast<std::size_t>(at - bands)];
    }
    m_listQsos(AwardCellCondition(award.rows[static_cast<std::size_t>(row)], band, mode));
}

void RegisterAwardTablesDialog(CQtUiServices& ui) {
    auto shown = std::make_shared<QPointer<CAwardTablesWnd>>();
    ui.RegisterDialog<CAwardTablesModel>([shown](CAwardTablesModel& model, QWidget* parent) {
        if (*shown) (*shown)->close();
        auto* window = new CAwardTablesWnd(std::move(model.report), model.call,
                                           std::move(model.listQsos), parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        *shown = window;
        window->show();
        window->raise();
        window->activateWindow();
        return IDOK;
    });
}
