// The text QSO import in the running program: the dialog reached through its menu command, a
// file of TAB-separated QSO lines written by the test, the line of field names, the numbers the
// import gives shown in the list, malformed lines and the duplicate check.

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "store/KorvaneSet.h"
#include "support/ImportDialogs.h"
#include "support/LogWindow.h"
#include "support/QtTestSupport.h"
#include "support/TempDir.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/common/ReportList.h"
#include "ui/import/QsoTextImportDlg.h"
#include "util/OrvText.h"

namespace {

using import_test::Cell;
using import_test::Child;
using import_test::Click;
using import_test::Text;

// Seventeen names, so sixteen TABs. Line() fills its fields in this same order, and the tests'
// column expectations depend on that; a name added or moved here needs the same change there.
constexpr char kFieldNames[] =
    "NO\tCALL\tPTBL\tCODE\tGL\tFREQ\tMODE\tNAME\tQSL\tSEND\tRCV\tDATE\tHIS\tMY\tQTH\tREM1\tREM2";

// A QSO line: number, call, date, and the name; His 59, My 57.
std::string Line(const char* number, const char* call, const char* date,
                 const char* name = "太郎") {
    // PTBL, SEND, RCV and REM1 are left empty, which is why some TABs stand side by side. The last
    // text holds a TAB of its own: it is the eighteenth piece of the line but still belongs to
    // REM2, the seventeenth field, and the tests expect it back there unsplit.
    return std::string(number) + "\t" + call + "\t\t1001\tPM95\t7.050\tCW\t" + name + "\tJ\t\t\t" +
           date + "\t59\t57\t東京都\t\tﾘﾓｰﾄ\t100W";
}

// Joins one column from the top row to the bottom one, so a single comparison checks both the
// values and their order.
QString Column(CImportDlgBase* dialog, int column) {
    QStringList cells;
    for (int row = 0; row < dialog->List()->model()->rowCount(); ++row)
        cells << Cell(dialog, row, column);
    return cells.join(QLatin1Char(','));
}

}  // namespace

// Each test writes a CP932 file, opens the dialog on a fresh log through FromMenu, works it by the
// object names of its controls, and compares the log's rows once the dialog has closed. The layout
// test is the exception: it builds the dialog itself.
class QsoTextImportDlgTest : public QObject {
    Q_OBJECT

private:
    // Made anew by init() for each test function and each data row, so rows or numbers imported by
    // one test cannot shift the numbers another expects.
    std::unique_ptr<CLogWindow> m_log;
    // Lives as long as the test object, not one test; several tests write the same name, qso.txt,
    // so each writes its file before loading it.
    CTempDir m_files;

    CLogWindow& Log() { return *m_log; }

    // The literals here are UTF-8 while the import is given CP932, so the conversion happens in
    // this one place. Callers put in the line ends themselves, which lets them test CRLF, LF and a
    // last line without any.
    std::string Write(const char* name, const std::string& utf8) {
        m_files.WriteBytes(name, OrvUtf8ToCp932(utf8));
        return m_files.File(name);
    }
    // The handlers capture the test's locals by reference, which relies on the dialog having been
    // dealt with by the time this returns. The result must be checked: with no dialog the handler
    // never runs and its comparisons would pass unnoticed.
    [[nodiscard]] bool FromMenu(std::function<void(CQsoTextImportDlg*)> handler) {
        return import_test::FromMenu<CQsoTextImportDlg>(Log(), ID_IMPORT_TEXT, handler);
    }
    // Goes through the file name field and the button, as a user would, so a refusal shows its
    // message box from inside this call.
    static void Load(CQsoTextImportDlg* dialog, const std::string& path) {
        Child<QLineEdit>(dialog, "fileName")->setText(QString::fromStdString(path));
        Click(dialog, "load");
    }
    // The log's rows in number order: number, call, HIS, MY, name.
    QStringList Rows() {
        // Empty fields keep their separating spaces: a row holding just number 57 and JA9ZZZ gives
        // "57 JA9ZZZ" followed by four spaces. REM2 comes last, so its inner TAB shows at the end
        // of the text.
        return import_test::LogRows(Log().Doc(), [](const CQsoRecord& r) {
            return std::to_string(r.NO) + " " + r.CALL + " " + r.HIS + " " + r.MY + " " + r.NAME +
                   " " + r.REM2;
        });
    }

private slots:
    void init() {
        m_log = std::make_unique<CLogWindow>();
        // A failure here makes QtTest skip the test function, so no test runs on a log that did
        // not open.
        QVERIFY(m_log->ready);
    }
    void cleanup() { m_log.reset(); }

    void opensWithItsPresets();
    void theFieldNameLineIsListedAndPassedOver();
    void withoutTheOptionTheFirstLineIsAQso();
    void aMalformedLineSaysWhichAndKeepsTheList();
    void aSecondImportWithTheCheckAddsNothing();
    void theCountersEndAtTheRowsExaminedAndImported_data();
    void theCountersEndAtTheRowsExaminedAndImported();
    void controlsFitAndShowTheJapaneseFace();
};

void QsoTextImportDlgTest::opensWithItsPresets() {
    QVERIFY(FromMenu([](CQsoTextImportDlg* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("QSOﾃﾞｰﾀをｲﾝﾎﾟｰﾄ"));
        QVERIFY(Child<QCheckBox>(dialog, "fieldNames")->isChecked());
        QCOMPARE(Text(dialog, "dateFrom"), QStringLiteral("1900-1-1 00:00"));
        // This minute (the clock may have turned since the dialog opened).
        const QDateTime dateTo =
            QDateTime::fromString(Text(dialog, "dateTo"), QStringLiteral("yyyy-MM-dd HH:mm"));
        // Has to come before the next check: secsTo() gives 0 for an invalid date, which would
        // pass as "just now".
        QVERIFY2(dateTo.isValid(), qPrintable(Text(dialog, "dateTo")));
        // The text has no seconds, so it may already lie 59 s back when the dialog opens. Opened
        // at 10:00:59 and checked at 10:01:30, it reads 10:00 and is 90 s off, still within the
        // limit.
        QVERIFY(qAbs(dateTo.secsTo(QDateTime::currentDateTime())) < 120);
        QVERIFY(!Child<QCheckBox>(dialog, "duplicates")->isChecked());
        QVERIFY(!dialog->AbortButton()->isEnabled());
        // Tab goes from the record count to the option, then to 読み込み.
        // The dialog's own focus: the offscreen platform may not have made it active yet.
        Child<QWidget>(dialog, "recordCount")->setFocus();
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        QCOMPARE(dialog->focusWidget(), Child<QWidget>(dialog, "fieldNames"));
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        QCOMPARE(dialog->focusWidget(), Child<QWidget>(dialog, "load"));
        Click(dialog, "cancel");
    }));
}

void QsoTextImportDlgTest::theFieldNameLineIsListedAndPassedOver() {
    // Number 57 does two jobs: the import must go on from 58, and a log that is not empty makes
    // the dialog open with the duplicate check on.
    QCOMPARE(
        Log().Doc().ExecuteDirectSql("INSERT INTO [JA1ABC] ([NO], [CALL]) VALUES (57, 'JA9ZZZ')"),
        0);
    // The file's numbers 5, 9, 1 are out of order on purpose, to tell file order from number
    // order. The last line has no line end and must still be read.
    const std::string path = Write("qso.txt", std::string(kFieldNames) + "\r\n" +
                                                  Line("5", "JA1AAA", "2001-01-01 10:00") + "\r\n" +
                                                  Line("9", "JA2BBB", "2001-01-02 11:00") + "\r\n" +
                                                  Line("1", "JA3CCC", "2001-01-03 12:00"));
    QVERIFY(FromMenu([&](CQsoTextImportDlg* dialog) {
        Load(dialog, path);
        // The line of field names counts as a record here, one line of names and three QSOs making
        // 4; it is passed over at the import, not at the reading.
        QCOMPARE(Text(dialog, "recordCount"), QStringLiteral("4"));
        QCOMPARE(Text(dialog, "recordTo"), QStringLiteral("4"));
        // "NO" is no number and reads as 0. The rows stand in file order.
        QCOMPARE(Column(dialog, 0), QStringLiteral("0*,5*,9*,1*"));
        QCOMPARE(Cell(dialog, 0, 5), QString());  // the names' "DATE" is no date
        QCOMPARE(Cell(dialog, 1, 5), QStringLiteral("01-01-01 10:00"));
        QCOMPARE(Cell(dialog, 1, 6), QStringLiteral("57"));  // "His" shows MY
        QCOMPARE(Cell(dialog, 1, 14), QStringLiteral("ﾘﾓｰﾄ\t100W"));
        // Row 0 is selected like the others, so the count of 3 below shows that the option leaves
        // the names out, not the selection.
        QCOMPARE(dialog->SelectedItems(), (QList<int>{0, 1, 2, 3}));
        // The log holds a QSO: the check is on, and finds none of these.
        QVERIFY(Child<QCheckBox>(dialog, "duplicates")->isChecked());
        Click(dialog, "import");
        QCOMPARE(dialog->ImportedCount()->text(), QStringLiteral("3"));
        // The numbers given, not those of the file.
        QCOMPARE(Column(dialog, 0), QStringLiteral("0*,58*,59*,60*"));
        Click(dialog, "done");
    }));
    // New numbers follow the order of the file: 5 becomes 58, 9 becomes 59 and 1 becomes 60.
    QCOMPARE(Rows(),
             (QStringList{"57 JA9ZZZ    ", "58 JA1AAA 59 57 太郎 ﾘﾓｰﾄ\t100W",
                          "59 JA2BBB 59 57 太郎 ﾘﾓｰﾄ\t100W", "60 JA3CCC 59 57 太郎 ﾘﾓｰﾄ\t100W"}));
}

void QsoTextImportDlgTest::theCountersEndAtTheRowsExaminedAndImported_data() {
    QTest::addColumn<bool>("fieldNames");
    QTest::addColumn<QString>("records");  // the record numbers selected, "" for all
    QTest::addColumn<QString>("counters");
    // The file has 401 lines here, yet both counters end at 400: the line of names counts neither
    // as examined nor as imported.
    QTest::newRow("400 QSOs under their field names") << true << QString() << "400/400";
    QTest::newRow("400 QSOs, no field names") << false << QString() << "400/400";
    // Rows that are not selected still count as examined, so the first counter reaches 400 while
    // the second stops at 200. Without field names, record number and QSO number agree.
    QTest::newRow("half of them selected") << false << "201-400"
                                           << "400/200";
}
void QsoTextImportDlgTest::theCountersEndAtTheRowsExaminedAndImported() {
    QFETCH(bool, fieldNames);
    QFETCH(QString, records);
    QFETCH(QString, counters);
    std::string text = fieldNames ? std::string(kFieldNames) + "\r\n" : std::string();
    for (int i = 1; i <= 400; ++i) {
        // The day runs from 1 to 28, valid in any month, and has no leading zero below 10. Dates
        // repeat: QSOs 1 and 29 share both call and day 2. All of them are still imported, as the
        // duplicate check starts off in an empty log.
        const std::string date = "2001-01-" + std::to_string(1 + i % 28) + " 10:00";
        // Each line ends in CRLF, the last one too; that final line end must not count as a
        // further, blank line.
        text += Line(std::to_string(i).c_str(), "JA1AAA", date.c_str()) + "\r\n";
    }
    const std::string path = Write("qso.txt", text);
    QVERIFY(FromMenu([&](CQsoTextImportDlg* dialog) {
        if (!fieldNames) QTest::mouseClick(Child<QCheckBox>(dialog, "fieldNames"), Qt::LeftButton);
        Load(dialog, path);
        if (!records.isEmpty()) {
            // Loading selects every row, so the selection has to be emptied before a range can
            // narrow it.
            Click(dialog, "unselectAll");
            import_test::Set(dialog, "recordFrom", records.section(QLatin1Char('-'), 0, 0));
            import_test::Set(dialog, "recordTo", records.section(QLatin1Char('-'), 1, 1));
            Click(dialog, "selectRecords");
        }
        Click(dialog, "import");
        QVERIFY(!dialog->IsImporting());
        QCOMPARE(import_test::Counters(dialog), counters);
        QCOMPARE(dialog->Progress()->value(), dialog->Progress()->maximum());
        Click(dialog, "done");
    }));
    // Takes what follows the slash: "400/200" must leave 200 rows in the log, so the counter shown
    // is checked against what was stored.
    QCOMPARE(Rows().size(), counters.section(QLatin1Char('/'), 1).toInt());
}

void QsoTextImportDlgTest::withoutTheOptionTheFirstLineIsAQso() {
    // Lines end in a bare LF here, where the other tests use CRLF.
    const std::string clean = Write(
        "clean.txt", std::string(kFieldNames) + "\n" + Line("5", "JA1AAA", "2001-01-01 10:00"));
    QVERIFY(FromMenu([&](CQsoTextImportDlg* dialog) {
        QTest::mouseClick(Child<QCheckBox>(dialog, "fieldNames"), Qt::LeftButton);
        QVERIFY(!Child<QCheckBox>(dialog, "fieldNames")->isChecked());
        Load(dialog, clean);
        Click(dialog, "import");
        QCOMPARE(dialog->ImportedCount()->text(), QStringLiteral("2"));
        Click(dialog, "done");
    }));
    // Taken as a QSO, the line of names is stored with its words as field texts. Its "NO" gives
    // way to the log's next number, 1, and the file's 5 becomes 2.
    QCOMPARE(Rows(), (QStringList{"1 CALL HIS MY NAME REM2", "2 JA1AAA 59 57 太郎 ﾘﾓｰﾄ\t100W"}));
}

void QsoTextImportDlgTest::aMalformedLineSaysWhichAndKeepsTheList() {
    const std::string good = Write("good.txt", Line("1", "JA1AAA", "2001-01-01 10:00") + "\r\n" +
                                                   Line("2", "JA1BBB", "2001-01-01 11:00"));
    // Fifteen TABs make sixteen fields, one short of the seventeen needed, so this is the nearest
    // miss.
    const std::string fifteenTabs =
        Write("bad.txt", Line("1", "JA1AAA", "2001-01-01 10:00") + "\r\n" + std::string(15, '\t'));
    const std::string blankLine =
        Write("blank.txt", Line("1", "JA1AAA", "2001-01-01 10:00") + "\r\n\r\n" +
                               Line("2", "JA1BBB", "2001-01-01 11:00"));
    QVERIFY(FromMenu([&](CQsoTextImportDlg* dialog) {
        Load(dialog, good);
        QCOMPARE(Text(dialog, "recordCount"), QStringLiteral("2"));
        for (const auto& [path, message] :
             {std::pair{fifteenTabs, QStringLiteral("2 行目が不正です｡")},
              std::pair{blankLine, QStringLiteral("2 行目が不正です｡")}}) {
            // Shared with the message box handler, which holds its own copy of the pointer. If no
            // box appears the text stays empty and the comparison fails.
            auto text = std::make_shared<QString>();
            // Has to be set up before Load(): the box opens inside that call, and nothing after it
            // runs until the box is answered.
            WhenShown<QMessageBox>([text](QMessageBox* box) {
                *text = box->text();
                box->button(QMessageBox::Ok)->click();
            });
            Load(dialog, path);
            QCOMPARE(*text, message);
            // Nothing of the half-read file: the rows, the count and the range as before.
            QCOMPARE(Text(dialog, "recordCount"), QStringLiteral("2"));
            QCOMPARE(Text(dialog, "recordTo"), QStringLiteral("2"));
            QCOMPARE(Column(dialog, 1), QStringLiteral("JA1AAA,JA1BBB"));
        }
        Click(dialog, "cancel");
    }));
}

void QsoTextImportDlgTest::aSecondImportWithTheCheckAddsNothing() {
    const std::string path = Write("qso.txt", std::string(kFieldNames) + "\r\n" +
                                                  Line("1", "JA1'Q", "2001-01-01 10:00") + "\r\n" +
                                                  Line("2", "JA1AAA", "2001-01-02 10:00"));
    // The counts expected from two passes over one file and one log: both QSOs at first, none once
    // they are there.
    for (const char* expected : {"2", "0"}) {
        QVERIFY(FromMenu([&](CQsoTextImportDlg* dialog) {
            // Set by hand because the log is empty on the first pass, when the check starts off.
            // The quote in JA1'Q must not upset the comparison with the log in either pass.
            Child<QCheckBox>(dialog, "duplicates")->setChecked(true);
            Load(dialog, path);
            Click(dialog, "import");
            QCOMPARE(dialog->ImportedCount()->text(), QString::fromLatin1(expected));
            Click(dialog, "done");
        }));
    }
    QCOMPARE(Rows().size(), 2);
}

void QsoTextImportDlgTest::controlsFitAndShowTheJapaneseFace() {
    // Declared before the dialog built from it, so it is destroyed after it.
    CImportModel model(CImportModel::text, Log().Doc());
    CQsoTextImportDlg dialog(model);
    Child<QLineEdit>(&dialog, "fileName")
        ->setText(QString::fromStdString(Write(
            "qso.txt", std::string(kFieldNames) + "\r\n" + Line("1", "JA1AAA", "2001-01-01 10:00") +
                           "\r\n" + Line("2", "JA2BBB", "2001-01-02 11:00", "花子"))));
    dialog.Load();
    import_test::CountAMillion(&dialog);
    // A failed comparison inside a helper returns from that helper alone; without this line the
    // test would go on to the layout with a dialog already known to be wrong.
    if (QTest::currentTestFailed()) return;
    CheckLayoutAndSave(dialog, QStringLiteral("qso-text-import"));
    // QFontInfo names the font really in use, not the one asked for, so a missing font that was
    // replaced by another is noticed.
    QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
}

// Supplies main() with the application object and runs the private slots. The .moc file is
// included below because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(QsoTextImportDlgTest)
#include "QsoTextImportDlgTest.moc"
