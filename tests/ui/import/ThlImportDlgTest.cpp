// The Turbo Hamlog import in the running program: the dialog reached through its menu command,
// a .DBS/.DBR pair written by the test read into the list, the selection commands, the import
// into the log inside the document's transaction, abort and cancel.

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/KorvaneSet.h"
#include "support/ImportDialogs.h"
#include "support/LogWindow.h"
#include "support/QtTestSupport.h"
#include "support/TempDir.h"
#include "support/ThlFiles.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/common/ReportList.h"
#include "ui/import/ThlImportDlg.h"
#include "util/OrvText.h"

using thl_test::CPair;
using thl_test::CRecordBytes;

namespace {

using import_test::Cell;
using import_test::Child;
using import_test::Click;
using import_test::DuringImport;
using import_test::MessageOf;
using import_test::Set;
using import_test::Text;

// Counts the rows the list shows, whatever is selected; after a refused file this tells whether
// the former contents stayed.
int ListRows(CImportDlgBase* dialog) { return dialog->List()->model()->rowCount(); }

// A record of call and date (year byte from 1900, month, day, hour, minute byte).
CRecordBytes Record(const char* call, unsigned char year = 101, unsigned char month = 1,
                    unsigned char day = 1, unsigned char hour = 0, unsigned char minute = 0) {
    // The defaults give 2001-01-01 00:00, as year byte 101 means 1900 + 101. The record is
    // returned by value, so a caller can chain .Portable() or .State() for the one field its test
    // is about.
    CRecordBytes record;
    record.Call(call).Date(year, month, day, hour, minute).Mode("CW").Code("1001");
    return record;
}

}  // namespace

// Tests build a CPair from Record() calls, write it with Write(), and drive the dialog opened by
// FromMenu(), or by ImportAll() when just the imported count matters. The log is read after the
// dialog has closed, since "done" or "cancel" decides whether the imported rows stay.
class ThlImportDlgTest : public QObject {
    Q_OBJECT

private:
    // Replaced before each test function and each data row, so numbering starts from an empty log
    // unless the test fills it.
    std::unique_ptr<CLogWindow> m_log;
    // Shared by all tests of the run: a later Write() under the same name replaces the pair, and
    // cancelDiscardsWhatTheDialogImported reads its log.dbs again by name.
    CTempDir m_files;

    CLogWindow& Log() { return *m_log; }

    // Writes the pair as name.dbs and name.DBR (the case Turbo Hamlog's own folder may give).
    std::string Write(CPair& pair, const char* name = "log") {
        // The extensions differ in case on purpose: on a case-sensitive file system the dialog has
        // to find the .DBR by more than swapping in a lower-case ending. Just the .dbs path is
        // returned, as that is what the user enters.
        m_files.WriteBytes(std::string(name) + ".dbs", pair.Dbs());
        m_files.WriteBytes(std::string(name) + ".DBR", pair.Dbr());
        return m_files.File(std::string(name) + ".dbs");
    }
    // A pair of count records JA1A0000, JA1A0001, ..., one a day from 2001-01-01.
    std::string WriteMany(int count) {
        CPair pair;
        for (int i = 0; i < count; ++i) {
            // "JA", six digits and the closing null fill the nine bytes exactly, so indexes up to
            // 999999 fit.
            char call[9];
            std::snprintf(call, sizeof call, "JA%06d", i);
            // Days stay within 1 to 28, so every month will do. Index 0 is JA000000 on 2001-01-01
            // at 00:00, index 28 is JA000028 on 2001-02-01 at 04:00. From index 336 the dates
            // start over, but the calls keep the records apart.
            pair.Add(
                Record(call, 101, static_cast<unsigned char>(1 + i / 28 % 12),
                       static_cast<unsigned char>(1 + i % 28), static_cast<unsigned char>(i % 24)),
                OrvUtf8ToCp932("東京都"), "", "");
        }
        return Write(pair, "many");
    }

    // The import command from the menu, the dialog handed to handler; false when the command
    // is not offered or showed no dialog.
    [[nodiscard]] bool FromMenu(std::function<void(CThlImportDlg*)> handler) {
        // False must be checked by the caller: the handler has then not run, and neither have the
        // checks inside it.
        return import_test::FromMenu<CThlImportDlg>(Log(), ID_IMPORT_HAMLOG, handler);
    }
    static void Load(CThlImportDlg* dialog, const std::string& path) {
        // Suits files that read without complaint. Where a message is expected the tests set the
        // name themselves and press the button through MessageOf, which returns the text.
        Set(dialog, "fileName", QString::fromStdString(path));
        Click(dialog, "load");
    }
    // Reads the pair, imports what is selected and closes with 完了 (or ｷｬﾝｾﾙ); the imported
    // counter.
    QString ImportAll(const std::string& path, bool keep = true) {
        // The handler copies its captures, so the result travels back through a shared pointer.
        auto imported = std::make_shared<QString>();
        const bool shown = FromMenu([=](CThlImportDlg* dialog) {
            Load(dialog, path);
            Click(dialog, "import");
            *imported = dialog->ImportedCount()->text();
            Click(dialog, keep ? "done" : "cancel");
        });
        // Text rather than a number, so a caller's comparison fails and says why instead of
        // showing an empty count.
        return shown ? *imported : QStringLiteral("<no dialog>");
    }

    // The log's rows in number order: number, call, portable, HIS, MY, date.
    QStringList Rows() {
        // An empty portable leaves two spaces in a row: "1 JA1AAA  57 55 ...", where JA2BBB/2
        // gives "2 JA2BBB 2 59 59 ...".
        return import_test::LogRows(Log().Doc(), [](const CQsoRecord& r) {
            return std::to_string(r.NO) + " " + r.CALL + " " + r.PTBL + " " + r.HIS + " " + r.MY +
                   " " + r.DATE.Format("%Y-%m-%d %H:%M");
        });
    }

private slots:
    void init() {
        m_log = std::make_unique<CLogWindow>();
        // When this fails QtTest passes over the test function, so the tests may use Log() without
        // asking again.
        QVERIFY(m_log->ready);
    }
    void cleanup() { m_log.reset(); }

    void opensIdleWithItsPresets();
    void readsThePairAndImportsTheLiveRecords();
    void aSecondImportWithTheCheckAddsNothing();
    void numbersFollowTheLargestNumberOfTheLog();
    void recordNumberSelection_data();
    void recordNumberSelection();
    void dateSelection_data();
    void dateSelection();
    void filesThatCannotBeReadSayWhyAndKeepTheList();
    void aCutDbrSaysSoAndItsTextsEndBetweenCharacters();
    void stoppingAsksAndYesUndoesTheDialogsEarlierImport();
    void cancelDiscardsWhatTheDialogImported();
    void browseReadsTheChosenFile();
    void controlsFitAndShowTheJapaneseFace();
};

void ThlImportDlgTest::opensIdleWithItsPresets() {
    QVERIFY(FromMenu([](CThlImportDlg* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("ﾊﾑﾛｸﾞのQSOﾃﾞｰﾀをｲﾝﾎﾟｰﾄ"));
        QCOMPARE(Text(dialog, "dateFrom"), QStringLiteral("1900-1-1 00:00"));
        // The preset end is the start of today. An end is itself left out of the selection, as
        // dateSelection shows, so with the presets QSOs made today are not in the range.
        QCOMPARE(Text(dialog, "dateTo"),
                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + " 00:00");
        // With nothing read both ends are 1; loading a pair moves the upper one to the number of
        // records.
        QCOMPARE(Text(dialog, "recordFrom"), QStringLiteral("1"));
        QCOMPARE(Text(dialog, "recordTo"), QStringLiteral("1"));
        // An empty log has nothing to find twice.
        QVERIFY(!Child<QCheckBox>(dialog, "duplicates")->isChecked());
        QVERIFY(!dialog->AbortButton()->isEnabled());
        QVERIFY(!dialog->Progress()->isEnabled());
        QVERIFY(Child<QPushButton>(dialog, "load")->isEnabled());
        QCOMPARE(dialog->focusWidget(), Child<QWidget>(dialog, "fileName"));
        QCOMPARE(dialog->List()->model()->columnCount(), 16);
        QCOMPARE(dialog->List()->model()->headerData(6, Qt::Horizontal).toString(),
                 QStringLiteral("His"));
        // Escape closes an idle dialog without a question.
        QTest::keyClick(dialog, Qt::Key_Escape);
    }));
}

void ThlImportDlgTest::readsThePairAndImportsTheLiveRecords() {
    CPair pair;
    CRecordBytes first = Record("JA1AAA", 101, 4, 1, 12, 30);
    // The report of 57 ends up in HIS and 55 in MY. They differ from each other and from the 59 of
    // the other records, so a swap cannot go unseen.
    first.Report(50, 57, ' ').Report(52, 55, ' ');
    pair.Add(first, OrvUtf8ToCp932("横浜市"), OrvUtf8ToCp932("ﾘｸﾞ 100W"), "");
    pair.Add(Record("JA2BBB").Portable("2"), "", "", "");
    pair.Add(Record("JA3CCC").State('*'), "", "", "");
    // 23:10 UTC on 2001-01-01 is 08:10 JST on the 2nd.
    pair.Add(Record("W1AW", 101, 1, 1, 23, 10 | 0x80), "", "", "");
    const std::string path = Write(pair);

    QVERIFY(FromMenu([&](CThlImportDlg* dialog) {
        Load(dialog, path);
        QCOMPARE(Text(dialog, "recordCount"), QStringLiteral("4"));
        QCOMPARE(Text(dialog, "updateDate"), QStringLiteral("1999-12-31"));
        QCOMPARE(Text(dialog, "recordTo"), QStringLiteral("4"));
        QCOMPARE(ListRows(dialog), 4);
        // The deleted record is selected like the rest; it is the import that leaves it out.
        QCOMPARE(dialog->SelectedItems(), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(Cell(dialog, 0, 0), QStringLiteral("1"));
        QCOMPARE(Cell(dialog, 0, 5), QStringLiteral("01-04-01 12:30"));
        // "His" shows what goes into MY, "My" what goes into HIS.
        QCOMPARE(Cell(dialog, 0, 6), QStringLiteral("55"));
        QCOMPARE(Cell(dialog, 0, 7), QStringLiteral("57"));
        QCOMPARE(Cell(dialog, 0, 4), QStringLiteral("横浜市"));
        QCOMPARE(Cell(dialog, 0, 13), QStringLiteral("ﾘｸﾞ 100W"));
        // The list joins call and portable with a slash, while the log keeps them in two fields.
        QCOMPARE(Cell(dialog, 1, 1), QStringLiteral("JA2BBB/2"));
        // The star after the number marks the deleted record; the live ones have none.
        QCOMPARE(Cell(dialog, 2, 0), QStringLiteral("3*"));
        QCOMPARE(Cell(dialog, 3, 5), QStringLiteral("01-01-02 08:10"));

        Click(dialog, "import");
        QCOMPARE(dialog->ImportedCount()->text(), QStringLiteral("3"));
        // Every record examined, the deleted one too.
        QCOMPARE(dialog->ExaminedCount()->text(), QStringLiteral("4"));
        QVERIFY(!dialog->IsImporting());
        // Once a run has ended the dialog must be ready for another, with import enabled again and
        // abort disabled.
        QVERIFY(Child<QPushButton>(dialog, "import")->isEnabled());
        QVERIFY(!dialog->AbortButton()->isEnabled());
        Click(dialog, "done");
    }));
    // W1AW is the fourth record of the file but number 3 in the log, as the deleted one before it
    // takes no number.
    QCOMPARE(Rows(),
             (QStringList{"1 JA1AAA  57 55 2001-04-01 12:30", "2 JA2BBB 2 59 59 2001-01-01 00:00",
                          "3 W1AW  59 59 2001-01-02 08:10"}));
    QCOMPARE(Log().Doc().RowCount(), 3L);
}

void ThlImportDlgTest::aSecondImportWithTheCheckAddsNothing() {
    CPair pair;
    pair.Add(Record("JA1'Q"), "", "", "");  // a quote in the call is matched like any text
    pair.Add(Record("JA1AAA", 101, 2, 3, 4, 5), "", "", "");
    const std::string path = Write(pair);
    // Must close with "done", the default, or the second import would find an empty log and
    // nothing to compare with.
    QCOMPARE(ImportAll(path), QStringLiteral("2"));

    auto imported = std::make_shared<QString>();
    QVERIFY(FromMenu([&](CThlImportDlg* dialog) {
        // The log holds QSOs now: the check starts on.
        QVERIFY(Child<QCheckBox>(dialog, "duplicates")->isChecked());
        Load(dialog, path);
        Click(dialog, "import");
        *imported = dialog->ImportedCount()->text();
        Click(dialog, "done");
    }));
    // Zero means both calls were found again, the quoted one included, so the quote reaches the
    // comparison with the log intact.
    QCOMPARE(*imported, QStringLiteral("0"));
    QCOMPARE(Rows().size(), 2);
}

void ThlImportDlgTest::numbersFollowTheLargestNumberOfTheLog() {
    // One row, numbered 120, shows that numbering follows the largest number in the log and not
    // its row count, which would give 2.
    QCOMPARE(Log().Doc().ExecuteDirectSql(
                 "INSERT INTO [JA1ABC] ([NO], [CALL], [DATE]) VALUES (120, 'JA9ZZZ', "
                 "#2000/01/01 00:00#)"),
             0);
    CPair pair;
    pair.Add(Record("JA1AAA"), "", "", "");
    pair.Add(Record("JA1BBB").State('*'), "", "", "");
    pair.Add(Record("JA1CCC"), "", "", "");
    QCOMPARE(ImportAll(Write(pair)), QStringLiteral("2"));
    // The deleted record uses no number.
    QCOMPARE(Rows(),
             (QStringList{"120 JA9ZZZ    2000-01-01 00:00", "121 JA1AAA  59 59 2001-01-01 00:00",
                          "122 JA1CCC  59 59 2001-01-01 00:00"}));
}

void ThlImportDlgTest::recordNumberSelection_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QList<int>>("selected");  // after 選択 on an empty selection
    QTest::addColumn<QString>("message");

    // Record numbers count from 1 and both ends belong to the range, while list items count from
    // 0: 3 to 5 selects items 2, 3 and 4.
    QTest::newRow("3 to 5") << "3"
                            << "5" << QList<int>{2, 3, 4} << QString();
    QTest::newRow("up to the last") << "5"
                                    << "6" << QList<int>{4, 5} << QString();
    // A reversed range is no error: it selects nothing and shows no message, unlike an end that
    // lies outside the list.
    QTest::newRow("from above to") << "5"
                                   << "3" << QList<int>{} << QString();
    // Zero passes as a number but lies below the first record, so it gets the range message and
    // not the one about whole numbers.
    QTest::newRow("from 0") << "0"
                            << "3" << QList<int>{} << "先頭ﾚｺｰﾄﾞ番号が不正です";
    // WriteMany(6) makes six records, so 7 is the first number past the end.
    QTest::newRow("to past the list") << "1"
                                      << "7" << QList<int>{} << "末尾ﾚｺｰﾄﾞ番号が不正です";
    // Twenty digits exceed even an unsigned 64-bit integer. The entry must still be reported as an
    // end out of range, neither wrapping to a small number nor counting as no number.
    QTest::newRow("past any number")
        << "1"
        << "99999999999999999999" << QList<int>{} << "末尾ﾚｺｰﾄﾞ番号が不正です";
    QTest::newRow("not a number") << "1"
                                  << "x" << QList<int>{}
                                  << "ﾚｺｰﾄﾞ番号には 0 以上の整数を入力してください";
    // A minus sign gets the same message as text that is no number, where 0 gets the range
    // message.
    QTest::newRow("negative") << "-1"
                              << "3" << QList<int>{}
                              << "ﾚｺｰﾄﾞ番号には 0 以上の整数を入力してください";
}

void ThlImportDlgTest::recordNumberSelection() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QList<int>, selected);
    QFETCH(QString, message);
    const std::string path = WriteMany(6);
    QVERIFY(FromMenu([&](CThlImportDlg* dialog) {
        Load(dialog, path);
        // Loading selects all six records; without this the selection command would have nothing
        // visible to do.
        Click(dialog, "unselectAll");
        QVERIFY(dialog->SelectedItems().isEmpty());
        Set(dialog, "recordFrom", from);
        Set(dialog, "recordTo", to);
        if (message.isEmpty()) {
            Click(dialog, "selectRecords");
            QCOMPARE(dialog->SelectedItems(), selected);
            // 解除 with the same numbers clears exactly those; the others keep their state.
            dialog->List()->selectRow(0);
            Click(dialog, "unselectRecords");
            QCOMPARE(dialog->SelectedItems(), QList<int>{0});
        } else {
            QCOMPARE(MessageOf(dialog, "selectRecords"), message);
            QVERIFY(dialog->SelectedItems().isEmpty());
            // Starting from a full selection, a refused command that cleared even one row would
            // show in the count of 6.
            Click(dialog, "selectAll");
            QCOMPARE(MessageOf(dialog, "unselectRecords"), message);
            QCOMPARE(dialog->SelectedItems().size(), 6);
        }
        Click(dialog, "cancel");
    }));
}

void ThlImportDlgTest::dateSelection_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("message");

    // Items 0 to 3 are of 2001-01-01 00:00, 2001-01-31 23:59, 2001-02-01 00:00, 2001-03-01 00:00.
    QTest::newRow("start in, end out") << "2001-01-01 00:00"
                                       << "2001-02-01 00:00" << QList<int>{0, 1} << QString();
    // An empty end means no limit on that side, so the last record is included as well.
    QTest::newRow("open end") << "2001-02-01 00:00"
                              << "" << QList<int>{2, 3} << QString();
    // The end is left out to the minute: item 1 is of exactly 2001-01-31 23:59 and is not
    // selected, which leaves item 0.
    QTest::newRow("open start") << ""
                                << "2001-01-31 23:59" << QList<int>{0} << QString();
    QTest::newRow("bad start") << "2001-13-01"
                               << "" << QList<int>{} << "先頭日時が不正です";
    // A real calendar date, but it is the zero point of OLE dates, and as a start it is refused
    // just like text that is no date.
    QTest::newRow("zero start") << "1899-12-30 00:00"
                                << "" << QList<int>{} << "先頭日時が不正です";
    QTest::newRow("bad end") << ""
                             << "tomorrow" << QList<int>{} << "末尾日時が不正です";
}

void ThlImportDlgTest::dateSelection() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QList<int>, selected);
    QFETCH(QString, message);
    CPair pair;
    pair.Add(Record("JA1AAA", 101, 1, 1, 0, 0), "", "", "");
    pair.Add(Record("JA1BBB", 101, 1, 31, 23, 59), "", "", "");
    pair.Add(Record("JA1CCC", 101, 2, 1, 0, 0), "", "", "");
    pair.Add(Record("JA1DDD", 101, 3, 1, 0, 0), "", "", "");
    const std::string path = Write(pair);
    QVERIFY(FromMenu([&](CThlImportDlg* dialog) {
        Load(dialog, path);
        Click(dialog, "unselectAll");
        Set(dialog, "dateFrom", from);
        Set(dialog, "dateTo", to);
        if (message.isEmpty()) {
            Click(dialog, "selectDates");
            QCOMPARE(dialog->SelectedItems(), selected);
            // The same range is now taken away from a full selection, which must leave its
            // complement: with items 0 and 1 in the range, 2 and 3 stay.
            Click(dialog, "selectAll");
            Click(dialog, "unselectDates");
            QList<int> rest{0, 1, 2, 3};
            for (int item : selected) rest.removeOne(item);
            QCOMPARE(dialog->SelectedItems(), rest);
        } else {
            QCOMPARE(MessageOf(dialog, "selectDates"), message);
            QVERIFY(dialog->SelectedItems().isEmpty());
        }
        Click(dialog, "cancel");
    }));
}

void ThlImportDlgTest::filesThatCannotBeReadSayWhyAndKeepTheList() {
    CPair good;
    good.Add(Record("JA1AAA"), "", "", "");
    good.Add(Record("JA1BBB"), "", "", "");
    const std::string path = Write(good);
    // Long enough not to be refused merely for being empty, but with nothing in it that a Hamlog
    // header would have. Its .dbr exists, so a missing partner cannot be the reason for the
    // refusal.
    m_files.WriteBytes("other.dbs", std::string(600, 'x'));
    m_files.WriteBytes("other.dbr", "");
    // A good .dbs written without its .DBR, so the missing partner is the one thing wrong with it.
    m_files.WriteBytes("lonely.dbs", good.Dbs());
    CPair shortPair;
    shortPair.Add(Record("JA1AAA"), "", "", "");
    shortPair.Add(Record("JA1BBB"), "", "", "");
    // The header now claims three records while two were added, as in a file cut off after its
    // second record.
    shortPair.headerCount = 3;
    const std::string cut = Write(shortPair, "cut");

    QVERIFY(FromMenu([&](CThlImportDlg* dialog) {
        Set(dialog, "fileName", QString());
        QCOMPARE(MessageOf(dialog, "load"), QStringLiteral("ﾌｧｲﾙ名を指定してください"));
        Load(dialog, path);
        QCOMPARE(ListRows(dialog), 2);

        // The name is set and the button pressed in two steps, not through Load(), because
        // MessageOf has to press the button itself to catch the message.
        Set(dialog, "fileName", QString::fromStdString(m_files.File("other.dbs")));
        QVERIFY(
            MessageOf(dialog, "load").contains(QStringLiteral("ﾊﾑﾛｸﾞのﾃﾞｰﾀﾌｧｲﾙではありません")));
        Set(dialog, "fileName", QString::fromStdString(m_files.File("lonely.dbs")));
        QVERIFY(MessageOf(dialog, "load").contains(QStringLiteral("lonely.dbr")));
        // Each refusal left the pair read before in the list.
        QCOMPARE(ListRows(dialog), 2);
        QCOMPARE(Text(dialog, "recordCount"), QStringLiteral("2"));
        QCOMPARE(Cell(dialog, 1, 1), QStringLiteral("JA1BBB"));

        // A .DBS file that ends before its header's count is reported, and its whole records
        // are listed.
        Set(dialog, "fileName", QString::fromStdString(cut));
        // Unlike the refusals above, this message goes with a successful reading: the two whole
        // records are listed although a third was announced.
        QVERIFY(MessageOf(dialog, "load").contains(QString::fromStdString(cut)));
        QCOMPARE(ListRows(dialog), 2);
        Click(dialog, "cancel");
    }));
}

// The .DBR file ends inside the sixth character of the second record's QTH: reading says so, and
// the import stores what lies before that character, the first record whole.
void ThlImportDlgTest::aCutDbrSaysSoAndItsTextsEndBetweenCharacters() {
    CPair pair;
    pair.Add(Record("JA1AAA"), OrvUtf8ToCp932("千代田区"), "R1", "R2");
    pair.Add(Record("JA1BBB"), OrvUtf8ToCp932("東京都世田谷区"), OrvUtf8ToCp932("ﾃｽﾄ"), "");
    // Counts back from the end of the file: 3 bytes of half-width ﾃｽﾄ, 14 bytes for the seven
    // two-byte characters of the QTH, and the 3 bytes standing before the texts. What remains is
    // where the second record's entry begins.
    const std::size_t secondEntry = pair.Dbr().size() - 3 - 14 - 3;
    // Keeps the 3 leading bytes and 11 of the QTH's 14: five whole characters in 10 bytes and the
    // first byte of the sixth. Rem1 is lost altogether.
    pair.Dbr().resize(secondEntry + 3 + 11);
    const std::string path = Write(pair, "cut");
    QString message;
    QVERIFY(FromMenu([&](CThlImportDlg* dialog) {
        Set(dialog, "fileName", QString::fromStdString(path));
        message = MessageOf(dialog, "load");
        QCOMPARE(ListRows(dialog), 2);
        Click(dialog, "import");
        Click(dialog, "done");
    }));
    // The message names the .DBR, though the user entered the .dbs, and counts one record, as the
    // first entry lies wholly before the cut.
    QCOMPARE(message, QString::fromStdString(m_files.File("cut.DBR")) +
                          QStringLiteral(" は途中で切れています｡\n1 件のﾚｺｰﾄﾞは QTH､Rem1､Rem2 "
                                         "の全部または一部を読み込めませんでした｡"));
    const QStringList rows = import_test::LogRows(Log().Doc(), [](const CQsoRecord& r) {
        return r.CALL + " " + r.QTH + "|" + r.REM1 + "|" + r.REM2;
    });
    // The second QTH stops after its fifth character; the odd eleventh byte must not reach the log
    // as half a character.
    QCOMPARE(rows, (QStringList{"JA1AAA 千代田区|R1|R2", "JA1BBB 東京都世田||"}));
}

void ThlImportDlgTest::stoppingAsksAndYesUndoesTheDialogsEarlierImport() {
    // Enough records for two interruptions, near 100 and some 50 records later, to come long
    // before the run would end by itself.
    const std::string path = WriteMany(3000);
    // Shared pointers, because the nested handlers run later and hold copies: each must write to
    // the same list and number that the test reads at the end.
    auto questions = std::make_shared<QStringList>();
    auto afterNo = std::make_shared<int>(0);
    QVERIFY(FromMenu([=, this](CThlImportDlg* dialog) {
        Load(dialog, path);
        // A first, finished import of ten records gives the later abort something earlier to undo.
        Set(dialog, "recordFrom", "1");
        Set(dialog, "recordTo", "10");
        Click(dialog, "unselectAll");
        Click(dialog, "selectRecords");
        Click(dialog, "import");
        QCOMPARE(dialog->ImportedCount()->text(), QStringLiteral("10"));

        Click(dialog, "selectAll");
        // Escape during the run asks; No lets it go on.
        DuringImport(dialog, 100, [=] {
            WhenShown<QMessageBox>([=](QMessageBox* box) {
                *questions << box->text();
                QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
                box->button(QMessageBox::No)->click();
            });
            QTest::keyClick(dialog, Qt::Key_Escape);
            // Placed from inside the first interruption and 50 records ahead of it, so it can be
            // reached just when No really let the run go on.
            DuringImport(dialog, dialog->Progressed().index + 50, [=] {
                *afterNo = dialog->Progressed().index;
                WhenShown<QMessageBox>([=](QMessageBox* box) {
                    *questions << box->text();
                    box->button(QMessageBox::Yes)->click();
                });
                Click(dialog, "abort");
            });
        });
        Click(dialog, "import");
        QVERIFY(!dialog->IsImporting());
        QVERIFY(dialog->isVisible());
        // Read after the click on "import" has returned, so this is where the run stopped for
        // good.
        const int stoppedAt = dialog->ExaminedCount()->text().toInt();
        QVERIFY2(stoppedAt < 3000, qPrintable(QString::number(stoppedAt)));
        // The run cannot have stopped before the record at which the second question came up.
        QVERIFY(stoppedAt >= *afterNo);
        // The log lost the first run's rows too; the dialog goes on from there.
        QCOMPARE(Rows().size(), 0);
        Click(dialog, "done");
    }));
    QCOMPARE(*questions, (QStringList{"中断してもよろしいですか？", "中断してもよろしいですか？"}));
    QCOMPARE(Rows().size(), 0);
    QCOMPARE(Log().Doc().RowCount(), 0L);
}

void ThlImportDlgTest::cancelDiscardsWhatTheDialogImported() {
    CPair pair;
    pair.Add(Record("JA1AAA"), "", "", "");
    QCOMPARE(ImportAll(Write(pair), false), QStringLiteral("1"));
    QCOMPARE(Rows().size(), 0);
    // The close box is cancel too.
    QVERIFY(FromMenu([&](CThlImportDlg* dialog) {
        Load(dialog, m_files.File("log.dbs"));
        Click(dialog, "import");
        dialog->close();
    }));
    QCOMPARE(Rows().size(), 0);
    QCOMPARE(ImportAll(m_files.File("log.dbs")), QStringLiteral("1"));
    QCOMPARE(Rows().size(), 1);
}

void ThlImportDlgTest::browseReadsTheChosenFile() {
    CPair pair;
    pair.Add(Record("JA1AAA"), "", "", "");
    const std::string path = Write(pair);
    QVERIFY(FromMenu([&](CThlImportDlg* dialog) {
        CFileChooserScript chooser([&](CFileChooser& shown) -> std::optional<QString> {
            [&] {
                QCOMPARE(shown.fileMode(), QFileDialog::ExistingFile);
                QCOMPARE(shown.defaultSuffix(), QStringLiteral("DBS"));
                QVERIFY(shown.nameFilters().first().contains(QStringLiteral("*.dbs")));
                // Named as given, the patterns not repeated.
                QCOMPARE(ShownFilterNames(shown),
                         QStringList({QStringLiteral("ﾊﾑﾛｸﾞﾃﾞｰﾀ *.DBS"),
                                      QStringLiteral("すべてのﾌｧｲﾙ *.*")}));
            }();
            return QString::fromStdString(path);
        });
        Click(dialog, "browse");
        QCOMPARE(Text(dialog, "fileName"), QString::fromStdString(path));
        QCOMPARE(ListRows(dialog), 1);
        Click(dialog, "cancel");
    }));
}

void ThlImportDlgTest::controlsFitAndShowTheJapaneseFace() {
    CImportModel model(CImportModel::hamlog, Log().Doc());
    CThlImportDlg dialog(model);
    CPair pair;
    CRecordBytes first = Record("JA1AAA", 101, 4, 1, 12, 30);
    first.Name(OrvUtf8ToCp932("ﾀﾛｳ")).Locator("PM95");
    pair.Add(first, OrvUtf8ToCp932("横浜市"), OrvUtf8ToCp932("ﾘｸﾞ 100W"), "");
    pair.Add(Record("JA2BBB").Portable("2"), OrvUtf8ToCp932("名古屋市"), "", "");
    pair.Add(Record("JA3CCC").State('*'), "", "", "");
    Child<QLineEdit>(&dialog, "fileName")->setText(QString::fromStdString(Write(pair)));
    dialog.Load();
    import_test::CountAMillion(&dialog);
    if (QTest::currentTestFailed()) return;
    CheckLayoutAndSave(dialog, QStringLiteral("thl-import"));
    QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(QFontInfo(dialog.List()->font()).family(), QStringLiteral("IPAGothic"));
}

QTEST_MAIN(ThlImportDlgTest)
#include "ThlImportDlgTest.moc"
