// The award tables in the running program: 賞(&W) reached by its keys, the tables of a small log
// and code table with their known answers, the charts, the year page, and a double-click on a
// cell listing its QSOs in the result pane.

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "codes/CodeSet.h"
#include "support/LogWindow.h"
#include "support/ProgramOnLog.h"
#include "support/QtTestSupport.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/awards/AwardTablesWnd.h"
#include "ui/common/JapaneseDesktop.h"
#include "ui/views/QsoListView.h"

namespace {

CQsoRecord Qso(const std::string& call, int day, const std::string& mode, const std::string& freq,
               const std::string& code, const std::string& send, const std::string& rcv) {
    CQsoRecord qso = MakeTestQso(call, day, mode);
    qso.FREQ = freq;
    qso.CODE = code;
    qso.QSL = "J";
    qso.SEND = send;
    qso.RCV = rcv;
    return qso;
}

// Hachioji confirmed on 7 MHz CW and worked on 14 MHz SSB without a card sent; a town of the
// county Nishitama with a card sent and none back.
std::vector<CQsoRecord> Qsos() {
    return {Qso("JA1AAA", 1, "CW", "7.050", "1001", "*", "*"),
            Qso("JA2BBB", 2, "SSB", "14.020", "1001", "", ""),
            Qso("JA1CCC", 3, "CW", "7.010", "10001A", "*", "")};
}

QStringList Row(QTableWidget* table, int row) {
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c)
        cells << (table->item(row, c) ? table->item(row, c)->text() : QString());
    return cells;
}

QStringList Header(QTableWidget* table) {
    QStringList titles;
    for (int c = 0; c < table->columnCount(); ++c) titles << table->horizontalHeaderItem(c)->text();
    return titles;
}

QStringList Items(QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

QList<qreal> Values(QBarSet* set) {
    QList<qreal> values;
    for (int i = 0; i < set->count(); ++i) values << set->at(i);
    return values;
}

CAwardTablesWnd* ShownWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<CAwardTablesWnd*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

}  // namespace

class AwardTablesWndTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CProgramOnLog> m_program;

    CProgramOnLog& Program() { return *m_program; }

    void MakeCodeTable() {
        CDatabase& db = *Program().Doc().GetDatabase();
        CCodeSet codes(&db);
        codes.CreateTable("CODE");
        const struct {
            const char* code;
            int area;
            const char* type;
            const char* ken;
            const char* si;
        } rows[] = {{"1001", 1, "市", "東京都", "八王子市"},
                    {"1002", 1, "市", "東京都", "立川市"},
                    {"10001", 1, "郡", "東京都", "西多摩郡"},
                    {"0101", 8, "市", "北海道", "札幌市"}};
        for (const auto& r : rows)
            db.ExecuteSQL(
                "INSERT INTO [CODE] ([CODE],[AREA],[TYPE],[KEN],[SI],[TYOU],[DEL]) "
                "VALUES (" +
                SqlQuoteText(r.code) + "," + std::to_string(r.area) + "," + SqlQuoteText(r.type) +
                "," + SqlQuoteText(r.ken) + "," + SqlQuoteText(r.si) + ",'','')");
    }

    // 賞(&W), then ｱﾜｰﾄﾞ集計表(&T), by their keys.
    CAwardTablesWnd* OpenByKeys() {
        CMainFrame* frame = Program().Frame();
        QTest::keyClick(frame, Qt::Key_W, Qt::AltModifier);
        QMenu* menu = nullptr;
        for (int i = 0; i < 500 && menu == nullptr; ++i) {
            QTest::qWait(10);
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        }
        if (menu == nullptr) {
            qWarning("Alt+W opened no menu");
            return nullptr;
        }
        QTest::keyClick(menu, Qt::Key_T);
        CAwardTablesWnd* window = nullptr;
        for (int i = 0; i < 500 && window == nullptr; ++i) {
            QTest::qWait(10);
            window = ShownWindow();
        }
        return window;
    }

    CQsoListView* Results() {
        return static_cast<CQsoListView*>(Program().Frame()->Panes().results);
    }

    void DoubleClick(QTableWidget* table, int row, int column) {
        QVERIFY(QTest::qWaitForWindowExposed(table->window()));
        const QRect cell = table->visualItemRect(table->item(row, column));
        QVERIFY(table->viewport()->rect().contains(cell.center()));
        // A double-click follows the press of its first click, as the mouse sends it.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

private slots:
    void init() {
        UseJapaneseDesktop();
        m_program = std::make_unique<CProgramOnLog>(Qsos());
        QVERIFY(m_program->Started());
        MakeCodeTable();
    }
    void cleanup() { m_program.reset(); }

    void theMenuIsReachedByItsKeysAndShowsEveryPage() {
        CAwardTablesWnd* window = OpenByKeys();
        QVERIFY2(window != nullptr, "the award tables did not open");
        QCOMPARE(window->windowTitle(), QStringLiteral("ｱﾜｰﾄﾞ集計表 - JA1ABC"));
        QStringList pages;
        for (int i = 0; i < window->Tabs()->count(); ++i) pages << window->Tabs()->tabText(i);
        QCOMPARE(pages, (QStringList{"JCC", "JCG", "WAJA", "ｴﾘｱ", "年別"}));
        // The main window's menus keep their places and keys before it.
        QAction* award = Program().Frame()->Action(ID_AWARD_TABLES);
        QVERIFY(award != nullptr);
        QCOMPARE(award->text(), QStringLiteral("ｱﾜｰﾄﾞ集計表(&T)..."));
        window->close();
    }

    void theTablesCountWorkedAndConfirmedPerBandAndMode() {
        CAwardTablesWnd* window = OpenByKeys();
        QVERIFY(window != nullptr);
        QTableWidget* jcc = window->Table(AwardKind::jcc);
        QCOMPARE(Header(jcc), (QStringList{"ｺｰﾄﾞ", "名称", "7", "14", "CW", "SSB", "計"}));
        QCOMPARE(jcc->rowCount(), 4);
        QCOMPARE(Row(jcc, 0), (QStringList{"0101", "北海道札幌市", "", "", "", "", ""}));
        QCOMPARE(Row(jcc, 1),
                 (QStringList{"1001", "東京都八王子市", "Cfm", "QSO", "Cfm", "QSO", "Cfm"}));
        QCOMPARE(Row(jcc, 2), (QStringList{"1002", "東京都立川市", "", "", "", "", ""}));
        QCOMPARE(Row(jcc, 3), (QStringList{"計", "交信/確認", "1/1", "1/0", "1/1", "1/0", "1/1"}));
        QCOMPARE(Items(window->Missing(AwardKind::jcc)),
                 (QStringList{"0101 北海道札幌市", "1002 東京都立川市"}));

        QTableWidget* jcg = window->Table(AwardKind::jcg);
        QCOMPARE(Row(jcg, 0),
                 (QStringList{"10001", "東京都西多摩郡", "Wkd", "", "Wkd", "", "Wkd"}));
        QVERIFY(Items(window->Missing(AwardKind::jcg)).isEmpty());

        QTableWidget* waja = window->Table(AwardKind::waja);
        QCOMPARE(waja->rowCount(), 48);
        QCOMPARE(Row(waja, 9), (QStringList{"10", "東京都", "Cfm", "QSO", "Cfm", "QSO", "Cfm"}));
        QCOMPARE(window->Missing(AwardKind::waja)->count(), 46);

        QTableWidget* areas = window->Table(AwardKind::callArea);
        QCOMPARE(Row(areas, 0), (QStringList{"1", "1ｴﾘｱ", "Cfm", "QSO", "Cfm", "QSO", "Cfm"}));

        // The chart beside JCC: the cities worked and confirmed on 7 and 14 MHz.
        const QList<QAbstractSeries*> series = window->Chart(AwardKind::jcc)->chart()->series();
        QCOMPARE(series.size(), 1);
        auto* bars = qobject_cast<QAbstractBarSeries*>(series.first());
        QVERIFY(bars != nullptr);
        QCOMPARE(bars->barSets().size(), 2);
        QCOMPARE(bars->barSets()[0]->label(), QStringLiteral("交信"));
        QCOMPARE(Values(bars->barSets()[0]), (QList<qreal>{1, 1}));
        QCOMPARE(bars->barSets()[1]->label(), QStringLiteral("確認"));
        QCOMPARE(Values(bars->barSets()[1]), (QList<qreal>{1, 0}));

        // The log's QSOs per year and band.
        QTableWidget* years = window->YearTable();
        QCOMPARE(Header(years), (QStringList{"年", "7", "14", "計"}));
        QCOMPARE(Row(years, 0), (QStringList{"2024", "2", "1", "3"}));
        auto* stacked =
            qobject_cast<QStackedBarSeries*>(window->YearChart()->chart()->series().first());
        QVERIFY(stacked != nullptr);
        QCOMPARE(stacked->barSets().size(), 2);
        QCOMPARE(Values(stacked->barSets()[0]), (QList<qreal>{2}));

        // Pictures of the JCC and year pages for a look, when asked for.
        const QString shots = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QVERIFY(window->grab().save(shots + QStringLiteral("/award-tables.png")));
            window->Tabs()->setCurrentIndex(CAwardTablesWnd::kYearsPage);
            QVERIFY(window->grab().save(shots + QStringLiteral("/award-years.png")));
        }
        window->close();
    }

    void doubleClickingACellListsItsQsosInTheResultPane() {
        CAwardTablesWnd* window = OpenByKeys();
        QVERIFY(window != nullptr);
        QTableWidget* jcc = window->Table(AwardKind::jcc);
        DoubleClick(jcc, 1, CAwardTablesWnd::kFirstBandColumn);  // 1001 on 7 MHz
        QTRY_COMPARE(Program().ResultCalls(), QStringList{"JA1AAA"});
        QCOMPARE(Results()->ShownSlot(), CQsoListView::kListedSlot);
        DoubleClick(jcc, 1, jcc->columnCount() - 1);  // every QSO of 1001, by date
        QTRY_COMPARE(Program().ResultCalls(), (QStringList{"JA1AAA", "JA2BBB"}));
        DoubleClick(jcc, 1, CAwardTablesWnd::kFirstBandColumn + 3);  // SSB
        QTRY_COMPARE(Program().ResultCalls(), QStringList{"JA2BBB"});
        // The county takes its town's QSO; the prefecture all three.
        window->Tabs()->setCurrentIndex(static_cast<int>(AwardKind::jcg));
        DoubleClick(window->Table(AwardKind::jcg), 0, 0);
        QTRY_COMPARE(Program().ResultCalls(), QStringList{"JA1CCC"});
        window->Tabs()->setCurrentIndex(static_cast<int>(AwardKind::waja));
        QTableWidget* waja = window->Table(AwardKind::waja);
        waja->scrollToItem(waja->item(9, 0));
        DoubleClick(waja, 9, 1);
        QTRY_COMPARE(Program().ResultCalls(), (QStringList{"JA1AAA", "JA2BBB", "JA1CCC"}));
        // A search chosen on the form shows its own rows again.
        Program().SearchBox(1)->click();
        QCOMPARE(Results()->ShownSlot(), 0);
        window->close();
    }

    // Another log (here the same one, opened again from the recent logs) closes the tables of
    // the log they counted.
    void openingALogClosesTheTablesOfTheLogBefore() {
        QPointer<CAwardTablesWnd> window = OpenByKeys();
        QVERIFY(window != nullptr);
        QVERIFY(CLogWindow::ChooseMenuCommand(Program().Frame(), ID_FILE_MRU_FIRST));
        QTRY_VERIFY(window.isNull() || !window->isVisible());
        QCOMPARE(Program().Doc().RowCount(), 3L);
    }

    // What the operator is typing keeps its text while the window opens and lists QSOs.
    void theFormKeepsWhatIsTyped() {
        QLineEdit* call = Program().Field("Call");
        call->setFocus();
        QTest::keyClicks(call, "JA9ZZZ");
        CAwardTablesWnd* window = OpenByKeys();
        QVERIFY(window != nullptr);
        DoubleClick(window->Table(AwardKind::jcc), 1, CAwardTablesWnd::kFirstBandColumn);
        QTRY_COMPARE(Program().ResultCalls(), QStringList{"JA1AAA"});
        QCOMPARE(call->text(), QStringLiteral("JA9ZZZ"));
        window->close();
    }
};

QTEST_MAIN(AwardTablesWndTest)
#include "AwardTablesWndTest.moc"
