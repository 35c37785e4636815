#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "document/KorvaneDoc.h"
#include "support/NewLog.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "ui/views/QsoListView.h"

namespace {

// A log made through the document in a fresh folder, its table created after the question.
class CTestLog {
public:
    CTestLog() {
        if (!m_cwd.Entered()) return;
        opened = MakeNewLog(doc, ui, m_dir.Path());
    }
    ~CTestLog() {
        doc.DeleteContents();
        m_cwd.Restore();
    }

    bool Add(CQsoRecord record) {
        record.NO = 0;
        return doc.StoreQso(record) == 0;
    }
    std::string Path(const char* name) const { return m_dir.File(name); }

    CScriptedUi ui;
    CKorvaneDoc doc;
    bool opened = false;

private:
    CTempDir m_dir;
    CWorkingDir m_cwd{m_dir.Path()};
};

CQsoRecord Qso(const char* call, int day, int hour = 12, int minute = 0) {
    CQsoRecord r;
    r.CALL = call;
    r.DATE = COrvDateTime(2024, 5, day, hour, minute, 0);
    r.HIS = "59";
    r.MY = "57";
    r.FREQ = "7.025";
    r.MODE = "A3J";
    r.CODE = "1001";
    return r;
}

// Every cell of a row, joined with "|".
QString RowText(CQsoListModel& model, int row) {
    QStringList cells;
    for (int c = 0; c < model.columnCount(); ++c)
        cells << model.data(model.index(row, c)).toString();
    return cells.join('|');
}

QStringList Column(CQsoListModel& model, int column) {
    QStringList cells;
    for (int r = 0; r < model.rowCount(); ++r)
        cells << model.data(model.index(r, column)).toString();
    return cells;
}

void ClickHeader(QTableView& view, int column) {
    QHeaderView* header = view.horizontalHeader();
    // The middle of the section: near its edges a press starts resizing instead.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace

class QsoListViewTest : public QObject {
    Q_OBJECT

private slots:
    void columnsHaveTheirTitlesAndWidths();
    void cellsAreFormatted_data();
    void cellsAreFormatted();
    void withoutARecordsetTheListIsEmpty();
    void sixteenCellsOfARowCostOneRead();
    void paintingReadsOnlyTheRowsShown();
    void everyHintEmptiesTheRowCache();
    void headerClicksSortAscendingThenDescending();
    void aClickOnAnotherColumnSortsItAscending();
    void sortingDropsTheStatementsOwnOrder();
    void selectRowSelectsOnlyTheTarget();
    void selectRowOnTheSelectedRowDoesNotScroll();
    void fontChangeKeepsSixteenColumns();
};

void QsoListViewTest::columnsHaveTheirTitlesAndWidths() {
    CQsoListViewBase view;
    view.SetListFont(nullptr, 0);
    view.InsertColumns();

    const QStringList titles = {"No.",  "Call", "Name", "Code", "QTH", "Date", "His",  "My",
                                "Freq", "Mode", "Q",    "S",    "R",   "Rem1", "Rem2", "G.L."};
    const QList<int> characters = {6, 8, 12, 6, 28, 14, 3, 3, 8, 4, 1, 1, 1, 54, 54, 6};
    const int w = QFontMetrics(view.font()).horizontalAdvance(QStringLiteral("W"));
    QVERIFY(w > 0);

    QStringList shownTitles;
    QList<int> widths;
    QList<int> expectedWidths;
    for (int c = 0; c < view.model()->columnCount(); ++c) {
        shownTitles << view.model()->headerData(c, Qt::Horizontal).toString();
        widths << view.columnWidth(c);
        expectedWidths << (characters[c] + 2) * w;
    }
    QCOMPARE(shownTitles, titles);
    QCOMPARE(widths, expectedWidths);
    QCOMPARE(view.horizontalHeader()->count(), 16);
}

void QsoListViewTest::cellsAreFormatted_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("row");
    QTest::newRow("full row, call with a portable suffix, two-digit year")
        << 0
        << "7|JA1ABC/3|太郎|100110|東京都千代田区|01-03-04 "
           "05:06|599|59|7.025|A3J|J|*||移動|rem2|PM95";
    QTest::newRow("call without a suffix has no slash")
        << 1 << "8|JR1XYZ||1001||24-12-31 23:59|59|57|144.1|F3||||||";
    QTest::newRow("a NULL date shows empty") << 2 << "9|JH1AAA||||||||||||||";
}

void QsoListViewTest::cellsAreFormatted() {
    QFETCH(int, which);
    QFETCH(QString, row);

    CTestLog log;
    QVERIFY(log.opened);
    CQsoRecord r;
    switch (which) {
        case 0:
            r.CALL = "JA1ABC";
            r.PTBL = "3";
            r.NAME = "太郎";
            r.CODE = "100110";
            r.QTH = "東京都千代田区";
            r.DATE = COrvDateTime(2001, 3, 4, 5, 6, 0);
            r.HIS = "599";
            r.MY = "59";
            r.FREQ = "7.025";
            r.MODE = "A3J";
            r.QSL = "J";
            r.SEND = "*";
            r.REM1 = "移動";
            r.REM2 = "rem2";
            r.GL = "PM95";
            break;
        case 1:
            r.CALL = "JR1XYZ";
            r.CODE = "1001";
            r.DATE = COrvDateTime(2024, 12, 31, 23, 59, 0);
            r.HIS = "59";
            r.MY = "57";
            r.FREQ = "144.1";
            r.MODE = "F3";
            break;
        default:
            r.CALL = "JH1AAA";
            r.DATE = COrvDateTime::Null();
            break;
    }
    // Numbers 1 to 6 taken first, so the row's own number is not the row index.
    for (int i = 0; i < 6 + which; ++i) QVERIFY(log.Add(Qso("JA9ZZZ", 1)));
    QVERIFY(log.Add(r));
    log.doc.GetLogSet()->m_strSort = "[NO] DESC";
    log.doc.GetLogSet()->Requery();

    CQsoListViewBase view;
    view.Model().Bind(log.doc.GetLogSet());
    view.SetListFont(nullptr, 0);
    view.OnInitialUpdate();
    QCOMPARE(RowText(view.Model(), 0), row);
}

void QsoListViewTest::withoutARecordsetTheListIsEmpty() {
    CQsoListViewBase view;
    view.OnInitialUpdate();
    QCOMPARE(view.model()->rowCount(), 0);
    QCOMPARE(view.Model().CellText(0, 0), QStringLiteral("???"));
    view.SortByColumn(1);  // nothing to sort: no crash, no change
    QCOMPARE(view.LastSortColumn(), -1);
}

void QsoListViewTest::sixteenCellsOfARowCostOneRead() {
    CTestLog log;
    QVERIFY(log.opened);
    for (int i = 1; i <= 5; ++i) QVERIFY(log.Add(Qso("JA1AAA", i)));
    CQsoListViewBase view;
    view.Model().Bind(log.doc.GetLogSet());
    view.OnInitialUpdate();
    CQsoListModel& model = view.Model();

    const long before = model.RowReads();
    RowText(model, 3);
    QCOMPARE(model.RowReads() - before, 1L);
    RowText(model, 3);
    QCOMPARE(model.RowReads() - before, 1L);
    RowText(model, 1);
    QCOMPARE(model.RowReads() - before, 2L);
    QCOMPARE(model.CachedRow().position, 2);
    // Beyond the recordset's last row: empty, and nothing read.
    QCOMPARE(model.CellText(5, 1), QString());
    QCOMPARE(model.RowReads() - before, 2L);
}

void QsoListViewTest::paintingReadsOnlyTheRowsShown() {
    CTestLog log;
    QVERIFY(log.opened);
    {
        CDbTransaction transaction(*log.doc.GetDatabase());
        for (int i = 1; i <= 3000; ++i)
            log.doc.GetLogSet()->AddRecord(Qso("JA1AAA", 1 + i % 28), i);
        transaction.Commit();
    }
    log.doc.GetLogSet()->Requery();
    CQsoListViewBase view;
    view.Model().Bind(log.doc.GetLogSet());
    view.OnInitialUpdate();
    view.resize(800, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.model()->rowCount(), 3000);

    const long before = view.Model().RowReads();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    view.grab();
    const int shown = view.viewport()->height() / view.rowHeight(0) + 2;
    const long reads = view.Model().RowReads() - before;
    QVERIFY2(reads > 0 && reads <= 2 * shown,
             qPrintable(QStringLiteral("%1 rows read for %2 shown").arg(reads).arg(shown)));
}

void QsoListViewTest::everyHintEmptiesTheRowCache() {
    CTestLog log;
    QVERIFY(log.opened);
    QVERIFY(log.Add(Qso("JA1AAA", 1)));
    CQsoListViewBase view;
    view.Model().Bind(log.doc.GetLogSet());
    view.OnInitialUpdate();
    for (int hint : {HintCurrentRecord, HintLeaveRecord, HintRecordCount, HintSearchResults,
                     HintShowSearch, HintStoreForm, HintRepaint}) {
        view.Model().CellText(0, 0);
        QCOMPARE(view.Model().CachedRow().position, 1);
        view.OnUpdate(nullptr, hint, 0);
        QCOMPARE(view.Model().CachedRow().position, -1);
    }
}

void QsoListViewTest::headerClicksSortAscendingThenDescending() {
    CTestLog log;
    QVERIFY(log.opened);
    QVERIFY(log.Add(Qso("JA1BBB", 2)));
    QVERIFY(log.Add(Qso("JA1CCC", 3)));
    QVERIFY(log.Add(Qso("JA1AAA", 1)));
    CQsoListViewBase view;
    view.Model().Bind(log.doc.GetLogSet());
    view.OnInitialUpdate();
    view.resize(1600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(Column(view.Model(), 1), QStringList({"JA1BBB", "JA1CCC", "JA1AAA"}));

    const QStringList ascending = {"JA1AAA", "JA1BBB", "JA1CCC"};
    const QStringList descending = {"JA1CCC", "JA1BBB", "JA1AAA"};
    struct Click {
        const char* sort;
        QStringList calls;
    };
    const Click clicks[] = {
        {"[DATE]", ascending}, {"[DATE] DESC", descending}, {"[DATE]", ascending}};
    for (const Click& click : clicks) {
        ClickHeader(view, 5);
        QCOMPARE(QString::fromStdString(log.doc.GetLogSet()->m_strSort), QString(click.sort));
        QCOMPARE(Column(view.Model(), 1), click.calls);
        QCOMPARE(view.model()->rowCount(), 3);
    }
}

void QsoListViewTest::aClickOnAnotherColumnSortsItAscending() {
    CTestLog log;
    QVERIFY(log.opened);
    QVERIFY(log.Add(Qso("JA1BBB", 1)));
    QVERIFY(log.Add(Qso("JA1AAA", 2)));
    CQsoListViewBase view;
    view.Model().Bind(log.doc.GetLogSet());
    view.OnInitialUpdate();
    view.SortByColumn(5);
    QCOMPARE(QString::fromStdString(log.doc.GetLogSet()->m_strSort), QStringLiteral("[DATE]"));
    view.SortByColumn(1);
    QCOMPARE(QString::fromStdString(log.doc.GetLogSet()->m_strSort), QStringLiteral("[CALL]"));
    QCOMPARE(Column(view.Model(), 1), QStringList({"JA1AAA", "JA1BBB"}));
    view.SortDescending(1);
    QCOMPARE(QString::fromStdString(log.doc.GetLogSet()->m_strSort), QStringLiteral("[CALL] DESC"));
    QCOMPARE(view.LastSortColumn(), -1);
    view.SortByColumn(16);  // no such column
    QCOMPARE(QString::fromStdString(log.doc.GetLogSet()->m_strSort), QStringLiteral("[CALL] DESC"));
}

void QsoListViewTest::sortingDropsTheStatementsOwnOrder() {
    CTestLog log;
    QVERIFY(log.opened);
    QVERIFY(log.Add(Qso("JA1BBB", 1)));
    QVERIFY(log.Add(Qso("JA1AAA", 2)));
    CKorvaneSet results(log.doc.GetDatabase());
    results.Open(CRecordset::dynaset, "SELECT * FROM [JA1ABC] ORDER BY [DATE] DESC");
    CQsoListViewBase view;
    view.Model().Bind(&results);
    view.OnInitialUpdate();
    QCOMPARE(Column(view.Model(), 1), QStringList({"JA1AAA", "JA1BBB"}));
    view.SortByColumn(1);
    QCOMPARE(QString::fromStdString(results.GetSQL()),
             QStringLiteral("SELECT * FROM [JA1ABC]  ORDER BY [CALL]"));
    QCOMPARE(Column(view.Model(), 1), QStringList({"JA1AAA", "JA1BBB"}));
    view.SortByColumn(1);
    QCOMPARE(Column(view.Model(), 1), QStringList({"JA1BBB", "JA1AAA"}));
}

void QsoListViewTest::selectRowSelectsOnlyTheTarget() {
    CTestLog log;
    QVERIFY(log.opened);
    for (int i = 1; i <= 6; ++i) QVERIFY(log.Add(Qso("JA1AAA", i)));
    CQsoListViewBase view;
    view.Model().Bind(log.doc.GetLogSet());
    view.OnInitialUpdate();
    auto selected = [&view] {
        QList<int> rows;
        for (const QModelIndex& index : view.selectionModel()->selectedRows()) rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    };

    view.selectionModel()->select(view.model()->index(1, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.selectionModel()->select(view.model()->index(4, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.SelectRow(3);
    QCOMPARE(selected(), QList<int>({3}));
    QCOMPARE(view.currentIndex().row(), 3);
    view.SelectRow(3);
    QCOMPARE(selected(), QList<int>({3}));
    view.SelectRow(6);  // beyond the last row
    QCOMPARE(selected(), QList<int>());
    view.SelectRow(0);
    view.SelectRow(-1);
    QCOMPARE(selected(), QList<int>());
}

void QsoListViewTest::selectRowOnTheSelectedRowDoesNotScroll() {
    CTestLog log;
    QVERIFY(log.opened);
    {
        CDbTransaction transaction(*log.doc.GetDatabase());
        for (int i = 1; i <= 300; ++i) log.doc.GetLogSet()->AddRecord(Qso("JA1AAA", 1), i);
        transaction.Commit();
    }
    log.doc.GetLogSet()->Requery();
    CQsoListViewBase view;
    view.Model().Bind(log.doc.GetLogSet());
    view.OnInitialUpdate();
    view.resize(600, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    view.SelectRow(250);
    QVERIFY(view.verticalScrollBar()->value() > 0);
    const int scrolled = view.verticalScrollBar()->value();
    view.verticalScrollBar()->setValue(0);
    view.SelectRow(250);
    QCOMPARE(view.verticalScrollBar()->value(), 0);
    view.SelectRow(200);
    QVERIFY(view.verticalScrollBar()->value() > 0);
    QVERIFY(view.verticalScrollBar()->value() < scrolled);
}

void QsoListViewTest::fontChangeKeepsSixteenColumns() {
    CTestLog log;
    QVERIFY(log.opened);
    for (int i = 1; i <= 4; ++i) QVERIFY(log.Add(Qso("JA1AAA", i)));
    CQsoListViewBase view;
    view.Model().Bind(log.doc.GetLogSet());
    view.SetListFont(nullptr, 0);
    view.OnInitialUpdate();
    const int smallW = QFontMetrics(view.font()).horizontalAdvance(QStringLiteral("W"));

    view.ChangeListFont("IPAGothic", 240);
    QCOMPARE(view.model()->columnCount(), 16);
    QCOMPARE(view.horizontalHeader()->count(), 16);
    QCOMPARE(view.model()->rowCount(), 4);
    const int bigW = QFontMetrics(view.font()).horizontalAdvance(QStringLiteral("W"));
    QVERIFY(bigW > smallW);
    QCOMPARE(view.columnWidth(4), 30 * bigW);
    QCOMPARE(view.columnWidth(10), 3 * bigW);
    // Without the rebuild flag cleared, laying out again changes nothing.
    view.InsertColumns();
    QCOMPARE(view.model()->columnCount(), 16);
    QCOMPARE(view.model()->rowCount(), 4);
}

QTEST_MAIN(QsoListViewTest)
#include "QsoListViewTest.moc"
