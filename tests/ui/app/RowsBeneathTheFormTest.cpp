// QSOs that reach the log while the operator types one on a work slot, by an import dialog, a
// statement of the direct SQL dialog or another station's saves, as the operator meets them in
// the running program: the form keeps its slot, its text, focus and modified state, and saves the
// QSO once.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "support/FaultyEngine.h"
#include "support/ImportDialogs.h"
#include "support/LogWindow.h"
#include "support/QtTestSupport.h"
#include "support/TempDir.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/form/KorvaneView.h"
#include "ui/import/AdifImportDlg.h"
#include "ui/import/AdifImportReportDlg.h"
#include "ui/import/QsoTextImportDlg.h"
#include "ui/qsl/QslPrintDlg.h"
#include "ui/views/DirectSqlDlg.h"
#include "ui/views/LoglistView.h"
#include "util/OrvText.h"

namespace {

using import_test::Child;
using import_test::Click;

constexpr char kFieldNames[] =
    "NO\tCALL\tPTBL\tCODE\tGL\tFREQ\tMODE\tNAME\tQSL\tSEND\tRCV\tDATE\tHIS\tMY\tQTH\tREM1\tREM2";

// A QSO line of the text import: number, call, date; the other fields filled.
std::string Line(const char* number, const char* call, const char* date) {
    return std::string(number) + "\t" + call + "\t\t1001\tPM95\t7.050\tCW\t太郎\tJ\t\t\t" + date +
           "\t59\t57\t東京都\t\t\t";
}

}  // namespace

class RowsBeneathTheFormTest : public QObject {
    Q_OBJECT

private:
    // Ahead of the program's connections, failing nothing until asked.
    std::unique_ptr<CFaultyEngine> m_engine;
    std::unique_ptr<CLogWindow> m_log;
    CTempDir m_files;

    CLogWindow& Log() { return *m_log; }
    CEntryForm& EntryForm() { return dynamic_cast<CKorvaneView*>(Log().Form())->Form(); }
    // The calls of the log's rows in number order.
    QStringList Calls() {
        return import_test::LogRows(Log().Doc(), [](const CQsoRecord& r) { return r.CALL; });
    }

    // Three QSOs through the text import dialog: loaded, imported, 完了 (after beforeDone).
    void ImportThreeRows(const std::function<void()>& beforeDone = {}) {
        m_files.WriteBytes("three.txt",
                           OrvUtf8ToCp932(std::string(kFieldNames) + "\r\n" +
                                          Line("1", "JA1AAA", "2001-01-01 10:00") + "\r\n" +
                                          Line("2", "JA2BBB", "2001-01-02 11:00") + "\r\n" +
                                          Line("3", "JA3CCC", "2001-01-03 12:00")));
        const std::string path = m_files.File("three.txt");
        QVERIFY(import_test::FromMenu<CQsoTextImportDlg>(
            Log(), ID_IMPORT_TEXT, [&](CQsoTextImportDlg* dialog) {
                Child<QLineEdit>(dialog, "fileName")->setText(QString::fromStdString(path));
                Click(dialog, "load");
                Click(dialog, "import");
                QCOMPARE(dialog->ImportedCount()->text(), QStringLiteral("3"));
                if (beforeDone) beforeDone();
                Click(dialog, "done");
            }));
    }
    // Three QSOs through the ADIF import dialog: loaded, imported, its outcome answered, 完了.
    void ImportThreeAdifRecords() {
        m_files.WriteBytes(
            "three.adi",
            "<adif_ver:5>3.1.4<eoh>\n"
            "<call:6>JA1AAA<qso_date:8>20010101<time_on:4>1000<freq:5>7.050<mode:2>CW<eor>\n"
            "<call:6>JA2BBB<qso_date:8>20010102<time_on:4>1100<freq:5>7.050<mode:2>CW<eor>\n"
            "<call:6>JA3CCC<qso_date:8>20010103<time_on:4>1200<freq:5>7.050<mode:2>CW<eor>\n");
        const std::string path = m_files.File("three.adi");
        QVERIFY(import_test::FromMenu<CAdifImportDlg>(
            Log(), ID_IMPORT_ADIF, [&](CAdifImportDlg* dialog) {
                Child<QLineEdit>(dialog, "fileName")->setText(QString::fromStdString(path));
                Click(dialog, "load");
                WhenShown<CAdifImportReportDlg>(
                    [](CAdifImportReportDlg* report) { Click(report, "ok"); });
                Click(dialog, "import");
                Click(dialog, "done");
            }));
    }
    // Three QSOs by one INSERT typed into SQL文の実行, run, and the dialog closed.
    void InsertThreeRows() {
        QVERIFY(
            import_test::FromMenu<CDirectSqlDlg>(Log(), ID_DIRECT_SQL, [](CDirectSqlDlg* dialog) {
                auto* edit = dialog->findChild<QPlainTextEdit*>(QStringLiteral("statement"));
                QTest::keyClicks(edit,
                                 QStringLiteral("INSERT INTO [JA1ABC] ([NO], [CALL], [DATE]) "
                                                "VALUES (1, 'JA1AAA', '2001-01-01 10:00:00'), "
                                                "(2, 'JA2BBB', '2001-01-02 11:00:00'), "
                                                "(3, 'JA3CCC', '2001-01-03 12:00:00')"));
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("run")),
                                  Qt::LeftButton);
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancel")),
                                  Qt::LeftButton);
            }));
    }
    // The three QSOs stored before the operator types, for the paths that change rows.
    void StoreThreeRows() {
        QCOMPARE(Log().Doc().ExecuteDirectSql(
                     "INSERT INTO [JA1ABC] ([NO], [CALL], [DATE], [FREQ], [MODE], [QSL]) VALUES "
                     "(1, 'JA1AAA', '2001-01-01 10:00:00', '7.050', 'A1', 'J'), "
                     "(2, 'JA2BBB', '2001-01-02 11:00:00', '7.050', 'A1', 'J'), "
                     "(3, 'JA3CCC', '2001-01-03 12:00:00', '7.050', 'A1', 'J')"),
                 0);
    }
    // A LoTW report confirming the three through the QSL menu, merged, 完了.
    void MergeThreeConfirmations() {
        m_files.WriteBytes("lotw.adi",
                           "<PROGRAMID:4>LoTW<eoh>\n"
                           "<CALL:6>JA1AAA<QSO_DATE:8>20010101<TIME_ON:4>0100<BAND:3>40m<MODE:2>CW"
                           "<QSL_RCVD:1>Y<eor>\n"
                           "<CALL:6>JA2BBB<QSO_DATE:8>20010102<TIME_ON:4>0200<BAND:3>40m<MODE:2>CW"
                           "<QSL_RCVD:1>Y<eor>\n"
                           "<CALL:6>JA3CCC<QSO_DATE:8>20010103<TIME_ON:4>0300<BAND:3>40m<MODE:2>CW"
                           "<QSL_RCVD:1>Y<eor>\n");
        const std::string path = m_files.File("lotw.adi");
        QVERIFY(
            import_test::FromMenu<CAdifImportDlg>(Log(), ID_QSL_MERGE, [&](CAdifImportDlg* dialog) {
                Child<QLineEdit>(dialog, "fileName")->setText(QString::fromStdString(path));
                Click(dialog, "load");
                WhenShown<CAdifImportReportDlg>(
                    [](CAdifImportReportDlg* report) { Click(report, "ok"); });
                Click(dialog, "import");
                QCOMPARE(dialog->ImportedCount()->text(), QStringLiteral("3"));
                Click(dialog, "done");
            }));
    }
    // The three QSOs' cards to a PDF file, marked sent when asked.
    void PrintThreeCards() {
        const QString pdf = QString::fromStdString(m_files.File("cards.pdf"));
        QVERIFY(import_test::FromMenu<CQslPrintDlg>(Log(), ID_QSL_PRINT, [&](CQslPrintDlg* dialog) {
            CFileChooserScript chooser(
                [&](CFileChooser&) -> std::optional<QString> { return pdf; });
            QString question;
            import_test::AnswerMessage(&question, QMessageBox::Yes);
            Click(dialog, "pdf");
            QCOMPARE(question, QStringLiteral("印刷した 3 件の QSO を SND 済みにしますか？"));
            Click(dialog, "close");
        }));
    }
    // The marks of the rows: SND|RCV of each.
    QStringList Marks() {
        return import_test::LogRows(Log().Doc(),
                                    [](const CQsoRecord& r) { return r.SEND + "|" + r.RCV; });
    }

    // Three QSOs saved by another station's program on the same log, while this one's operator
    // neither saves nor moves.
    void SaveThreeElsewhere() {
        CKorvaneDoc other;
        QVERIFY(other.OnOpenDocument(Log().LogPath()));
        int minute = 0;
        for (const char* call : {"JA1AAA", "JA2BBB", "JA3CCC"}) {
            CQsoRecord r;
            r.CALL = call;
            r.DATE = COrvDateTime(2001, 1, 1, 10, minute++, 0);
            r.FREQ = "7.050";
            r.MODE = "CW";
            QCOMPARE(other.StoreQso(r), 0);
        }
        other.DeleteContents();
    }
    // The calls the log list shows, top to bottom.
    QStringList ListedCalls() {
        QAbstractItemModel* model = Log().Frame()->Panes().loglist->model();
        QStringList calls;
        for (int row = 0; row < model->rowCount(); ++row)
            calls << model->data(model->index(row, 1)).toString().trimmed();
        calls.sort();
        return calls;
    }
    // Ctrl+Enter in the field; every message box it shows is answered with はい (Yes),
    // or its only button. The texts of the boxes, in order.
    static QStringList SaveWithCtrlEnter(QWidget* field) {
        auto texts = std::make_shared<QStringList>();
        auto done = std::make_shared<bool>(false);
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [texts, done, clock, poll]() {
            if (*done || clock->elapsed() > kDialogDeadlineMs) {
                *poll = nullptr;
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                *texts << box->text();
                QAbstractButton* yes = box->button(QMessageBox::Yes);
                (yes ? yes : box->buttons().front())->click();
            }
            QTimer::singleShot(10, *poll);
        };
        QTimer::singleShot(10, *poll);
        QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        *done = true;
        return *texts;
    }

private slots:
    void init() {
        m_engine = std::make_unique<CFaultyEngine>();
        m_log = std::make_unique<CLogWindow>();
        QVERIFY(m_log->ready);
    }
    void cleanup() {
        m_log.reset();
        m_engine.reset();
    }

    void theTypedQsoKeepsItsSlotAndIsSavedOnce_data() {
        QTest::addColumn<int>("path");
        QTest::newRow("text import") << 0;
        QTest::newRow("ADIF import") << 1;
        QTest::newRow("INSERT in SQL文の実行") << 2;
        QTest::newRow("confirmations merged from the QSL menu") << 3;
        QTest::newRow("QSL cards printed and marked sent") << 4;
        QTest::newRow("another station's saves") << 5;
    }
    void theTypedQsoKeepsItsSlotAndIsSavedOnce() {
        QFETCH(int, path);
        if (path == 3 || path == 4) StoreThreeRows();
        QAction* newA = Log().Frame()->Action(ID_NEW_A);
        QVERIFY(newA != nullptr);
        newA->trigger();
        QCOMPARE(Log().Doc().CurrentSlot(), 1);
        QLineEdit* call = Log().Field("Call");
        call->setFocus();
        QTest::keyClicks(call, QStringLiteral("JA8WRK"));
        // Enter fills in the date and time and goes on to the next field.
        QTest::keyClick(call, Qt::Key_Return);
        QCOMPARE(call->text(), QStringLiteral("JA8WRK"));
        const QString date = Log().Field("Date")->text();
        QVERIFY(!date.isEmpty());
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused != nullptr && focused != call);
        QVERIFY(EntryForm().IsModified());

        if (path == 0)
            ImportThreeRows();
        else if (path == 1)
            ImportThreeAdifRecords();
        else if (path == 2)
            InsertThreeRows();
        else if (path == 3)
            MergeThreeConfirmations();
        else if (path == 4)
            PrintThreeCards();
        else
            SaveThreeElsewhere();
        if (QTest::currentTestFailed()) return;
        // Another station's QSOs show by themselves, a moment after they were saved.
        QTRY_COMPARE(Log().Doc().RowCount(), 3L);
        QCOMPARE(Calls(), (QStringList{"JA1AAA", "JA2BBB", "JA3CCC"}));
        if (path == 3) QCOMPARE(Marks(), (QStringList{"|*", "|*", "|*"}));
        if (path == 4) QCOMPARE(Marks(), (QStringList{"*|", "*|", "*|"}));
        if (path == 5) QTRY_COMPARE(ListedCalls(), (QStringList{"JA1AAA", "JA2BBB", "JA3CCC"}));

        // The form is where it was: work slot 1, the text, the focus and the edit kept.
        QCOMPARE(Log().Doc().CurrentSlot(), 1);
        QTRY_VERIFY(newA->isChecked());  // the toolbar's idle update
        QCOMPARE(call->text(), QStringLiteral("JA8WRK"));
        QCOMPARE(Log().Field("Date")->text(), date);
        QTRY_COMPARE(QApplication::focusWidget(), focused);
        QVERIFY(EntryForm().IsModified());

        QCOMPARE(SaveWithCtrlEnter(focused), QStringList{QStringLiteral("保存しますか？")});
        QCOMPARE(Calls(), (QStringList{"JA1AAA", "JA2BBB", "JA3CCC", "JA8WRK"}));
        QCOMPARE(Log().Doc().CurrentSlot(), 1);
        QCOMPARE(call->text(), QString());
        QVERIFY(!EntryForm().IsModified());
        QVERIFY(newA->isChecked());

        // Nothing is left to save a second time, whatever is answered.
        SaveWithCtrlEnter(call);
        QCOMPARE(Calls(), (QStringList{"JA1AAA", "JA2BBB", "JA3CCC", "JA8WRK"}));
        QCOMPARE(Log().Doc().CurrentSlot(), 1);
    }

    // The disk fills as 完了 commits the import: the operator is told in Japanese that the
    // import was undone and nothing added, with the engine's words after it; the log is as it
    // was, and the QSO being typed keeps its slot, text and edit.
    void aFailedCommitAtDoneSaysTheImportWasUndone() {
        Log().Frame()->Action(ID_NEW_A)->trigger();
        QLineEdit* call = Log().Field("Call");
        call->setFocus();
        QTest::keyClicks(call, QStringLiteral("JA8WRK"));
        auto shown = std::make_shared<QString>();
        ImportThreeRows([&] {
            m_engine->Fail(DbCall::commit, 1, DB_ERROR_ENGINE_FAILURE, "database or disk is full");
            import_test::AnswerMessage(shown.get(), QMessageBox::Ok);
        });
        QTRY_COMPARE(*shown, QStringLiteral("取り込みを完了できませんでした。\n"
                                            "取り込みはすべて取り消され、ログには何も追加されて"
                                            "いません。\n\ndatabase or disk is full"));
        QVERIFY(!m_engine->Pending());
        QCOMPARE(Log().Doc().RowCount(), 0L);
        QCOMPARE(Calls(), QStringList());
        QCOMPARE(Log().Doc().CurrentSlot(), 1);
        QCOMPARE(call->text(), QStringLiteral("JA8WRK"));
        QVERIFY(EntryForm().IsModified());
    }
};

QTEST_MAIN(RowsBeneathTheFormTest)
#include "RowsBeneathTheFormTest.moc"
