// The Turbo Hamlog text import in the running program: the dialog reached through its menu
// command, a CP932 export read into its list, the rows stored in a table of the log database,
// the document's transaction kept by 完了 and undone by ｷｬﾝｾﾙ or by an abort.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/KorvaneSet.h"
#include "support/ImportDialogs.h"
#include "support/LogWindow.h"
#include "support/QtTestSupport.h"
#include "support/TempDir.h"
#include "toolkit/db/DBException.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/common/ReportList.h"
#include "ui/import/ThlTextImportDlg.h"
#include "util/OrvText.h"

namespace {

using import_test::AnswerMessage;
using import_test::Cell;
using import_test::Child;
using import_test::Click;
using import_test::Counters;
using import_test::DuringImport;

// Kept as UTF-8 here and turned into CP932 by WriteExport, which puts it before the rows of each
// export. The five titles stand in the order of the parameters of Line.
constexpr char kHeader[] = "ｺｰﾙｻｲﾝ ﾈｰﾑ ｺｰﾄﾞ QTH REM2\r\n";

// A line of the export: an apostrophe, then each text padded to its column's width, in CP932.
std::string Line(const std::string& call, const std::string& name, const std::string& code,
                 const std::string& qth, const std::string& rem2) {
    // Converts first and pads afterwards, because the widths count CP932 bytes, not characters:
    // "山田" takes 4 bytes, so 8 blanks fill the name column of 12. The max keeps a text that is too
    // long whole, which moves the columns after it to the right.
    const auto pad = [](const std::string& utf8, std::size_t width) {
        std::string bytes = OrvUtf8ToCp932(utf8);
        bytes.resize(std::max(width, bytes.size()), ' ');
        return bytes;
    };
    // The columns start at fixed bytes: the apostrophe at 0, the call at 1, the name at 7, the
    // code at 19, the QTH at 25 and the remark at 53. The remark comes last and needs no padding.
    return "'" + pad(call, 6) + pad(name, 12) + pad(code, 6) + pad(qth, 28) + OrvUtf8ToCp932(rem2) +
           "\r\n";
}

// count lines of calls JA1A00, JA1A01, ...
std::string Lines(int count) {
    std::string text;
    // Two digits keep each call at the 6 bytes of its column. From 100 lines on the number would
    // have three digits and shift the rest of the line; the tests here stay at 60 or fewer.
    for (int i = 0; i < count; ++i)
        text += Line("JA1A" + QString::number(i).rightJustified(2, '0').toStdString(), "山田",
                     "1001", "東京都", "");
    return text;
}

}  // namespace

// Most tests hand a lambda to ImportFromMenu, which works the dialog while it is shown, and then
// compare what the database holds once the dialog is gone. Texts and counters wanted afterwards
// are copied into locals of the test from inside the lambda.
class ThlTextImportDlgTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CLogWindow> m_log;
    std::unique_ptr<CTempDir> m_files;

    CLogWindow& Log() { return *m_log; }
    // The lines must already be CP932 bytes, as Line makes them; only the header is converted
    // here. Returns the full path for the file name field.
    std::string WriteExport(const char* name, const std::string& lines) {
        m_files->WriteBytes(name, OrvUtf8ToCp932(kHeader) + lines);
        return m_files->File(name);
    }
    // The menu command, the dialog handed to handle; false when no dialog was shown.
    bool ImportFromMenu(std::function<void(CThlTextImportDlg*)> handle) {
        return import_test::FromMenu<CThlTextImportDlg>(Log(), ID_IMPORT_HAMLOG_TEXT, handle);
    }
    // The call signs of a table in table order; "<missing>" when there is no such table.
    QStringList Calls(const char* table) {
        // An empty table gives an empty list, which the tests tell apart from "<missing>". Any
        // other database error while reading is reported as "<missing>" too.
        QStringList calls;
        try {
            CKorvaneSet set(Log().Doc().GetDatabase());
            set.Open(CRecordset::forwardOnly, CKorvaneSet::SelectAllStatement(table),
                     CRecordset::readOnly);
            for (; !set.IsEOF(); set.MoveNext()) calls << QString::fromStdString(set.m_record.CALL);
        } catch (const CDBException&) {
            return {QStringLiteral("<missing>")};
        }
        return calls;
    }

private slots:
    // Qt Test calls this before each data row as well, so every row works with a new log window
    // and a new folder. A failed check here skips the test itself.
    void init() {
        m_log = std::make_unique<CLogWindow>();
        QVERIFY(m_log->ready);
        m_files = std::make_unique<CTempDir>();
    }
    void cleanup() {
        // The window goes first, so the folder with the export files outlives it.
        m_log.reset();
        m_files.reset();
    }

    void doneKeepsTheTableAndCancelDiscardsIt_data();
    void doneKeepsTheTableAndCancelDiscardsIt();
    void refusalsSayWhy_data();
    void refusalsSayWhy();
    void cancelDuringAnImportAsks_data();
    void cancelDuringAnImportAsks();
    void logTablesAreRefusedAndOtherTablesReplacedOnlyAfterYes_data();
    void logTablesAreRefusedAndOtherTablesReplacedOnlyAfterYes();
    void browseStartsInTheFolderOfTheTypedName();
    void controlsFitAndShowTheJapaneseFace();
};

// Both buttons follow the same successful import of two rows; only what remains in the database
// differs. After ｷｬﾝｾﾙ the table itself is gone, not just its rows.
void ThlTextImportDlgTest::doneKeepsTheTableAndCancelDiscardsIt_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("完了") << "done" << QStringList{"JA1ABC", "JA2XYZ"};
    QTest::newRow("ｷｬﾝｾﾙ") << "cancel" << QStringList{"<missing>"};
}

void ThlTextImportDlgTest::doneKeepsTheTableAndCancelDiscardsIt() {
    QFETCH(QString, button);
    QFETCH(QStringList, calls);
    // The middle line has no leading apostrophe. With the apostropheOnly box checked it is passed
    // over, so three lines give two rows in the list.
    const std::string path =
        WriteExport("HAMLOG.TXT", Line("JA1ABC", "山田", "1001", "東京都千代田区", "ﾃｽﾄ") +
                                      "not a row\r\n" + Line("JA2XYZ", "Taro", "2002", "", ""));
    // QVERIFY and QCOMPARE return from the function they stand in. Inside this lambda a failure
    // skips the rest of the lambda only, and control goes back to ImportFromMenu.
    QVERIFY(ImportFromMenu([&](CThlTextImportDlg* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("ﾃｷｽﾄﾃﾞｰﾀをｲﾝﾎﾟｰﾄ"));
        QVERIFY(Child<QCheckBox>(dialog, "apostropheOnly")->isChecked());
        QVERIFY(!Child<QCheckBox>(dialog, "duplicates")->isChecked());
        // The run controls stay as they were made until the first import has ended.
        QVERIFY(dialog->AbortButton()->isEnabled());
        QCOMPARE(dialog->focusWidget(), Child<QWidget>(dialog, "fileName"));
        Child<QLineEdit>(dialog, "fileName")->setText(QString::fromStdString(path));
        Click(dialog, "load");
        QCOMPARE(dialog->List()->model()->rowCount(), 2);
        // The list columns follow the fields of Line from 0: the name is 1, the code 2 and the QTH
        // 3.
        QCOMPARE(Cell(dialog, 0, 1), QStringLiteral("山田"));
        QCOMPARE(Cell(dialog, 0, 3), QStringLiteral("東京都千代田区"));
        QCOMPARE(Cell(dialog, 1, 2), QStringLiteral("2002"));
        // The table name is typed in capitals.
        QTest::keyClicks(Child<QLineEdit>(dialog, "table"), "hamlog");
        QCOMPARE(Child<QLineEdit>(dialog, "table")->text(), QStringLiteral("HAMLOG"));
        Click(dialog, "import");
        // Read directly after the click without waiting, so the test relies on the click returning
        // only when the run has ended.
        QCOMPARE(Counters(dialog), QStringLiteral("2/2"));
        QVERIFY(!dialog->AbortButton()->isEnabled());
        QCOMPARE(dialog->Progress()->value(), dialog->Progress()->maximum());
        Click(dialog, button.toUtf8().constData());
    }));
    // Read after the dialog has closed, when its button has already decided about the transaction.
    QCOMPARE(Calls("HAMLOG"), calls);
    QCOMPARE(Calls("JA1ABC"), QStringList());  // the log itself is untouched
}

// The message needs to be only a part of the text shown, so for the absent file its bare name is
// enough.
void ThlTextImportDlgTest::refusalsSayWhy_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty file name") << QString() << "HAMLOG"
                                     << "ﾌｧｲﾙ名を指定してください";
    QTest::newRow("a file that is not there") << "missing.txt"
                                              << "HAMLOG"
                                              << "missing.txt";
    QTest::newRow("empty table name") << "HAMLOG.TXT" << QString() << "ﾃｰﾌﾞﾙ名を指定してください";
    QTest::newRow("the log's own table") << "HAMLOG.TXT"
                                         << "JA1ABC"
                                         << "ﾛｸﾞのﾃｰﾌﾞﾙには取り込めません";
}

void ThlTextImportDlgTest::refusalsSayWhy() {
    QFETCH(QString, fileName);
    QFETCH(QString, table);
    QFETCH(QString, message);
    // Written for every row, so that the two rows about the table name can load a file and reach
    // the check of the table.
    WriteExport("HAMLOG.TXT", Lines(3));
    QStringList shown;
    QVERIFY(ImportFromMenu([&](CThlTextImportDlg* dialog) {
        Child<QLineEdit>(dialog, "fileName")
            ->setText(fileName.isEmpty()
                          ? QString()
                          : QString::fromStdString(m_files->File(fileName.toStdString())));
        Child<QLineEdit>(dialog, "table")->setText(table);
        QString text;
        // Set up before the click, because a message box holds the click until it is answered.
        AnswerMessage(&text, QMessageBox::Ok);
        Click(dialog, "load");
        // Loading ends in one of two ways: a message for a bad file name, or 3 rows in the list.
        // The wait accepts either.
        QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty() || dialog->List()->model()->rowCount() > 0,
                                 kDialogDeadlineMs);
        // If loading was refused, its answer is used up and a second one is needed for the import.
        // If the file loaded, the first answer is still waiting and serves the import's message.
        if (!text.isEmpty()) {
            shown << text;
            QCOMPARE(dialog->List()->model()->rowCount(), 0);
            // Without this the wait after the import would be satisfied at once by the text of the
            // first message.
            text.clear();
            AnswerMessage(&text, QMessageBox::Ok);
        }
        Click(dialog, "import");  // nothing loaded, or a refused table name
        QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), kDialogDeadlineMs);
        shown << text;
        QCOMPARE(Counters(dialog), QStringLiteral("0/0"));
        Click(dialog, "done");
    }));
    // The file name rows collect two messages, the refusal of the load first and that of the
    // import last. The table name rows collect only one.
    QVERIFY2(shown.first().contains(message), qPrintable(shown.join(" | ")));
    if (!fileName.endsWith(QStringLiteral("HAMLOG.TXT")))
        QCOMPARE(shown.last(), QStringLiteral("ﾃｷｽﾄﾌｧｲﾙを読み込んでください"));
    // The dialog was left with 完了, so a table made before the refusal would still be here.
    QCOMPARE(Calls("HAMLOG"), QStringList{"<missing>"});
    QCOMPARE(Calls("JA1ABC"), QStringList());
}

void ThlTextImportDlgTest::cancelDuringAnImportAsks_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("No goes on") << false;
    QTest::newRow("Yes stops and undoes the dialog's imports") << true;
}

// Two imports run in one dialog: 3 rows go through, then 60 rows are interrupted at the 20th by
// ｷｬﾝｾﾙ. The answer decides whether the second run goes on or both are undone.
void ThlTextImportDlgTest::cancelDuringAnImportAsks() {
    QFETCH(bool, yes);
    const std::string first = WriteExport("first.txt", Lines(3));
    const std::string second = WriteExport("second.txt", Lines(60));
    QString question;
    QString replace;
    bool defaultYes = false;
    QString countersAfter;
    QVERIFY(ImportFromMenu([&](CThlTextImportDlg* dialog) {
        Child<QLineEdit>(dialog, "table")->setText(QStringLiteral("HAMLOG"));
        Child<QLineEdit>(dialog, "fileName")->setText(QString::fromStdString(first));
        Click(dialog, "load");
        Click(dialog, "import");
        QCOMPARE(Counters(dialog), QStringLiteral("3/3"));
        Child<QLineEdit>(dialog, "fileName")->setText(QString::fromStdString(second));
        Click(dialog, "load");
        // The table holds the rows of the first run: they are replaced when the operator says so.
        AnswerMessage(&replace, QMessageBox::Yes);
        // Set up before the import is clicked, since the run takes place inside that click.
        DuringImport(dialog, 20, [&] {
            // The answer has to be ready before ｷｬﾝｾﾙ is clicked, because that click opens the
            // question and waits for it.
            WhenShown<QMessageBox>([&](QMessageBox* box) {
                question = box->text();
                defaultYes = box->defaultButton() == box->button(QMessageBox::Yes);
                box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            dialog->CancelButton()->click();
        });
        Click(dialog, "import");
        // During a run ｷｬﾝｾﾙ ends at most the run: the dialog stays open after either answer.
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->IsImporting());
        countersAfter = Counters(dialog);
        // 完了 is clicked after Yes as well, which shows that the abort has already undone the
        // imports and nothing is left to keep.
        Click(dialog, "done");
    }));
    // The 3 rows counted are those of the first run, which the dialog has not yet made final.
    QCOMPARE(replace,
             QStringLiteral(
                 "テーブル HAMLOG には 3 件のデータがあります。\n置き換えてもよろしいですか？"));
    QCOMPARE(question, QStringLiteral("中断してもよろしいですか？"));
    QVERIFY(defaultYes);
    if (yes) {
        // After an abort the total shrinks to the number reached: 20/20, not 20/60.
        QCOMPARE(countersAfter, QStringLiteral("20/20"));
        // Both imports of the dialog are undone: the table was not there before it.
        QCOMPARE(Calls("HAMLOG"), QStringList{"<missing>"});
    } else {
        QCOMPARE(countersAfter, QStringLiteral("60/60"));
        // 60 and not 63, because the second run replaced the 3 rows of the first.
        QCOMPARE(Calls("HAMLOG").size(), 60);
    }
}

void ThlTextImportDlgTest::logTablesAreRefusedAndOtherTablesReplacedOnlyAfterYes_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("answer");  // "" when nothing is asked
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("after");
    // The calls that Lines(2) makes; they are expected wherever the import is allowed to go
    // through.
    const QStringList imported{"JA1A00", "JA1A01"};
    const QStringList otherLog{"JA7Q1", "JA7Q2", "JA7Q3", "JA7Q4", "JA7Q5"};
    // JA1XYZ: another log of the same database, 5 QSOs; NEWLOG: a log without QSOs yet; TEXTS:
    // what an earlier text import made; NOTES: some other table. Names in any case.
    QTest::newRow("another log's table") << "JA1XYZ"
                                         << ""
                                         << "ﾛｸﾞのﾃｰﾌﾞﾙには取り込めません" << otherLog;
    QTest::newRow("another log's table in small letters")
        << "ja1xyz"
        << ""
        << "ﾛｸﾞのﾃｰﾌﾞﾙには取り込めません" << otherLog;
    QTest::newRow("another log's table with a blank after it")
        << "JA1XYZ "
        << ""
        << "ﾛｸﾞのﾃｰﾌﾞﾙには取り込めません" << otherLog;
    QTest::newRow("a log's table without QSOs") << "NEWLOG"
                                                << ""
                                                << "ﾛｸﾞのﾃｰﾌﾞﾙには取り込めません" << QStringList();
    // NOTES has no call signs to read back, so its untouched state is written as a row count in
    // the form the test builds at its end.
    QTest::newRow("another table, No")
        << "NOTES"
        << "No"
        << "テーブル NOTES には 2 件のデータがあります。\n置き換えてもよろしいですか？"
        << QStringList{"<2 rows of another table>"};
    QTest::newRow("another table, Yes")
        << "NOTES"
        << "Yes"
        << "テーブル NOTES には 2 件のデータがあります。\n置き換えてもよろしいですか？" << imported;
    QTest::newRow("an earlier text import, No")
        << "TEXTS"
        << "No"
        << "テーブル TEXTS には 1 件のデータがあります。\n置き換えてもよろしいですか？"
        << QStringList{"JA9OLD"};
    QTest::newRow("an earlier text import, Yes")
        << "TEXTS"
        << "Yes"
        << "テーブル TEXTS には 1 件のデータがあります。\n置き換えてもよろしいですか？" << imported;
    // EMPTY is made with a single foreign column. Finding the imported calls in it afterwards
    // shows that the table was made anew, not merely filled.
    QTest::newRow("an empty table is replaced without a question") << "EMPTY"
                                                                   << ""
                                                                   << "" << imported;
}

void ThlTextImportDlgTest::logTablesAreRefusedAndOtherTablesReplacedOnlyAfterYes() {
    QFETCH(QString, table);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QStringList, after);
    CDatabase& db = *Log().Doc().GetDatabase();
    db.ExecuteSQL(CKorvaneSet::CreateTableStatement("JA1XYZ"));
    for (int i = 1; i <= 5; ++i)
        db.ExecuteSQL("INSERT INTO [JA1XYZ] ([NO], [CALL]) VALUES (" + std::to_string(i) +
                      ", 'JA7Q" + std::to_string(i) + "')");
    db.ExecuteSQL(CKorvaneSet::CreateTableStatement("NEWLOG"));
    db.ExecuteSQL(CKorvaneSet::CreateTableStatement("TEXTS"));
    // TEXTS has the same columns as a log's table. What sets it apart from JA1XYZ here is its NO,
    // 0 instead of 1 to 5; the import asks about TEXTS but refuses JA1XYZ.
    db.ExecuteSQL("INSERT INTO [TEXTS] ([NO], [CALL]) VALUES (0, 'JA9OLD')");
    db.ExecuteSQL("CREATE TABLE [NOTES] ([TEXT] varchar(255))");
    db.ExecuteSQL("INSERT INTO [NOTES] ([TEXT]) VALUES ('a'), ('b')");
    db.ExecuteSQL("CREATE TABLE [EMPTY] ([TEXT] varchar(255))");
    const std::string path = WriteExport("HAMLOG.TXT", Lines(2));
    QString shown;
    bool defaultNo = false;
    QVERIFY(ImportFromMenu([&](CThlTextImportDlg* dialog) {
        Child<QLineEdit>(dialog, "fileName")->setText(QString::fromStdString(path));
        Click(dialog, "load");
        Child<QLineEdit>(dialog, "table")->setText(table);
        // Where no message is expected nothing is set up to answer a box.
        if (!message.isEmpty()) {
            WhenShown<QMessageBox>([&](QMessageBox* box) {
                shown = box->text();
                defaultNo = box->defaultButton() == box->button(QMessageBox::No);
                // A refusal has an empty answer and is closed by its OK button.
                box->button(answer == "Yes"  ? QMessageBox::Yes
                            : answer == "No" ? QMessageBox::No
                                             : QMessageBox::Ok)
                    ->click();
            });
        }
        Click(dialog, "import");
        if (!message.isEmpty()) QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), kDialogDeadlineMs);
        Click(dialog, "done");
    }));
    QCOMPARE(shown, message);
    // Replacing a table has No as its default button, unlike the question about stopping a run,
    // where it is Yes. Refusals have no such choice and are left out.
    if (!answer.isEmpty()) QVERIFY(defaultNo);
    // The table as the dialog took its name, without blanks around it.
    const QString name = table.trimmed();
    const std::optional<CTableProbe> probe = CExtRecordset::ProbeTable(db, name.toStdString());
    QVERIFY(probe);
    // The columns found decide how to compare: call signs where the table can hold QSOs, otherwise
    // the row count, such as "<2 rows of another table>".
    if (CKorvaneSet::HasQsoColumns(probe->columns))
        QCOMPARE(Calls(name.toUtf8().constData()), after);
    else
        QCOMPARE(QStringList{QStringLiteral("<%1 rows of another table>").arg(probe->rows)}, after);
    // Checked in every row, so an import into NOTES, TEXTS or EMPTY must leave the other log alone
    // too.
    QCOMPARE(Calls("JA1XYZ"), (QStringList{"JA7Q1", "JA7Q2", "JA7Q3", "JA7Q4", "JA7Q5"}));
    QCOMPARE(Calls("JA1ABC"), QStringList());
}

void ThlTextImportDlgTest::browseStartsInTheFolderOfTheTypedName() {
    // The half-width kana in the name also take the path through the file chooser, the name field
    // and the opening of the file.
    const std::string path = WriteExport("ﾊﾑﾛｸﾞ.TXT", Lines(4));
    QString startedAt;
    QStringList filters;
    QString suffix;
    {
        // Answers the file chooser in place of an operator. It must exist before the browse button
        // is clicked, and the block ends it before the results are compared.
        CFileChooserScript script([&](CFileChooser& chooser) -> std::optional<QString> {
            startedAt = chooser.directory().absolutePath();
            filters = chooser.nameFilters();
            suffix = chooser.defaultSuffix();
            return QString::fromStdString(path);
        });
        QVERIFY(ImportFromMenu([&](CThlTextImportDlg* dialog) {
            // OLD.TXT is never written: only the folder of the typed name matters for where the
            // chooser starts.
            Child<QLineEdit>(dialog, "fileName")
                ->setText(QString::fromStdString(m_files->File("OLD.TXT")));
            Click(dialog, "browse");
            QCOMPARE(Child<QLineEdit>(dialog, "fileName")->text(), QString::fromStdString(path));
            // No click on load comes before this: choosing a file reads it into the list at once.
            QCOMPARE(dialog->List()->model()->rowCount(), 4);
            dialog->reject();
        }));
    }
    // Both sides go through QDir, so a different spelling of the same folder does not fail the
    // comparison.
    QCOMPARE(startedAt, QDir(QString::fromStdString(m_files->Path())).absolutePath());
    QCOMPARE(filters, (QStringList{QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ *.TXT (*.TXT *.txt)"),
                                   QStringLiteral("すべてのﾌｧｲﾙ *.* (*.*)")}));
    QCOMPARE(suffix, QStringLiteral("TXT"));
}

void ThlTextImportDlgTest::controlsFitAndShowTheJapaneseFace() {
    // Here the dialog is built directly on a model instead of through the menu, so the test can
    // call Load itself and measure the controls.
    CImportModel model(CImportModel::hamlogText, Log().Doc());
    CThlTextImportDlg dialog(model);
    dialog.findChild<QLineEdit*>(QStringLiteral("fileName"))
        ->setText(QString::fromStdString(WriteExport(
            "HAMLOG.TXT", Line("JA1ABC", "山田", "1001", "東京都千代田区", "ﾃｽﾄ") + Lines(12))));
    dialog.Load();
    // One row with full texts and 12 from Lines.
    QCOMPARE(dialog.Rows().GetSize(), 13);
    import_test::CountAMillion(&dialog);
    // A failed check inside the helper returns only from the helper, so the test has to stop by
    // itself.
    if (QTest::currentTestFailed()) return;
    CheckLayoutAndSave(dialog, QStringLiteral("thl-text-import"));
    // A box narrower than its size hint would cut off its label.
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(box->text()));
    // QFontInfo tells which font is really used, not the one asked for, so a substitute face is
    // noticed. The dialog has the proportional face and the list the fixed-width one, which keeps
    // its columns of text even.
    QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(QFontInfo(dialog.List()->font()).family(), QStringLiteral("IPAGothic"));
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(ThlTextImportDlgTest)
#include "ThlTextImportDlgTest.moc"
