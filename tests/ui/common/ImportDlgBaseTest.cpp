#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <string>

#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/Recordset.h"
#include "ui/common/ImportDlgBase.h"
#include "ui/common/ReportList.h"

namespace {

// An import dialog of the least kind: a label, an edit and its own 取り込み beside the shared
// controls.
class CStandInImportDlg final : public CImportDlgBase {
public:
    explicit CStandInImportDlg(CDatabase* database) : CImportDlgBase(database) {
        auto* label = new QLabel(QStringLiteral("ﾌｧｲﾙ名"), this);
        label->setObjectName(QStringLiteral("label"));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edit"));
        auto* import = new QPushButton(QStringLiteral("取り込み"), this);
        import->setObjectName(QStringLiteral("import"));
    }
};

// A log database with a table of numbers, inside a transaction as the document's import frame
// leaves it.
class CNumbers {
public:
    CNumbers() {
        db.OpenEx("Driver=SQLite3;Database=" + dir.File("Korvane.db") + ";");
        db.ExecuteSQL("CREATE TABLE [N] ([V] int)");
        db.ExecuteSQL("INSERT INTO [N] VALUES (1)");
        db.BeginTrans();
    }
    int Count() {
        CRecordset set(&db);
        set.Open(CRecordset::forwardOnly, "SELECT * FROM [N]", CRecordset::readOnly);
        int n = 0;
        for (; !set.IsEOF(); set.MoveNext()) ++n;
        return n;
    }
    // Adds a row after each progress call, as an engine does, until told to stop; atRow runs
    // between the two, where an engine's write may fail.
    CImportDlgBase::ImportWork Adding(int rows, std::function<void(int)> atRow = {}) {
        return [this, rows, atRow](const CImportRun::ProgressFn& progress, const bool* abort) {
            CImportRun run(progress, abort);
            for (int i = 0; i < rows; ++i) {
                if (!run.Continue(i)) break;
                if (atRow) atRow(i);
                db.ExecuteSQL("INSERT INTO [N] VALUES (2)");
                run.CountImported();
            }
            return run.Imported();
        };
    }

    CTempDir dir;
    CDatabase db;
};

QStringList Enabled(CImportDlgBase& dialog) {
    QStringList names;
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isEnabled()) names << child->objectName();
    names.sort();
    return names;
}

}  // namespace

class ImportDlgBaseTest : public QObject {
    Q_OBJECT

private slots:
    void controlsSwitchBetweenIdleAndImporting();
    void filtersBecomeFileDialogFilters_data();
    void filtersBecomeFileDialogFilters();
    void aRunToTheEndFillsTheProgressBar();
    void aFailureIsShownAndTheRowsBeforeItStay();
    void anAbortWithoutATransactionOnlyStops();
    // Last: the end of the event loop stays in force for the rest of the program.
    void theEventLoopEndingRollsBackAndCancels();
};

void ImportDlgBaseTest::controlsSwitchBetweenIdleAndImporting() {
    CStandInImportDlg dialog(nullptr);
    dialog.EnableImportControls(CImportDlgBase::ImportState::importing);
    QCOMPARE(Enabled(dialog), (QStringList{"abort", "cancel", "examined", "imported", "progress"}));
    dialog.EnableImportControls(CImportDlgBase::ImportState::idle);
    QCOMPARE(Enabled(dialog), (QStringList{"cancel", "done", "edit", "import", "label", "list"}));
    // ｷｬﾝｾﾙ is never touched, whatever state it was left in.
    dialog.CancelButton()->setEnabled(false);
    dialog.EnableImportControls(CImportDlgBase::ImportState::importing);
    QVERIFY(!dialog.CancelButton()->isEnabled());
}

void ImportDlgBaseTest::filtersBecomeFileDialogFilters_data() {
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text files and all files")
        << "ﾃｷｽﾄﾌｧｲﾙ *.TXT|*.TXT|すべてのﾌｧｲﾙ *.*|*.*||"
        << "ﾃｷｽﾄﾌｧｲﾙ *.TXT (*.TXT *.txt);;すべてのﾌｧｲﾙ *.* (*.*)";
    QTest::newRow("two patterns of one kind") << "Turbo Hamlog|*.DBS;*.dbr||"
                                              << "Turbo Hamlog (*.DBS *.dbs *.dbr)";
}

void ImportDlgBaseTest::filtersBecomeFileDialogFilters() {
    QFETCH(QString, filters);
    QFETCH(QString, shown);
    QCOMPARE(CImportDlgBase::FileDialogFilters(filters), shown);
}

void ImportDlgBaseTest::aRunToTheEndFillsTheProgressBar() {
    CNumbers numbers;
    CStandInImportDlg dialog(&numbers.db);
    // A header line among the rows: the last row examined is not the bar's end.
    dialog.SetProgressRange(4);
    QCOMPARE(dialog.RunImport(numbers.Adding(3)), CImportDlgBase::ImportEnd::done);
    QCOMPARE(dialog.Progress()->value(), dialog.Progress()->maximum());
    QCOMPARE(dialog.ImportedCount()->text(), QStringLiteral("3"));
}

void ImportDlgBaseTest::aFailureIsShownAndTheRowsBeforeItStay() {
    CScriptedUi ui;
    CNumbers numbers;
    CStandInImportDlg dialog(&numbers.db);
    dialog.SetProgressRange(10);
    const auto end = dialog.RunImport(numbers.Adding(10, [](int row) {
        if (row == 4) throw CDBException(SQL_ERROR, "ディスクがいっぱいです。");
    }));
    QCOMPARE(end, CImportDlgBase::ImportEnd::failed);
    QCOMPARE(ui.asked.size(), std::size_t{1});
    QCOMPARE(ui.asked[0].text, std::string("ディスクがいっぱいです。"));
    QCOMPARE(dialog.ImportedCount()->text(), QStringLiteral("4"));
    QVERIFY(!dialog.IsImporting());
    QVERIFY(!dialog.AbortButton()->isEnabled());
    QVERIFY(Enabled(dialog).contains(QStringLiteral("import")));
    // Still in the document's transaction, for 完了 to keep or ｷｬﾝｾﾙ to undo.
    QVERIFY(numbers.db.InTransaction());
    QCOMPARE(numbers.Count(), 5);
}

void ImportDlgBaseTest::anAbortWithoutATransactionOnlyStops() {
    CScriptedUi ui;
    CNumbers numbers;
    numbers.db.CommitTrans();
    CStandInImportDlg dialog(&numbers.db);
    ui.Answer(IDYES);
    const auto end = dialog.RunImport(numbers.Adding(10, [&dialog](int row) {
        if (row == 3) dialog.AbortButton()->click();
    }));
    QCOMPARE(end, CImportDlgBase::ImportEnd::aborted);
    QCOMPARE(dialog.ImportedCount()->text(), QStringLiteral("4"));
    QCOMPARE(numbers.Count(), 5);  // the four rows added stay
    QVERIFY(!numbers.db.InTransaction());
}

void ImportDlgBaseTest::theEventLoopEndingRollsBackAndCancels() {
    CScriptedUi ui;
    CNumbers numbers;
    CStandInImportDlg dialog(&numbers.db);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const auto end = dialog.RunImport(numbers.Adding(100, [](int row) {
        if (row == 10) QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
    }));
    QCOMPARE(end, CImportDlgBase::ImportEnd::quit);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QVERIFY2(ui.asked.empty(), ui.asked.empty() ? "" : ui.asked[0].text.c_str());
    // Rolled back and begun again: the table as it was, a transaction open for the document.
    QCOMPARE(numbers.Count(), 1);
    QVERIFY(numbers.db.InTransaction());
}

QTEST_MAIN(ImportDlgBaseTest)
#include "ImportDlgBaseTest.moc"
