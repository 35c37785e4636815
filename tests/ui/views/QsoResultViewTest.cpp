#include <QtTest>
#include <string>

#include "document/KorvaneDoc.h"
#include "support/NewLog.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "ui/views/QsoListView.h"

namespace {

// A log whose station JA1XYZ was worked three times, and the result pane after the form.
class CSearchedLog {
public:
    CSearchedLog() : pane(doc) {
        if (!m_cwd.Entered()) return;
        doc.AddView(&pane);
        if (!MakeNewLog(doc, ui, m_dir.Path())) return;
        for (int k = 1; k <= 4; ++k) {
            CQsoRecord r;
            r.CALL = k == 2 ? "JA2OTHER" : "JA1XYZ";
            r.DATE = COrvDateTime(2024, 5, k, 12, 0, 0);
            r.MODE = "A3J";
            if (doc.StoreQso(r) != 0) return;
        }
        pane.OnInitialUpdate();
        pane.resize(900, 300);
        pane.show();
        ready = QTest::qWaitForWindowExposed(&pane);
        ui.asked.clear();
    }
    ~CSearchedLog() {
        doc.DeleteContents();
        m_cwd.Restore();
    }

    // Runs the conditions as Enter in Call does for JA1XYZ.
    void Search() {
        CQsoRecord typed;
        typed.CALL = "JA1XYZ";
        doc.RunSearches(typed);
    }

    // The numbers the pane shows, top to bottom.
    QStringList Numbers() {
        QStringList numbers;
        for (int row = 0; row < pane.Model().rowCount(); ++row)
            numbers << pane.Model().CellText(row, 0);
        return numbers;
    }

    CTempDir m_dir;
    CWorkingDir m_cwd{m_dir.Path()};
    CScriptedUi ui;
    CKorvaneDoc doc;
    CQsoListView pane;
    bool ready = false;
};

}  // namespace

class QsoResultViewTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheRowsOfTheShownCondition();
    void aClosedOrEmptyConditionShowsNoRows();
    void aHeaderSortReplacesTheTemplatesOrder();
};

void QsoResultViewTest::showsTheRowsOfTheShownCondition() {
    CSearchedLog log;
    QVERIFY(log.ready);
    QCOMPARE(log.pane.Model().rowCount(), 0);
    log.Search();
    // Condition 0 of a new log: that station, newest first.
    QCOMPARE(log.Numbers(),
             QStringList({QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("1")}));
    QCOMPARE(log.pane.currentIndex().row(), 0);
}

void QsoResultViewTest::aClosedOrEmptyConditionShowsNoRows() {
    CSearchedLog log;
    QVERIFY(log.ready);
    log.Search();
    // Condition 2 has no SQL text: no recordset, no rows.
    log.doc.UpdateAllViews(nullptr, HintShowSearch, 2);
    QCOMPARE(log.pane.ShownSlot(), 2);
    QCOMPARE(log.pane.Model().rowCount(), 0);
    // Back to condition 0, then the document closes every result set.
    log.doc.UpdateAllViews(nullptr, HintShowSearch, 0);
    QCOMPARE(log.pane.Model().rowCount(), 3);
    log.doc.CloseSearches();
    QCOMPARE(log.pane.Model().rowCount(), 0);
    // Condition 4 is not automatic: it never runs, its pane stays empty.
    log.Search();
    log.doc.UpdateAllViews(nullptr, HintShowSearch, 4);
    QCOMPARE(log.pane.Model().rowCount(), 0);
}

void QsoResultViewTest::aHeaderSortReplacesTheTemplatesOrder() {
    CSearchedLog log;
    QVERIFY(log.ready);
    log.Search();
    log.pane.SortByColumn(0);  // No., ascending, in place of the template's [DATE] DESC
    QCOMPARE(log.Numbers(),
             QStringList({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}));
    QVERIFY(log.ui.asked.empty());  // no statement with two ORDER BY clauses was refused
    const std::string sql = log.doc.Search(0).results->GetSQL();
    QCOMPARE(sql.find("ORDER BY"), sql.rfind("ORDER BY"));
}

QTEST_MAIN(QsoResultViewTest)
#include "QsoResultViewTest.moc"
