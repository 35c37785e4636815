/*
 * Drives the real code import dialog end to end: each test opens a new log in its main window,
 * clicks through the dialog, then checks the listed lines, the counters, the questions asked and
 * the rows left in the database. CImportLog owns that setup, and its ImportFromMenu blocks until
 * the dialog closes, so the handler passed in does its work while the dialog is open and the table
 * is checked afterwards. Text files are written in code page 932 into the log's temporary folder,
 * which is also the working folder. Questions are answered from a script that has to be filled
 * before the click that raises them.
 */
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codes/CodeSet.h"
#include "document/KorvaneDoc.h"
#include "store/KorvaneSet.h"
#include "support/ImportDialogs.h"
#include "support/NewLog.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/app/MainFrame.h"
#include "ui/app/StandardPanes.h"
#include "ui/codes/CodeImportDlg.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/ReportList.h"
#include "util/OrvProfile.h"
#include "util/OrvText.h"

namespace {

constexpr char kAbortQuestion[] = "中断してもよろしいですか？";
// The question about stopping has Yes as its default button, unlike the one about replacing a
// table, which is checked further down with DEFBUTTON2.
constexpr unsigned kAbortType = mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON1;

// Stands in for the application behind the main window: it gives a default command state, handles
// no command and lists no recent files, so nothing the frame asks of it changes a test.
class CNoApplication final : public ICommandTarget {
public:
    CCommandState GetCommandState(int) const override { return {}; }
    bool OnCommand(int) override { return false; }
    std::vector<std::string> RecentFiles() const override { return {}; }
};

// CODE.TXT lines: codes first to first + count - 1, area 1, a city each.
std::string CodeLines(int first, int count) {
    // Each line has ten tab-separated fields in the order of kHeaderLine, with TYOU and DEL left
    // empty. CodeLines(1001, 3) gives the codes 1001, 1002 and 1003; a count of 0 gives an empty
    // string.
    std::string text;
    for (int i = first; i < first + count; ++i)
        text += std::to_string(i) + "\t1\t市\t東京都\t市" + std::to_string(i) +
                "\t\tﾄｳｷｮｳ\t\t139.7\t35.6\r\n";
    return text;
}
constexpr char kHeaderLine[] = "CODE\tAREA\tTYPE\tKEN\tSI\tTYOU\tYOMI\tDEL\tPOSE\tPOSN\r\n";

// A new log JA1ABC in its main window; the menu command of the code import shows the real dialog
// inside the document's transaction, and the questions it asks are answered from the script.
class CImportLog {
public:
    // Returns early when a step fails and leaves ready false, so a test must check ready before it
    // touches frame, which may still be null. The profile is created before the frame because the
    // frame is given a reference to it.
    CImportLog() {
        if (!m_cwd.Entered()) return;
        doc.SetProgramFolder(dir.Path());
        m_profile = std::make_unique<COrvProfile>(dir.File("Korvane.ini"));
        frame = std::make_unique<CMainFrame>(doc, *m_profile, &m_app, CreateStandardPanes);
        if (!frame->Create() || !MakeNewLog(doc, ui, dir.Path())) return;
        // Dialogs reach the script as models. The code import is passed on to the real dialog, and
        // its result goes back to the caller; a different model is answered with IDCANCEL without
        // showing anything.
        ui.onDialog = [](CDialogModel& model) {
            auto* import = dynamic_cast<CImportModel*>(&model);
            if (!import || import->kind != CImportModel::codes) return IDCANCEL;
            return ShowCodeImportDialog(*import, nullptr);
        };
        frame->show();
        ready = QTest::qWaitForWindowExposed(frame.get());
    }
    // The frame has to go first: it was given m_app and m_profile, which are declared after it and
    // would otherwise be destroyed before it. The document is emptied and the working folder
    // restored while the temporary folder still exists, as dir is the first member and so is
    // destroyed last.
    ~CImportLog() {
        frame.reset();
        doc.DeleteContents();
        m_cwd.Restore();
    }

    // The code import command from the menu, the dialog answered by handler; false when the
    // command is not offered or showed no dialog.
    [[nodiscard]] bool ImportFromMenu(std::function<void(CCodeImportDlg*)> handler) {
        // Brings the action's enabled state up to date, since the next check relies on it to tell
        // whether the command is offered.
        frame->UpdateCommandUi();
        QAction* command = frame->Action(ID_IMPORT_CODES);
        if (!command->isEnabled()) return false;
        bool shown = false;
        // Set up before the trigger, because trigger() returns only after the dialog has closed.
        // That also makes it sound to capture the local shown and the handler by reference. A
        // failed QVERIFY or QCOMPARE in a handler leaves only the handler, not the test around it.
        WhenShown<CCodeImportDlg>([&shown, &handler](CCodeImportDlg* dialog) {
            shown = true;
            handler(dialog);
        });
        command->trigger();
        return shown;
    }

    // The codes of a table, in table order; nothing when it cannot be read.
    std::vector<std::string> Codes(const char* table = "CODE") {
        std::vector<std::string> codes;
        // A table that cannot be opened gives the same empty list as a table without rows, so an
        // expected list with codes in it also proves that the table could be read.
        try {
            CCodeSet set(doc.GetDatabase());
            set.Open(CRecordset::forwardOnly, CCodeSet::SelectAllStatement(table),
                     CRecordset::readOnly);
            for (; !set.IsEOF(); set.MoveNext()) codes.push_back(set.m_record.CODE);
        } catch (const CException&) {
        }
        return codes;
    }

    std::string WriteCodeFile(const char* name, const std::string& utf8) {
        // The text is written in UTF-8 in this source and converted here to code page 932. Writing
        // the same name again replaces the contents, which the test of the log tables uses for its
        // second import.
        dir.WriteBytes(name, OrvUtf8ToCp932(utf8));
        return dir.File(name);
    }

    // Returns the texts in the order they were asked, so comparing the whole list also catches a
    // question too many or in the wrong place.
    QStringList Asked() const {
        QStringList texts;
        for (const CScriptedUi::Asked& asked : ui.asked)
            texts << QString::fromStdString(asked.text);
        return texts;
    }

    CTempDir dir;
    CScriptedUi ui;
    CKorvaneDoc doc;
    std::unique_ptr<CMainFrame> frame;
    bool ready = false;

private:
    // Initialised from dir, so dir must stay declared above it.
    CWorkingDir m_cwd{dir.Path()};
    CNoApplication m_app;
    std::unique_ptr<COrvProfile> m_profile;
};

using import_test::Child;
using import_test::Click;
using import_test::Counters;
// Sets the state whatever it was before, so a test need not know the preset; a click would toggle
// it.
void Check(CCodeImportDlg* dialog, const char* name, bool on) {
    Child<QCheckBox>(dialog, name)->setChecked(on);
}
// Names the file and loads it with 読み込み.
void LoadFile(CCodeImportDlg* dialog, const std::string& path) {
    Child<QLineEdit>(dialog, "fileName")->setText(QString::fromStdString(path));
    Click(dialog, "load");
}

using import_test::DuringImport;

}  // namespace

// Qt runs each slot once per row of the _data slot with the same name, and every run builds its
// own CImportLog, so no rows or answers carry over between runs. initTestCase runs once, before
// all of them, so the font substitutions are in place for every dialog.
class CodeImportDlgTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterFontSubstitutions(); }

    void opensWithItsPresets();
    void theHeaderOptionDecidesTheFirstLine_data();
    void theHeaderOptionDecidesTheFirstLine();
    void stoppingAsksAndYesUndoesTheDialogsImports_data();
    void stoppingAsksAndYesUndoesTheDialogsImports();
    void controlsSwitchWhileImporting();
    void theDuplicateCheckReplacesRowsOfTheSameCode_data();
    void theDuplicateCheckReplacesRowsOfTheSameCode();
    void cancelUndoesAndDoneKeeps();
    void browseLoadsTheChosenFile();
    void refusalsAndBadFilesSayWhy_data();
    void refusalsAndBadFilesSayWhy();
    void logTablesAreRefusedAndOtherTablesReplacedOnlyAfterYes_data();
    void logTablesAreRefusedAndOtherTablesReplacedOnlyAfterYes();
    void controlsFitAndShowTheJapaneseFace();
};

void CodeImportDlgTest::opensWithItsPresets() {
    CImportLog log;
    QVERIFY(log.ready);
    QVERIFY(log.ImportFromMenu([&](CCodeImportDlg* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("CODEﾃﾞｰﾀをｲﾝﾎﾟｰﾄ"));
        // The preset names CODE.TXT in the log's folder although no such file has been written
        // here: opening the dialog only fills in the name and loads nothing, hence the counters at
        // 0/0.
        QCOMPARE(Child<QLineEdit>(dialog, "fileName")->text(),
                 QString::fromStdString(log.dir.File("CODE.TXT")));
        QVERIFY(Child<QCheckBox>(dialog, "header")->isChecked());
        QCOMPARE(Child<QLineEdit>(dialog, "table")->text(), QStringLiteral("CODE"));
        QVERIFY(Child<QCheckBox>(dialog, "create")->isChecked());
        QVERIFY(!Child<QCheckBox>(dialog, "duplicates")->isChecked());
        QVERIFY(!dialog->AbortButton()->isEnabled());
        QVERIFY(!dialog->Progress()->isEnabled());
        QVERIFY(dialog->DoneButton()->isEnabled());
        QCOMPARE(Counters(dialog), QStringLiteral("0/0"));
        // The table name is typed in capitals.
        Child<QLineEdit>(dialog, "table")->clear();
        // Sent as key events rather than with setText, so the line edit handles them as typing.
        QTest::keyClicks(Child<QLineEdit>(dialog, "table"), "jcc");
        QCOMPARE(Child<QLineEdit>(dialog, "table")->text(), QStringLiteral("JCC"));
        dialog->reject();
    }));
    QVERIFY(log.ui.asked.empty());
}

void CodeImportDlgTest::theHeaderOptionDecidesTheFirstLine_data() {
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("counters");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("header line skipped") << true << "3/3" << QStringList{"1001", "1002", "1003"};
    QTest::newRow("header line imported")
        << false << "4/4" << QStringList{"CODE", "1001", "1002", "1003"};
}

void CodeImportDlgTest::theHeaderOptionDecidesTheFirstLine() {
    QFETCH(bool, header);
    QFETCH(QString, counters);
    QFETCH(QStringList, codes);
    CImportLog log;
    QVERIFY(log.ready);
    const std::string path = log.WriteCodeFile("CODE.TXT", kHeaderLine + CodeLines(1001, 3));
    QVERIFY(log.ImportFromMenu([&](CCodeImportDlg* dialog) {
        Check(dialog, "header", header);
        Click(dialog, "load");  // the preset file name
        // Four rows with either setting: the list and the progress range cover every line of the
        // file, the header line included. The option takes effect only at the import, which then
        // counts 3 or 4.
        QCOMPARE(dialog->List()->model()->rowCount(), 4);
        QCOMPARE(dialog->List()->model()->index(0, 0).data().toString(), QStringLiteral("CODE"));
        // Column 8 is POSE; the 139.7 of the file is listed with five decimals.
        QCOMPARE(dialog->List()->model()->index(1, 8).data().toString(),
                 QStringLiteral("139.70000"));
        QCOMPARE(dialog->Progress()->maximum(), 4);
        Click(dialog, "import");
        QCOMPARE(Counters(dialog), counters);
        Click(dialog, "done");
    }));
    QVERIFY(log.ui.asked.empty());
    std::vector<std::string> expected;
    for (const QString& code : codes) expected.push_back(code.toStdString());
    QCOMPARE(log.Codes(), expected);
    // With the option off, the header line becomes a row of its own with the code "CODE". Its AREA
    // field holds the word AREA, which is no number and is stored as 0.
    if (!header) {
        CCodeSet set(log.doc.GetDatabase());
        set.FindCode("CODE");
        QVERIFY(set.IsOnRow());
        QCOMPARE(set.m_record.AREA, 0);
    }
}

void CodeImportDlgTest::stoppingAsksAndYesUndoesTheDialogsImports_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    // Four ways to stop, each with both answers, make eight rows. All four must raise the same
    // question while an import runs, even those that would otherwise close the dialog.
    for (const char* how : {"中断", "ｷｬﾝｾﾙ", "Escape", "close box"}) {
        QTest::addRow("%s answered Yes", how) << QString::fromUtf8(how) << IDYES;
        QTest::addRow("%s answered No", how) << QString::fromUtf8(how) << IDNO;
    }
}

void CodeImportDlgTest::stoppingAsksAndYesUndoesTheDialogsImports() {
    QFETCH(QString, how);
    QFETCH(int, answer);
    CImportLog log;
    QVERIFY(log.ready);
    // The table as it was before the dialog: two codes.
    QVERIFY(log.ImportFromMenu([&](CCodeImportDlg* dialog) {
        // The files of this test have no header line, so the option must be off or the first code
        // of each would be skipped.
        Check(dialog, "header", false);
        LoadFile(dialog, log.WriteCodeFile("before.txt", CodeLines(1, 2)));
        Click(dialog, "import");
        Click(dialog, "done");
    }));
    QCOMPARE(log.Codes(), (std::vector<std::string>{"1", "2"}));

    const std::string first = log.WriteCodeFile("first.txt", CodeLines(100, 3));
    const std::string second = log.WriteCodeFile("second.txt", CodeLines(200, 60));
    bool visibleAfterStop = false;
    QVERIFY(log.ImportFromMenu([&](CCodeImportDlg* dialog) {
        Check(dialog, "header", false);
        // With "create" off, the rows are added to the codes 1 and 2 already there, which makes it
        // possible to see that an undo spares what was in the table before the dialog.
        Check(dialog, "create", false);
        LoadFile(dialog, first);
        Click(dialog, "import");
        QCOMPARE(Counters(dialog), QStringLiteral("3/3"));
        LoadFile(dialog, second);
        // Queued before the import starts, because the question comes up inside the click on
        // "import" below.
        log.ui.Answer(answer);
        // Must also be in place before the click, which returns only when the import has ended.
        // The stop comes at 50 of 60 lines, so Yes leaves the counters at 50/50, while No lets the
        // import run on to 60/60.
        DuringImport(dialog, 50, [&] {
            if (how == QStringLiteral("中断"))
                dialog->AbortButton()->click();
            else if (how == QStringLiteral("ｷｬﾝｾﾙ"))
                dialog->CancelButton()->click();
            else if (how == QStringLiteral("Escape"))
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
        });
        Click(dialog, "import");
        visibleAfterStop = dialog->isVisible();
        QVERIFY(!dialog->IsImporting());
        if (answer == IDYES) {
            QCOMPARE(Counters(dialog), QStringLiteral("50/50"));
        } else {
            QCOMPARE(Counters(dialog), QStringLiteral("60/60"));
        }
        QVERIFY(dialog->DoneButton()->isEnabled());
        // Even after Yes the dialog is left with "done", which normally keeps the imports. The
        // rows must therefore have been undone by the stop itself.
        Click(dialog, "done");
    }));
    QVERIFY(visibleAfterStop);
    // Exactly one question is expected, which also makes the index 0 on the next line valid.
    QCOMPARE(log.Asked(), QStringList{QString::fromUtf8(kAbortQuestion)});
    QCOMPARE(log.ui.asked[0].type, kAbortType);
    std::vector<std::string> expected = {"1", "2"};
    // After No the table holds 2 + 3 + 60 = 65 codes: those from before the dialog, then both
    // imports in file order.
    if (answer == IDNO) {
        for (int code : {100, 101, 102}) expected.push_back(std::to_string(code));
        for (int code = 200; code < 260; ++code) expected.push_back(std::to_string(code));
    }
    // Yes: the rows of both imports of the dialog are gone, the table is as it was before.
    QCOMPARE(log.Codes(), expected);
}

void CodeImportDlgTest::controlsSwitchWhileImporting() {
    CImportLog log;
    QVERIFY(log.ready);
    QVERIFY(log.ImportFromMenu([&](CCodeImportDlg* dialog) {
        LoadFile(dialog, log.WriteCodeFile("CODE.TXT", CodeLines(1, 30)));
        QStringList enabledWhileImporting;
        bool abortFocused = false;
        DuringImport(dialog, 5, [&] {
            // Only direct children with an object name are collected, so the inner widgets of the
            // list and the like stay out. The names are gathered during the import and compared
            // after it.
            for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->isEnabled() && !child->objectName().isEmpty())
                    enabledWhileImporting << child->objectName();
            abortFocused = dialog->focusWidget() == dialog->AbortButton();
        });
        Click(dialog, "import");
        // The children come in the order they were created, so the names are sorted to match the
        // alphabetical list below.
        enabledWhileImporting.sort();
        QCOMPARE(enabledWhileImporting,
                 (QStringList{"abort", "cancel", "examined", "imported", "progress"}));
        QVERIFY(abortFocused);
        QVERIFY(!dialog->AbortButton()->isEnabled());
        QVERIFY(Child<QPushButton>(dialog, "import")->isEnabled());
        QVERIFY(dialog->List()->isEnabled());
        QCOMPARE(dialog->Progress()->value(), dialog->Progress()->maximum());
        dialog->reject();
    }));
}

void CodeImportDlgTest::theDuplicateCheckReplacesRowsOfTheSameCode_data() {
    QTest::addColumn<bool>("duplicates");
    QTest::addColumn<int>("rows");
    QTest::newRow("checked: each code once") << true << 3;
    QTest::newRow("unchecked: each code twice") << false << 6;
}

void CodeImportDlgTest::theDuplicateCheckReplacesRowsOfTheSameCode() {
    QFETCH(bool, duplicates);
    QFETCH(int, rows);
    CImportLog log;
    QVERIFY(log.ready);
    const std::string path = log.WriteCodeFile("CODE.TXT", kHeaderLine + CodeLines(1001, 3));
    QVERIFY(log.ImportFromMenu([&](CCodeImportDlg* dialog) {
        Click(dialog, "load");
        Click(dialog, "import");
        // The second import of the same file must add to the table; made anew, it would hold 3
        // rows with either setting. With the check on, the 3 lines replace the rows of the same
        // code, and with it off they bring the table to 6.
        Check(dialog, "create", false);
        Check(dialog, "duplicates", duplicates);
        Click(dialog, "import");
        // The counters start again with each import: the second one shows 3/3, not 6/6.
        QCOMPARE(Counters(dialog), QStringLiteral("3/3"));
        Click(dialog, "done");
    }));
    std::vector<std::string> codes = log.Codes();
    QCOMPARE(static_cast<int>(codes.size()), rows);
    // Sorted first because std::unique drops only neighbouring duplicates. What remains shows that
    // no code was lost, whether it is held once or twice.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    QCOMPARE(codes, (std::vector<std::string>{"1001", "1002", "1003"}));
}

void CodeImportDlgTest::cancelUndoesAndDoneKeeps() {
    CImportLog log;
    QVERIFY(log.ready);
    const std::string path = log.WriteCodeFile("CODE.TXT", kHeaderLine + CodeLines(1001, 3));
    // The order matters. "create" is on by preset, and a table with rows would raise the question
    // about replacing them, so no question in the second round shows that "cancel" left no rows
    // behind.
    for (const char* button : {"cancel", "done"}) {
        QVERIFY(log.ImportFromMenu([&](CCodeImportDlg* dialog) {
            Click(dialog, "load");
            Click(dialog, "import");
            Click(dialog, button);
        }));
    }
    QVERIFY(log.ui.asked.empty());
    QCOMPARE(log.Codes(), (std::vector<std::string>{"1001", "1002", "1003"}));
}

void CodeImportDlgTest::browseLoadsTheChosenFile() {
    CImportLog log;
    QVERIFY(log.ready);
    const std::string path = log.WriteCodeFile("ｺｰﾄﾞ一覧.txt", CodeLines(1, 5));
    QString startedAt;
    QStringList filters;
    QString suffix;
    bool existingOnly = false;
    {
        // The script answers the file chooser only within this block, and it notes how the chooser
        // was set up so that this can be compared once the dialog is closed.
        CFileChooserScript script([&](CFileChooser& chooser) -> std::optional<QString> {
            startedAt = chooser.directory().absolutePath();
            filters = chooser.nameFilters();
            suffix = chooser.defaultSuffix();
            existingOnly = chooser.fileMode() == QFileDialog::ExistingFile;
            return QString::fromStdString(path);
        });
        QVERIFY(log.ImportFromMenu([&](CCodeImportDlg* dialog) {
            // A name in another folder is put in first: the chooser must still start in the log's
            // folder, and the chosen path must replace this one. The 5 rows show that browsing
            // loads the file without a click on "load".
            Child<QLineEdit>(dialog, "fileName")->setText(QStringLiteral("elsewhere/X.TXT"));
            Click(dialog, "browse");
            QCOMPARE(Child<QLineEdit>(dialog, "fileName")->text(), QString::fromStdString(path));
            QCOMPARE(dialog->List()->model()->rowCount(), 5);
            dialog->reject();
        }));
    }
    QCOMPARE(startedAt, QDir(QString::fromStdString(log.dir.Path())).absolutePath());
    QCOMPARE(filters, (QStringList{QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ *.TXT (*.TXT *.txt)"),
                                   QStringLiteral("すべてのﾌｧｲﾙ *.* (*.*)")}));
    QCOMPARE(suffix, QStringLiteral("TXT"));
    QVERIFY(existingOnly);
    QVERIFY(log.ui.asked.empty());
}

void CodeImportDlgTest::refusalsAndBadFilesSayWhy_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("listed");
    QTest::addColumn<QString>("counters");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty file name") << QString() << "CODE" << 0 << "0/0"
                                     << "ﾌｧｲﾙ名を指定してください";
    QTest::newRow("nothing loaded") << "missing.txt"
                                    << "CODE" << 0 << "0/0"
                                    << "ﾃｷｽﾄﾌｧｲﾙを読み込んでください";
    QTest::newRow("empty table name") << "CODE.TXT" << QString() << 3 << "0/0"
                                      << "ﾃｰﾌﾞﾙ名を指定してください";
    QTest::newRow("a short line stops the load there") << "short.txt"
                                                       << "CODE" << 2 << "2/2"
                                                       << "3 行目が不正です｡";
}

void CodeImportDlgTest::refusalsAndBadFilesSayWhy() {
    QFETCH(QString, fileName);
    QFETCH(QString, table);
    QFETCH(int, listed);
    QFETCH(QString, counters);
    QFETCH(QString, message);
    CImportLog log;
    QVERIFY(log.ready);
    log.WriteCodeFile("CODE.TXT", CodeLines(1, 3));
    log.WriteCodeFile("short.txt", CodeLines(1, 2) + "9\t1\t市\r\n");
    QVERIFY(log.ImportFromMenu([&](CCodeImportDlg* dialog) {
        Child<QLineEdit>(dialog, "table")->setText(table);
        Check(dialog, "header", false);
        Check(dialog, "create", table != QStringLiteral("NOWHERE"));
        // An empty name is passed on as it is; put together with the folder it would no longer be
        // an empty field.
        LoadFile(dialog, fileName.isEmpty() ? std::string() : log.dir.File(fileName.toStdString()));
        QCOMPARE(dialog->List()->model()->rowCount(), listed);
        Click(dialog, "import");
        // Read before "done" closes the dialog and compared after it, so a mismatch does not leave
        // the handler with the dialog still open.
        const QString shown = Counters(dialog);
        Click(dialog, "done");
        QCOMPARE(shown, counters);
    }));
    QVERIFY(!log.Asked().isEmpty());
    // The message needs only to be contained in one of the texts, as a text may hold more, such as
    // the file name. On failure everything asked is printed.
    QVERIFY2(!log.Asked().filter(message).isEmpty(), qPrintable(log.Asked().join(" | ")));
    if (fileName == QStringLiteral("missing.txt")) {
        // The file error first, then the import's refusal.
        QCOMPARE(log.Asked().size(), 2);
        QVERIFY2(log.Asked()[0].contains(QStringLiteral("missing.txt")),
                 qPrintable(log.Asked()[0]));
    }
    if (fileName == QStringLiteral("short.txt")) {
        // The lines before the short one stay loaded and are imported.
        QCOMPARE(log.Codes(), (std::vector<std::string>{"1", "2"}));
    }
}

void CodeImportDlgTest::logTablesAreRefusedAndOtherTablesReplacedOnlyAfterYes_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("create");
    QTest::addColumn<int>("answer");  // to the question, if one comes
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("codeRows");  // in table CODE afterwards
    // Refusals are only told, not asked, so their rows expect this text alone and the same 4
    // codes, whatever answer is queued.
    const QString refused = QStringLiteral("ﾛｸﾞのﾃｰﾌﾞﾙには取り込めません");
    const QString replace =
        QStringLiteral("テーブル CODE には 4 件のデータがあります。\n置き換えてもよろしいですか？");
    QTest::newRow("the log's own table made anew")
        << "JA1ABC" << true << IDYES << QStringList{refused} << 4;
    QTest::newRow("the log's own table added to")
        << "JA1ABC" << false << IDYES << QStringList{refused} << 4;
    // Blanks around the name must not get a log's table past the refusal.
    QTest::newRow("the log's own table with blanks around it")
        << " JA1ABC " << true << IDYES << QStringList{refused} << 4;
    QTest::newRow("another log's table made anew")
        << "JA1XYZ" << true << IDYES << QStringList{refused} << 4;
    QTest::newRow("another log's table added to")
        << "JA1XYZ" << false << IDYES << QStringList{refused} << 4;
    QTest::newRow("a code table with rows, No")
        << "CODE" << true << IDNO << QStringList{replace} << 4;
    QTest::newRow("a code table with rows, Yes")
        << "CODE" << true << IDYES << QStringList{replace} << 3;
    // Adding asks nothing and gives 4 + 3 = 7 rows, even with the duplicate check on, because the
    // codes 11 to 13 do not occur among 1 to 4.
    QTest::newRow("a code table added to") << "CODE" << false << IDYES << QStringList() << 7;
}

// The log JA1ABC holds 2 QSOs; another log of the database, JA1XYZ, 5; the code table 4 codes.
// The import may replace neither log, and replaces the code table only after Yes.
void CodeImportDlgTest::logTablesAreRefusedAndOtherTablesReplacedOnlyAfterYes() {
    QFETCH(QString, table);
    QFETCH(bool, create);
    QFETCH(int, answer);
    QFETCH(QStringList, asked);
    QFETCH(int, codeRows);
    CImportLog log;
    QVERIFY(log.ready);
    for (int i = 0; i < 2; ++i) {
        CQsoRecord qso;
        qso.CALL = "JA2QS" + std::to_string(i);
        qso.DATE = COrvDateTime(2024, 5, 1, 10, i, 0);
        QCOMPARE(log.doc.StoreQso(qso), 0);
    }
    CDatabase& db = *log.doc.GetDatabase();
    // Makes a second log table directly in the database without opening it as a log, so its
    // refusal cannot rest on the name of the open log alone.
    db.ExecuteSQL(CKorvaneSet::CreateTableStatement("JA1XYZ"));
    for (int i = 1; i <= 5; ++i)
        db.ExecuteSQL("INSERT INTO [JA1XYZ] ([NO], [CALL], [CODE]) VALUES (" + std::to_string(i) +
                      ", 'JA7Q', '" + std::to_string(i) + "')");
    const std::string path = log.WriteCodeFile("CODE.TXT", CodeLines(1, 4));
    QVERIFY(log.ImportFromMenu([&](CCodeImportDlg* dialog) {
        LoadFile(dialog, path);
        Check(dialog, "header", false);
        Click(dialog, "import");
        Click(dialog, "done");
    }));
    QCOMPARE(log.Codes().size(), std::size_t{4});
    // Keeps the list below to what the second dialog asks.
    log.ui.asked.clear();

    // Overwrites the file that path already names, so the second dialog loads 3 lines with new
    // codes.
    log.WriteCodeFile("CODE.TXT", CodeLines(11, 3));
    QVERIFY(log.ImportFromMenu([&](CCodeImportDlg* dialog) {
        LoadFile(dialog, path);
        Check(dialog, "header", false);
        Check(dialog, "create", create);
        Check(dialog, "duplicates", true);
        Child<QLineEdit>(dialog, "table")->setText(table);
        log.ui.Answer(answer);
        Click(dialog, "import");
        Click(dialog, "done");
    }));
    // A refusal, or an import that only adds, uses up no answer, so the one queued above may still
    // be waiting.
    log.ui.DropUnusedAnswers();
    QCOMPARE(log.Asked(), asked);
    // The question about replacing must default to No, so that pressing Enter by habit does not
    // cost the table its rows. The other texts are skipped.
    for (const CScriptedUi::Asked& question : log.ui.asked)
        if (question.text.find("置き換え") != std::string::npos)
            QCOMPARE(question.type, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2);
    QCOMPARE(log.Codes().size(), static_cast<std::size_t>(codeRows));
    // Both logs keep every QSO, and the log's own still opens as its table.
    QCOMPARE(log.doc.RowCount(), 2);
    // Counted through a record set of its own, since the document's row count covers only the open
    // log. The open log is then read again by name, which also shows that its table can still be
    // opened as a log.
    CKorvaneSet other(&db);
    other.Open(CRecordset::forwardOnly, CKorvaneSet::SelectAllStatement("JA1XYZ"),
               CRecordset::readOnly);
    int otherRows = 0;
    for (; !other.IsEOF(); other.MoveNext()) ++otherRows;
    QCOMPARE(otherRows, 5);
    other.Close();
    CKorvaneSet own(&db);
    own.OpenLog("JA1ABC");
    QCOMPARE(own.CountRows(), 2L);
}

void CodeImportDlgTest::controlsFitAndShowTheJapaneseFace() {
    CImportLog log;
    QVERIFY(log.ready);
    // The dialog is built directly here, without the menu or its transaction, as only its looks
    // are checked. The model must be declared before the dialog that refers to it.
    CImportModel model(CImportModel::codes, log.doc);
    CCodeImportDlg dialog(model);
    // Written before Load(), which takes the preset file name. The six-digit codes fill the list
    // with wider text than in the other tests.
    log.WriteCodeFile("CODE.TXT", kHeaderLine + CodeLines(100101, 12));
    dialog.Load();
    import_test::CountAMillion(&dialog);
    // A failed check inside a helper returns only from that helper, so the test has to ask and
    // stop by itself.
    if (QTest::currentTestFailed()) return;
    CheckLayoutAndSave(dialog, QStringLiteral("code-import"));
    // A box narrower than its size hint would cut off its label.
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(box->text()));
    // QFontInfo tells which face is really used, whereas the font's own family() would only repeat
    // the one requested.
    QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
}

// Supplies main() with a QApplication. The .moc include below is needed because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(CodeImportDlgTest)
#include "CodeImportDlgTest.moc"
