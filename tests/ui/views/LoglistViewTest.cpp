#include <QHeaderView>
#include <QtTest>
#include <string>
#include <vector>

#include "document/KorvaneDoc.h"
#include "support/NewLog.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/views/LoglistView.h"

namespace {

// Records every hint it gets, as "hint:value".
class CRecordingView final : public IView {
public:
    void OnUpdate(IView*, int hint, long value) override {
        hints << QStringLiteral("%1:%2").arg(hint).arg(value);
    }
    QStringList hints;
};

// A log of ten QSOs (or as many as asked) made through the document in a fresh folder, the log
// list registered after a recording view that stands for the form. Number k was worked k - 1
// days after May 1, so "newest first" lists the numbers 10 down to 1; the calls are in neither
// order (JA1EAA, JA1HAA, JA1AAA, ...).
class CListedLog {
public:
    static constexpr int kRows = 10;

    explicit CListedLog(int rows = kRows) : view(doc) {
        if (!m_cwd.Entered()) return;
        doc.AddView(&form);
        doc.AddView(&view);
        if (!MakeNewLog(doc, ui, m_dir.Path())) return;
        const double firstDay = COrvDateTime(2024, 5, 1, 12, 0, 0).GetDays();
        for (int k = 1; k <= rows; ++k) {
            CQsoRecord r;
            r.CALL = "JA1" + std::string(1, static_cast<char>('A' + (k * 3 + 1) % 10)) + "AA";
            r.DATE = COrvDateTime(firstDay + (k - 1));
            r.MODE = "A3J";
            if (doc.StoreQso(r) != 0) return;
        }
        view.OnInitialUpdate();
        view.resize(1200, 400);
        view.show();
        opened = QTest::qWaitForWindowExposed(&view);
        ui.asked.clear();
        ui.statusTexts.clear();
        form.hints.clear();
    }
    ~CListedLog() {
        doc.DeleteContents();
        doc.RemoveView(&view);
        doc.RemoveView(&form);
        m_cwd.Restore();
    }

    // The [NO] of each row, top to bottom.
    QList<int> Numbers() {
        QList<int> numbers;
        for (int r = 0; r < view.model()->rowCount(); ++r)
            numbers << view.model()->data(view.model()->index(r, 0)).toInt();
        return numbers;
    }
    QList<long> Selected() const {
        const std::vector<long> positions = view.SelectedPositions();
        return QList<long>(positions.begin(), positions.end());
    }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QRect rect = view.visualRect(view.model()->index(row, 1));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&view, key, modifiers);
        QCoreApplication::processEvents();  // the posted command
    }

    CScriptedUi ui;
    CKorvaneDoc doc;
    CRecordingView form;
    CLoglistView view;
    bool opened = false;

private:
    CTempDir m_dir;
    CWorkingDir m_cwd{m_dir.Path()};
};

}  // namespace

class LoglistViewTest : public QObject {
    Q_OBJECT

private slots:
    void openingListsTheNewestFirst();
    void aLogOpensInTheListsOrder();
    void selectionFollowsTheCurrentRecord();
    void rowsAddedBeforeTheCurrentRowKeepItCurrentAndSelected();
    void aClickMakesTheRowCurrentAndKeepsTheSelection();
    void aClickBelowTheLastRowDoesNothing();
    void cursorKeysMoveTheDocument_data();
    void cursorKeysMoveTheDocument();
    void shiftDownDoesNotExtendTheSelection();
    void deleteAfterOkDeletesTheSelectedRows();
    void deleteOfManyScatteredRowsKeepsTheRestInOrder();
    void deleteCancelledDeletesNothing();
    void deleteNeedsASelectedRow();
    void sortingByCallReordersTheRecordNumbers();
};

void LoglistViewTest::openingListsTheNewestFirst() {
    CListedLog log;
    QVERIFY(log.opened);
    QCOMPARE(QString::fromStdString(log.doc.GetLogSet()->m_strSort), QStringLiteral("[DATE] DESC"));
    QCOMPARE(log.Numbers(), QList<int>({10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    QCOMPARE(log.view.model()->data(log.view.model()->index(0, 5)).toString(),
             QStringLiteral("24-05-10 12:00"));
    QCOMPARE(log.view.LastSortColumn(), -1);
    // The new log stood on work slot 1 when it was empty, and stays there as the rows are
    // saved: no row is selected. Position 1 is the newest row.
    QCOMPARE(log.doc.CurrentSlot(), 1);
    QCOMPARE(log.Selected(), QList<long>());
    log.doc.MoveTo(1);
    QCOMPARE(log.Selected(), QList<long>({1}));
    QCOMPARE(log.doc.Slot(0).NO, 10);
}

void LoglistViewTest::aLogOpensInTheListsOrder() {
    CListedLog log;
    QVERIFY(log.opened);
    QVERIFY(log.doc.OnOpenDocument(log.doc.GetPathName()));
    // Before the list has seen it, the log already stands newest first.
    CKorvaneSet* set = log.doc.GetLogSet();
    QCOMPARE(QString::fromStdString(set->m_strSort), QStringLiteral("[DATE] DESC"));
    set->SetAbsolutePosition(1);
    CQsoRecord first;
    set->GetCurrentRecord(first);
    QCOMPARE(first.NO, 10);
    log.view.OnInitialUpdate();
    QCOMPARE(log.Numbers(), QList<int>({10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    QCOMPARE(log.view.LastSortColumn(), -1);
    // The Date header then sorts ascending, as after any descending sort.
    log.view.SortByColumn(CQsoListModel::kDateColumn);
    QCOMPARE(log.Numbers(), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

void LoglistViewTest::selectionFollowsTheCurrentRecord() {
    CListedLog log;
    QVERIFY(log.opened);
    log.doc.MoveTo(3);
    QCOMPARE(log.Selected(), QList<long>({3}));
    QCOMPARE(log.view.currentIndex().row(), 2);
    log.doc.OnCommand(ID_RECORD_LAST);
    QCOMPARE(log.Selected(), QList<long>({10}));
    log.doc.GoToWorkSlot(2);
    QCOMPARE(log.Selected(), QList<long>());
}

// Two newer QSOs arrive by a statement: the row shown stays current, two rows further down,
// and the list selects it there; the form is told only the count.
void LoglistViewTest::rowsAddedBeforeTheCurrentRowKeepItCurrentAndSelected() {
    CListedLog log;
    QVERIFY(log.opened);
    log.doc.MoveTo(3);
    QCOMPARE(log.doc.Slot(0).NO, 8);
    log.form.hints.clear();
    QCOMPARE(log.doc.ExecuteDirectSql("INSERT INTO [JA1ABC] ([NO], [CALL], [DATE]) VALUES "
                                      "(11, 'JA1NEW', '2024-06-01 12:00:00'), "
                                      "(12, 'JA2NEW', '2024-06-02 12:00:00')"),
             0);
    QCOMPARE(log.doc.RowCount(), 12L);
    QCOMPARE(log.Numbers(), QList<int>({12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    QCOMPARE(log.doc.Position(), 5L);
    QCOMPARE(log.doc.Slot(0).NO, 8);
    QCOMPARE(log.Selected(), QList<long>({5}));
    QCOMPARE(log.view.currentIndex().row(), 4);
    QCOMPARE(log.form.hints, QStringList({"7:12"}));
}

void LoglistViewTest::aClickMakesTheRowCurrentAndKeepsTheSelection() {
    CListedLog log;
    QVERIFY(log.opened);
    log.ClickRow(1);
    QCOMPARE(log.doc.Position(), 2L);
    QCOMPARE(log.doc.Slot(0).NO, 9);
    QCOMPARE(log.form.hints, QStringList({"6:0", "8:0", "1:2"}));

    log.form.hints.clear();
    log.ClickRow(4, Qt::ControlModifier);
    QCOMPARE(log.doc.Position(), 5L);
    QCOMPARE(log.form.hints, QStringList({"6:0", "8:0", "1:5"}));
    // The list was not told, so the Ctrl+click selection stays.
    QCOMPARE(log.Selected(), QList<long>({2, 5}));
}

void LoglistViewTest::aClickBelowTheLastRowDoesNothing() {
    CListedLog log;
    QVERIFY(log.opened);
    const QRect last = log.view.visualRect(log.view.model()->index(CListedLog::kRows - 1, 1));
    QVERIFY(last.bottom() + 20 < log.view.viewport()->height());
    QTest::mouseClick(log.view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(last.center().x(), last.bottom() + 15));
    QCOMPARE(log.doc.CurrentSlot(), 1);
    QCOMPARE(log.form.hints, QStringList());
}

void LoglistViewTest::cursorKeysMoveTheDocument_data() {
    QTest::addColumn<long>("from");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<long>("to");
    QTest::addColumn<QStringList>("hints");
    QTest::newRow("Home goes to record 1")
        << 5L << Qt::Key_Home << 1L << QStringList({"6:0", "8:0", "1:1"});
    QTest::newRow("End goes to the last row")
        << 5L << Qt::Key_End << 10L << QStringList({"6:0", "8:0", "1:10"});
    QTest::newRow("Up goes to the previous record")
        << 5L << Qt::Key_Up << 4L << QStringList({"6:0", "8:0", "1:4"});
    QTest::newRow("Down goes to the next record")
        << 5L << Qt::Key_Down << 6L << QStringList({"6:0", "8:0", "1:6"});
    QTest::newRow("Page Up goes back ten, at least to 1")
        << 5L << Qt::Key_PageUp << 1L << QStringList({"6:0", "8:0", "1:1"});
    QTest::newRow("Page Down goes on ten")
        << 3L << Qt::Key_PageDown << 13L << QStringList({"6:0", "8:0", "1:13"});
    QTest::newRow("Home on record 1 is disabled") << 1L << Qt::Key_Home << 1L << QStringList();
    QTest::newRow("Up on record 1 is disabled") << 1L << Qt::Key_Up << 1L << QStringList();
    QTest::newRow("End on the last row is disabled") << 10L << Qt::Key_End << 10L << QStringList();
}

void LoglistViewTest::cursorKeysMoveTheDocument() {
    QFETCH(long, from);
    QFETCH(Qt::Key, key);
    QFETCH(long, to);
    QFETCH(QStringList, hints);

    CListedLog log;
    QVERIFY(log.opened);
    log.doc.MoveTo(from);
    log.form.hints.clear();
    log.Press(key);
    QCOMPARE(log.doc.Position(), to);
    QCOMPARE(log.form.hints, hints);
    const QList<long> selected = to <= CListedLog::kRows ? QList<long>({to}) : QList<long>();
    QCOMPARE(log.Selected(), selected);
}

void LoglistViewTest::shiftDownDoesNotExtendTheSelection() {
    CListedLog log;
    QVERIFY(log.opened);
    log.doc.MoveTo(4);
    log.Press(Qt::Key_Down, Qt::ShiftModifier);
    log.Press(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(log.doc.Position(), 6L);
    QCOMPARE(log.Selected(), QList<long>({6}));
}

void LoglistViewTest::deleteAfterOkDeletesTheSelectedRows() {
    CListedLog log;
    QVERIFY(log.opened);
    log.doc.MoveTo(9);
    // Rows 3, 5 and 8 (numbers 8, 6 and 3 in the newest-first order).
    log.ClickRow(2);
    log.ClickRow(4, Qt::ControlModifier);
    log.ClickRow(7, Qt::ControlModifier);
    QCOMPARE(log.Selected(), QList<long>({3, 5, 8}));
    QVERIFY(log.view.GetCommandState(ID_QSO_DELETE).enabled);

    log.ui.Answer(IDOK);
    QVERIFY(log.view.OnCommand(ID_QSO_DELETE));

    QCOMPARE(log.ui.asked.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(log.ui.asked[0].text),
             QStringLiteral("削除してもよろしいですか？"));
    QCOMPARE(log.ui.asked[0].type, mb::OKCANCEL | mb::ICONQUESTION | mb::DEFBUTTON2);
    QCOMPARE(log.ui.unexpected, 0);
    std::vector<std::string> status = {"削除ﾚｺｰﾄﾞの一覧を取得中", "残り 3", "残り 0"};
    QVERIFY(log.ui.statusTexts == status);
    QCOMPARE(log.doc.RowCount(), 7L);
    QCOMPARE(log.Numbers(), QList<int>({10, 9, 7, 5, 4, 2, 1}));
    // Position 8 (the last click) was current; with seven rows left it is the last one.
    QCOMPARE(log.doc.Position(), 7L);
    QCOMPARE(log.Selected(), QList<long>({7}));
}

void LoglistViewTest::deleteOfManyScatteredRowsKeepsTheRestInOrder() {
    // More rows than one step of the delete takes, selected in scattered runs.
    const int rows = 1700;
    CListedLog log(rows);
    QVERIFY(log.opened);
    log.doc.MoveTo(700);
    QItemSelection selection;
    QList<int> expected;
    QList<long> chosen;
    for (int row = 0; row < rows; ++row) {
        const int number = rows - row;  // newest first
        if (row % 3 == 0 || (row >= 400 && row < 460)) {
            selection.select(log.view.model()->index(row, 0), log.view.model()->index(row, 0));
            chosen << row + 1L;
        } else {
            expected << number;
        }
    }
    log.view.selectionModel()->select(selection,
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(log.Selected(), chosen);
    QCOMPARE(chosen.size(), 607);

    log.ui.Answer(IDOK);
    QVERIFY(log.view.OnCommand(ID_QSO_DELETE));

    QCOMPARE(log.ui.unexpected, 0);
    QVERIFY(log.ui.statusTexts == std::vector<std::string>({"削除ﾚｺｰﾄﾞの一覧を取得中", "残り 607",
                                                            "残り 107", "残り 0"}));
    QCOMPARE(log.doc.RowCount(), static_cast<long>(expected.size()));
    QCOMPARE(log.Numbers(), expected);
    // The position stays where it was, now on another row; the list follows it.
    QCOMPARE(log.doc.Position(), 700L);
    QCOMPARE(log.Selected(), QList<long>({700}));
    QCOMPARE(log.doc.Slot(0).NO, expected[699]);
}

void LoglistViewTest::deleteCancelledDeletesNothing() {
    CListedLog log;
    QVERIFY(log.opened);
    log.ClickRow(0);
    log.ClickRow(1, Qt::ControlModifier);
    log.form.hints.clear();
    log.ui.Answer(IDCANCEL);
    QVERIFY(log.view.OnCommand(ID_QSO_DELETE));
    QCOMPARE(log.ui.asked.size(), std::size_t{1});
    QVERIFY(log.ui.statusTexts.empty());
    QCOMPARE(log.doc.RowCount(), 10L);
    QCOMPARE(log.Numbers(), QList<int>({10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    QCOMPARE(log.Selected(), QList<long>({1, 2}));
    QCOMPARE(log.form.hints, QStringList());

    // Enter takes the default answer, which keeps the rows.
    log.ui.asked.clear();
    QVERIFY(log.view.OnCommand(ID_QSO_DELETE));
    QCOMPARE(log.ui.asked.size(), std::size_t{1});
    QCOMPARE(log.ui.unexpected, 1);
    QCOMPARE(log.doc.RowCount(), 10L);
}

void LoglistViewTest::deleteNeedsASelectedRow() {
    CListedLog log;
    QVERIFY(log.opened);
    log.doc.GoToWorkSlot(1);
    QCOMPARE(log.Selected(), QList<long>());
    QVERIFY(!log.view.GetCommandState(ID_QSO_DELETE).enabled);
    QVERIFY(log.view.OnCommand(ID_QSO_DELETE));
    QVERIFY(log.ui.asked.empty());
    QCOMPARE(log.doc.RowCount(), 10L);
    QVERIFY(!log.view.OnCommand(ID_RECORD_FIRST));
}

void LoglistViewTest::sortingByCallReordersTheRecordNumbers() {
    CListedLog log;
    QVERIFY(log.opened);
    QHeaderView* header = log.view.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2,
                             header->height() / 2));
    QCOMPARE(QString::fromStdString(log.doc.GetLogSet()->m_strSort), QStringLiteral("[CALL]"));
    QCOMPARE(log.Numbers(), QList<int>({3, 10, 7, 4, 1, 8, 5, 2, 9, 6}));
    log.doc.MoveTo(1);
    QCOMPARE(log.doc.Slot(0).CALL, std::string("JA1AAA"));
    log.Press(Qt::Key_Down);
    QCOMPARE(log.doc.Slot(0).CALL, std::string("JA1BAA"));
    QCOMPARE(log.doc.Slot(0).NO, 10);
    QCOMPARE(log.Selected(), QList<long>({2}));
}

QTEST_MAIN(LoglistViewTest)
#include "LoglistViewTest.moc"
