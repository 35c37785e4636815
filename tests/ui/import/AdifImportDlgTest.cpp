// The ADIF import in the running program: the dialog reached through its menu command, files
// written as other programs write them (no header, lower-case tags, lengths counted in
// characters, a record that is no QSO), the list of what 取り込み skipped and refused and its
// saving, the duplicate window the log keeps and the band and mode it compares, the modes'
// spelling preset to the log's own, and ｷｬﾝｾﾙ taking back what the dialog added.

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "support/ImportDialogs.h"
#include "support/LogWindow.h"
#include "support/QtTestSupport.h"
#include "support/TempDir.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/common/ReportList.h"
#include "ui/import/AdifImportDlg.h"
#include "ui/import/AdifImportReportDlg.h"

namespace {

using import_test::Cell;
using import_test::Child;
using import_test::Click;
using import_test::Set;
using import_test::Text;

// As a digital-mode program writes its log: no header, lower-case tags, UTF-8 with the
// comment's length counted in characters; the second record has no call sign.
const std::string kWsjtxLog =
    "<call:6>JA1AAA <gridsquare:4>PM95 <mode:3>FT8 <rst_sent:3>-10 <rst_rcvd:3>-15 "
    "<qso_date:8>20240601 <time_on:6>123015 <freq:9>14.074512 <comment:6>ﾘｸﾞ 東京 <eor>\n"
    "<gridsquare:4>QM06 <mode:3>FT8 <qso_date:8>20240601 <time_on:6>124000 <eor>\n"
    "<call:8>JA2BBB/3 <mode:2>CW <rst_sent:3>599 <rst_rcvd:3>579 <qso_date:8>20240601 "
    "<time_on:4>1530 <band:3>40m <eor>\n"
    "<CALL:6>7K1CCC <MODE:3>SSB <QSO_DATE:8>20240602 <TIME_ON:4>0000 <FREQ:5>7.100 <EOR>\n";

// The same QSOs as another program rounds them: a minute later, or earlier.
const std::string kOtherProgramsLog =
    "<call:6>JA1AAA<mode:3>FT8<qso_date:8>20240601<time_on:4>1231<freq:6>14.074<eor>"
    "<call:8>JA2BBB/3<mode:2>CW<qso_date:8>20240601<time_on:4>1529<band:3>40m<eor>"
    "<call:6>7K1CCC<mode:3>SSB<qso_date:8>20240601<time_on:4>2358<freq:5>7.100<eor>";

// A LoTW report: two of the log's QSOs confirmed (one a minute later than the log has it) and
// one QSO the log does not hold.
const std::string kLotwReport =
    "<PROGRAMID:4>LoTW<eoh>\n"
    "<CALL:6>JA1AAA<BAND:3>20m<MODE:3>FT8<QSO_DATE:8>20240601<TIME_ON:6>123100"
    "<QSL_RCVD:1>Y<QSLRDATE:8>20240710<eor>\n"
    "<CALL:6>JA2BBB<BAND:3>40m<MODE:2>CW<QSO_DATE:8>20240601<TIME_ON:6>153000"
    "<QSL_RCVD:1>Y<QSLRDATE:8>20240711<eor>\n"
    "<CALL:6>JA9ZZZ<BAND:3>15m<MODE:3>SSB<QSO_DATE:8>20240602<TIME_ON:6>010000"
    "<QSL_RCVD:1>Y<QSLRDATE:8>20240712<eor>\n";

// One station on 40 m CW, 20 m CW and 15 m SSB within five minutes: three QSOs.
const std::string kThreeBands =
    "<call:6>JA1BND <qso_date:8>20240601 <time_on:4>1200 <freq:5>7.010 <mode:2>CW <eor>\n"
    "<call:6>JA1BND <qso_date:8>20240601 <time_on:4>1203 <freq:6>14.025 <mode:2>CW <eor>\n"
    "<call:6>JA1BND <qso_date:8>20240601 <time_on:4>1205 <freq:6>21.300 <mode:3>SSB <eor>\n";

// The outcome shown after 取り込み, answered with OK: the counts, then the list's lines.
struct COutcome {
    QString counts = QStringLiteral("<no dialog>");
    QStringList lines;

    QString Text() const {
        return lines.isEmpty() ? counts : counts + QStringLiteral("\n\n") + lines.join('\n');
    }
};

// Clicks 取り込み and reads the outcome the import shows, then closes it; inspect, when given,
// sees the outcome's window first.
COutcome ImportOutcome(QDialog* dialog,
                       std::function<void(CAdifImportReportDlg*)> inspect = nullptr) {
    auto outcome = std::make_shared<COutcome>();
    WhenShown<CAdifImportReportDlg>([outcome, inspect](CAdifImportReportDlg* report) {
        outcome->counts = Child<QLabel>(report, "counts")->text();
        const QAbstractItemModel* list = Child<QListView>(report, "report")->model();
        for (int i = 0; i < list->rowCount(); ++i)
            outcome->lines << list->index(i, 0).data().toString();
        if (inspect) inspect(report);
        Click(report, "ok");
    });
    Click(dialog, "import");  // the outcome is modal: answered before the click returns
    return *outcome;
}

}  // namespace

class AdifImportDlgTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CLogWindow> m_log;
    CTempDir m_files;

    CLogWindow& Log() { return *m_log; }

    std::string Write(const char* name, const std::string& bytes) {
        m_files.WriteBytes(name, bytes);
        return m_files.File(name);
    }
    [[nodiscard]] bool FromMenu(std::function<void(CAdifImportDlg*)> handler) {
        return import_test::FromMenu<CAdifImportDlg>(Log(), ID_IMPORT_ADIF, handler);
    }
    // Runs an SQL statement on the log as SQL文の実行 does.
    void Sql(const std::string& statement) { QCOMPARE(Log().Doc().ExecuteDirectSql(statement), 0); }
    static void Load(CAdifImportDlg* dialog, const std::string& path) {
        Set(dialog, "fileName", QString::fromStdString(path));
        Click(dialog, "load");
    }
    // The log's rows in number order: number, call, portable, date, His, My, freq, mode, Rem1.
    QStringList Rows() {
        return import_test::LogRows(Log().Doc(), [](const CQsoRecord& r) {
            return std::to_string(r.NO) + " " + r.CALL + " " + r.PTBL + " " +
                   r.DATE.Format("%Y-%m-%d %H:%M:%S") + " " + r.HIS + " " + r.MY + " " + r.FREQ +
                   " " + r.MODE + " " + r.REM1;
        });
    }
    // The log's rows with their QSL marks: number, call, date, freq, mode, QSL|SND|RCV|Rem1.
    QStringList Marks() {
        return import_test::LogRows(Log().Doc(), [](const CQsoRecord& r) {
            return std::to_string(r.NO) + " " + r.CALL + " " + r.DATE.Format("%Y-%m-%d %H:%M") +
                   " " + r.FREQ + " " + r.MODE + " " + r.QSL + "|" + r.SEND + "|" + r.RCV + "|" +
                   r.REM1;
        });
    }
    // Three QSOs the LoTW report confirms two of.
    void StoreThreeQsos() {
        Sql("INSERT INTO [JA1ABC] ([NO], [CALL], [DATE], [FREQ], [MODE], [QSL], [REM1]) VALUES "
            "(1, 'JA1AAA', '2024-06-01 21:30:15', '14.074512', 'FT8', 'J', 'ﾘｸﾞ'), "
            "(2, 'JA2BBB', '2024-06-02 00:30:00', '7.0', 'A1', 'J', NULL), "
            "(3, '7K1CCC', '2024-06-02 09:00:00', '7.100', 'A3J', 'J', NULL)");
    }
    // Reads the file, imports every record and closes the dialog with 完了 or ｷｬﾝｾﾙ; the
    // summary shown after the import.
    QString ImportAll(const std::string& path, bool keep = true) {
        auto summary = std::make_shared<QString>(QStringLiteral("<no dialog>"));
        const bool shown = FromMenu([=](CAdifImportDlg* dialog) {
            Load(dialog, path);
            *summary = ImportOutcome(dialog).Text();
            Click(dialog, keep ? "done" : "cancel");
        });
        return shown ? *summary : QStringLiteral("<no dialog>");
    }

private slots:
    void init() {
        m_log = std::make_unique<CLogWindow>();
        QVERIFY(m_log->ready);
    }
    void cleanup() { m_log.reset(); }

    void opensFromTheMaintenanceMenuWithItsPresets();
    void readsAFileAsProgramsWriteItAndDoneKeepsTheQsos();
    void aSecondImportWithTheCheckAddsNothingAndTheLogKeepsTheWindow();
    void cancelTakesBackWhatTheDialogAdded();
    void oneStationOnThreeBandsIsThreeQsosAndTheSkippedAreListedAndSaved();
    void theModesGoInAsTheLogSpellsThem_data();
    void theModesGoInAsTheLogSpellsThem();
    void controlsFitAndShowTheJapaneseFace();
    void aFileWithoutRecordsSaysSoAndListsNothing();
    void confirmationsMarkTheirQsosReceivedAndLeaveTheRestAsItStands();
    void cancelTakesTheMarksBackAndTheUnmatchedAreAddedWhenAsked();
};

void AdifImportDlgTest::opensFromTheMaintenanceMenuWithItsPresets() {
    QAction* item = Log().MenuAction(ID_IMPORT_ADIF);
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("ADIF ﾌｧｲﾙのｲﾝﾎﾟｰﾄ(&A)"));
    const std::string path = Write("wsjtx_log.ADI", kWsjtxLog);
    QVERIFY(FromMenu([&](CAdifImportDlg* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("ADIF ﾌｧｲﾙのｲﾝﾎﾟｰﾄ"));
        // An empty log: nothing to find duplicates in.
        QVERIFY(!Child<QCheckBox>(dialog, "duplicates")->isChecked());
        QCOMPARE(Child<QSpinBox>(dialog, "duplicateMinutes")->value(), 10);
        QVERIFY(!dialog->AbortButton()->isEnabled());
        // Tab goes through the controls as they stand, row by row, the window after the check.
        QStringList visited;
        Child<QWidget>(dialog, "fileName")->setFocus();
        for (int i = 0; i < 24; ++i) {
            visited << dialog->focusWidget()->objectName();
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, QString::fromLatin1("fileName browse recordCount refusedCount load list "
                                              "selectAll unselectAll dateFrom dateTo selectDates "
                                              "unselectDates recordFrom recordTo selectRecords "
                                              "unselectRecords modeSpelling importAction "
                                              "duplicates "
                                              "duplicateMinutes import "
                                              "done cancel fileName")
                              .split(QLatin1Char(' ')));

        CFileChooserScript chooser([&](CFileChooser& shown) -> std::optional<QString> {
            [&] {
                QCOMPARE(shown.fileMode(), QFileDialog::ExistingFile);
                QCOMPARE(shown.defaultSuffix(), QStringLiteral("adi"));
                QCOMPARE(shown.nameFilters(),
                         (QStringList{QStringLiteral("ADIF ﾌｧｲﾙ *.ADI;*.ADIF;*.ADX (*.ADI *.adi "
                                                     "*.ADIF *.adif *.ADX *.adx)"),
                                      QStringLiteral("すべてのﾌｧｲﾙ *.* (*.*)")}));
            }();
            return QString::fromStdString(path);
        });
        Click(dialog, "browse");
        QCOMPARE(Text(dialog, "recordCount"), QStringLiteral("4"));
        Click(dialog, "cancel");
    }));
}

void AdifImportDlgTest::readsAFileAsProgramsWriteItAndDoneKeepsTheQsos() {
    QCOMPARE(
        Log().Doc().ExecuteDirectSql("INSERT INTO [JA1ABC] ([NO], [CALL]) VALUES (57, 'JA9ZZZ')"),
        0);
    const std::string path = Write("wsjtx_log.adi", kWsjtxLog);
    QVERIFY(FromMenu([&](CAdifImportDlg* dialog) {
        Load(dialog, path);
        QCOMPARE(Text(dialog, "recordCount"), QStringLiteral("4"));
        QCOMPARE(Text(dialog, "refusedCount"), QStringLiteral("1"));
        QCOMPARE(Text(dialog, "recordTo"), QStringLiteral("4"));
        QCOMPARE(dialog->SelectedItems(), (QList<int>{0, 1, 2, 3}));
        // The list shows the QSOs as the log will hold them, His the report sent.
        QCOMPARE(Cell(dialog, 0, 1), QStringLiteral("JA1AAA"));
        QCOMPARE(Cell(dialog, 0, 5), QStringLiteral("24-06-01 21:30"));
        QCOMPARE(Cell(dialog, 0, 6), QStringLiteral("-10"));
        QCOMPARE(Cell(dialog, 0, 7), QStringLiteral("-15"));
        QCOMPARE(Cell(dialog, 0, 13), QStringLiteral("ﾘｸﾞ 東京"));
        QCOMPARE(Cell(dialog, 1, 0), QStringLiteral("2*"));
        QCOMPARE(Cell(dialog, 1, 13),
                 QStringLiteral("wsjtx_log.adi の 2 件目のﾚｺｰﾄﾞにはｺｰﾙｻｲﾝがありません｡"));
        QCOMPARE(Cell(dialog, 2, 1), QStringLiteral("JA2BBB/3"));
        // The log holds a QSO: the check is on, and finds none of these.
        QVERIFY(Child<QCheckBox>(dialog, "duplicates")->isChecked());
        QCOMPARE(ImportOutcome(dialog).Text(),
                 QStringLiteral("追加したQSO: 3 件\n"
                                "重複のため追加しなかったQSO: 0 件\n"
                                "取り込めなかったﾚｺｰﾄﾞ: 1 件\n\n"
                                "wsjtx_log.adi の 2 件目のﾚｺｰﾄﾞにはｺｰﾙｻｲﾝがありません｡"));
        QCOMPARE(dialog->ImportedCount()->text(), QStringLiteral("3"));
        Click(dialog, "done");
    }));
    QCOMPARE(Rows(), (QStringList{"57 JA9ZZZ       ",
                                  "58 JA1AAA  2024-06-01 21:30:15 -10 -15 14.074512 FT8 ﾘｸﾞ 東京",
                                  "59 JA2BBB 3 2024-06-02 00:30:00 599 579 7.0 A1 ",
                                  "60 7K1CCC  2024-06-02 09:00:00   7.100 A3J "}));
    QCOMPARE(Log().Doc().RowCount(), 4L);
}

void AdifImportDlgTest::aSecondImportWithTheCheckAddsNothingAndTheLogKeepsTheWindow() {
    QVERIFY(ImportAll(Write("wsjtx_log.adi", kWsjtxLog))
                .startsWith(QStringLiteral("追加したQSO: 3 件")));
    const std::string other = Write("other.adi", kOtherProgramsLog);
    QVERIFY(FromMenu([&](CAdifImportDlg* dialog) {
        QVERIFY(Child<QCheckBox>(dialog, "duplicates")->isChecked());
        // The operator narrows the window to a minute, typed into the box.
        auto* minutes = Child<QSpinBox>(dialog, "duplicateMinutes");
        minutes->setFocus();
        minutes->selectAll();
        QTest::keyClicks(dialog->focusWidget(), QStringLiteral("1"));
        Load(dialog, other);
        const COutcome outcome = ImportOutcome(dialog);
        QCOMPARE(outcome.counts, QStringLiteral("追加したQSO: 1 件\n"
                                                "重複のため追加しなかったQSO: 2 件\n"
                                                "取り込めなかったﾚｺｰﾄﾞ: 0 件"));
        QCOMPARE(outcome.lines.size(), 2);
        Click(dialog, "cancel");
    }));
    QCOMPARE(Log().Doc().AdifDuplicateMinutes(), 1);
    QCOMPARE(Rows().size(), 3);
    QVERIFY(FromMenu([&](CAdifImportDlg* dialog) {
        QCOMPARE(Child<QSpinBox>(dialog, "duplicateMinutes")->value(), 1);
        Child<QSpinBox>(dialog, "duplicateMinutes")->setValue(3);
        Load(dialog, other);
        const COutcome outcome = ImportOutcome(dialog);
        QCOMPARE(outcome.counts, QStringLiteral("追加したQSO: 0 件\n"
                                                "重複のため追加しなかったQSO: 3 件\n"
                                                "取り込めなかったﾚｺｰﾄﾞ: 0 件"));
        QCOMPARE(outcome.lines.size(), 3);
        QCOMPARE(dialog->ImportedCount()->text(), QStringLiteral("0"));
        Click(dialog, "done");
    }));
    QCOMPARE(Rows().size(), 3);
    // The log's settings file keeps the window.
    QVERIFY(Log().Doc().OnSaveDocument(Log().LogPath()));
    QCOMPARE(COrvProfile(Log().LogPath()).GetInt("Option", "AdifDuplicateMinutes", -1), 3);
}

void AdifImportDlgTest::cancelTakesBackWhatTheDialogAdded() {
    const std::string path = Write("wsjtx_log.adi", kWsjtxLog);
    QVERIFY(ImportAll(path, false).startsWith(QStringLiteral("追加したQSO: 3 件")));
    QCOMPARE(Rows().size(), 0);
    QCOMPARE(Log().Doc().RowCount(), 0L);
    // The close box is cancel too.
    QVERIFY(FromMenu([&](CAdifImportDlg* dialog) {
        Load(dialog, path);
        QString pending;
        QVERIFY(ImportOutcome(dialog, [&](CAdifImportReportDlg* report) {
                    pending = Child<QLabel>(report, "pending")->text();
                }).counts.startsWith(QStringLiteral("追加したQSO: 3 件")));
        // Nothing is in the log before 完了, and the outcome says so.
        QCOMPARE(pending,
                 QStringLiteral("追加した QSO は 完了 でﾛｸﾞに記録され､ｷｬﾝｾﾙ で取り消されます｡"));
        dialog->close();
    }));
    QCOMPARE(Rows().size(), 0);
}

void AdifImportDlgTest::oneStationOnThreeBandsIsThreeQsosAndTheSkippedAreListedAndSaved() {
    // The log already holds a QSO, so the check is on.
    Sql("INSERT INTO [JA1ABC] ([NO], [CALL], [DATE], [FREQ], [MODE]) "
        "VALUES (1, 'JA9ZZZ', '2020-01-01 09:00:00', '7.050', 'A1')");
    const std::string three = Write("three.adi", kThreeBands);
    QVERIFY(FromMenu([&](CAdifImportDlg* dialog) {
        Load(dialog, three);
        QVERIFY(Child<QCheckBox>(dialog, "duplicates")->isChecked());
        QCOMPARE(Child<QSpinBox>(dialog, "duplicateMinutes")->value(), 10);
        const COutcome outcome = ImportOutcome(dialog);
        QCOMPARE(outcome.counts, QStringLiteral("追加したQSO: 3 件\n"
                                                "重複のため追加しなかったQSO: 0 件\n"
                                                "取り込めなかったﾚｺｰﾄﾞ: 0 件"));
        QCOMPARE(outcome.lines, QStringList());
        Click(dialog, "done");
    }));
    QCOMPARE(Rows(), (QStringList{"1 JA9ZZZ  2020-01-01 09:00:00   7.050 A1 ",
                                  "2 JA1BND  2024-06-01 21:00:00   7.010 A1 ",
                                  "3 JA1BND  2024-06-01 21:03:00   14.025 A1 ",
                                  "4 JA1BND  2024-06-01 21:05:00   21.300 A3J "}));

    // The same three again beside a fourth on another band and a record that is no QSO.
    const std::string again =
        Write("again.adi", kThreeBands +
                               "<call:6>JA1BND <qso_date:8>20240601 <time_on:4>1207 <freq:6>28.025 "
                               "<mode:2>CW <eor>\n<qso_date:8>20240601 <time_on:4>1208 <eor>\n");
    const std::string saved = m_files.File("again_取り込み結果.txt");
    QVERIFY(FromMenu([&](CAdifImportDlg* dialog) {
        Load(dialog, again);
        const COutcome outcome = ImportOutcome(dialog, [&](CAdifImportReportDlg* report) {
            CheckLayoutAndSave(*report, QStringLiteral("adif-import-report"));
            CFileChooserScript chooser([&](CFileChooser& shown) -> std::optional<QString> {
                if (shown.acceptMode() != QFileDialog::AcceptSave ||
                    shown.selectedFiles().value(0) != QString::fromStdString(saved))
                    return std::nullopt;
                return QString::fromStdString(saved);
            });
            Click(report, "save");
        });
        QCOMPARE(outcome.counts, QStringLiteral("追加したQSO: 1 件\n"
                                                "重複のため追加しなかったQSO: 3 件\n"
                                                "取り込めなかったﾚｺｰﾄﾞ: 1 件"));
        const QString tail = QStringLiteral(
            ": ﾛｸﾞに ±10 分以内の同じﾊﾞﾝﾄﾞ、同じﾓｰﾄﾞのQSOがあるため追加しませんでした｡");
        QCOMPARE(outcome.lines,
                 (QStringList{"1 件目のﾚｺｰﾄﾞ JA1BND 2024-06-01 21:00 7.010 A1" + tail,
                              "2 件目のﾚｺｰﾄﾞ JA1BND 2024-06-01 21:03 14.025 A1" + tail,
                              "3 件目のﾚｺｰﾄﾞ JA1BND 2024-06-01 21:05 21.300 A3J" + tail,
                              "again.adi の 5 件目のﾚｺｰﾄﾞにはｺｰﾙｻｲﾝがありません｡"}));
        std::ifstream in(saved, std::ios::binary);
        QVERIFY(in.is_open());
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        QCOMPARE(QString::fromStdString(text),
                 outcome.counts + "\n\n" + outcome.lines.join('\n') + "\n");
        Click(dialog, "done");
    }));
    QCOMPARE(Rows().size(), 5);
    QCOMPARE(Rows().last(), QStringLiteral("5 JA1BND  2024-06-01 21:07:00   28.025 A1 "));
}

void AdifImportDlgTest::theModesGoInAsTheLogSpellsThem_data() {
    QTest::addColumn<QString>("insert");       // rows put into the log first, or none
    QTest::addColumn<QStringList>("history");  // the Mode history, or the new log's
    QTest::addColumn<int>("preset");           // 0 ADIF's names, 1 the designators
    QTest::addColumn<QStringList>("modes");    // CW, SSB, FT4 and FM of the file as stored
    const QString twoWays = QStringLiteral(
        "INSERT INTO [JA1ABC] ([NO], [CALL], [MODE]) VALUES "
        "(1, 'JA9A', '%1'), (2, 'JA9B', '%1'), (3, 'JA9C', '%2'), "
        "(4, 'JA9D', 'FT8'), (5, 'JA9E', 'FT8'), (6, 'JA9F', 'FT8')");
    const QStringList names{"CW", "SSB", "FT4", "FM"};
    const QStringList designators{"A1", "A3J", "FT4", "F3"};
    QTest::newRow("a new log: the history's designators")
        << QString() << QStringList() << 1 << designators;
    QTest::newRow("an empty log whose history holds names")
        << QString() << QStringList{"CW", "SSB", "FT8"} << 0 << names;
    QTest::newRow("most rows in names") << twoWays.arg("CW", "A3J") << QStringList() << 0 << names;
    QTest::newRow("most rows in designators")
        << twoWays.arg("A3J", "CW") << QStringList{"CW", "SSB"} << 1 << designators;
}

void AdifImportDlgTest::theModesGoInAsTheLogSpellsThem() {
    QFETCH(QString, insert);
    QFETCH(QStringList, history);
    QFETCH(int, preset);
    QFETCH(QStringList, modes);
    if (!insert.isEmpty()) Sql(insert.toStdString());
    if (!history.isEmpty()) {
        CHistoryList& entries = Log().Doc().History(CKorvaneDoc::historyMode);
        entries.clear();
        for (const QString& entry : history) entries.push_back(entry.toStdString());
    }
    const int before = static_cast<int>(Log().Doc().RowCount());
    const std::string path = Write(
        "modes.adi",
        "<call:5>JA1CW <qso_date:8>20240601 <time_on:4>1200 <mode:2>CW <eor>\n"
        "<call:6>JA1SSB <qso_date:8>20240601 <time_on:4>1201 <mode:3>SSB <submode:3>USB <eor>\n"
        "<call:6>JA1FT4 <qso_date:8>20240601 <time_on:4>1202 <mode:4>MFSK <submode:3>FT4 <eor>\n"
        "<call:5>JA1FM <qso_date:8>20240601 <time_on:4>1203 <mode:2>FM <eor>\n");
    const QStringList other =
        preset == 0 ? QStringList{"A1", "A3J", "FT4", "F3"} : QStringList{"CW", "SSB", "FT4", "FM"};
    QVERIFY(FromMenu([&](CAdifImportDlg* dialog) {
        auto* spelling = Child<QComboBox>(dialog, "modeSpelling");
        QCOMPARE(spelling->currentIndex(), preset);
        Load(dialog, path);
        const auto listed = [dialog] {
            QStringList shown;
            for (int row = 0; row < 4; ++row) shown << Cell(dialog, row, 9);
            return shown;
        };
        QCOMPARE(listed(), modes);
        // The other choice shows the other spelling, and back.
        spelling->setCurrentIndex(1 - preset);
        QCOMPARE(listed(), other);
        spelling->setCurrentIndex(preset);
        QCOMPARE(listed(), modes);
        QVERIFY(ImportOutcome(dialog).counts.startsWith(QStringLiteral("追加したQSO: 4 件")));
        Click(dialog, "done");
    }));
    QStringList stored;
    const QStringList rows = Rows();
    for (int i = before; i < rows.size(); ++i) stored << rows[i].section(' ', -2, -2);
    QCOMPARE(stored, modes);
}

void AdifImportDlgTest::controlsFitAndShowTheJapaneseFace() {
    CImportModel model(CImportModel::adif, Log().Doc());
    CAdifImportDlg dialog(model);
    Set(&dialog, "fileName", QString::fromStdString(Write("wsjtx_log.adi", kWsjtxLog)));
    dialog.Load();
    Child<QSpinBox>(&dialog, "duplicateMinutes")->setValue(1440);
    import_test::CountAMillion(&dialog);
    if (QTest::currentTestFailed()) return;
    CheckLayoutAndSave(dialog, QStringLiteral("adif-import"));
    // The window's box and the check box beside it show their whole texts.
    auto* minutes = Child<QSpinBox>(&dialog, "duplicateMinutes");
    QVERIFY2(minutes->sizeHint().width() <= minutes->width(),
             qPrintable(
                 QStringLiteral("%1 > %2").arg(minutes->sizeHint().width()).arg(minutes->width())));
    auto* check = Child<QCheckBox>(&dialog, "duplicates");
    QVERIFY(check->sizeHint().width() <= check->width());
    QVERIFY(check->geometry().right() < minutes->geometry().left());
    QVERIFY(minutes->geometry().right() < Child<QWidget>(&dialog, "import")->geometry().left());
    // Both spellings show whole, below the selection and above the 取り込み group.
    auto* spelling = Child<QComboBox>(&dialog, "modeSpelling");
    QVERIFY2(
        spelling->sizeHint().width() <= spelling->width(),
        qPrintable(
            QStringLiteral("%1 > %2").arg(spelling->sizeHint().width()).arg(spelling->width())));
    QVERIFY(spelling->geometry().top() > Child<QWidget>(&dialog, "recordTo")->geometry().bottom());
    QVERIFY(spelling->geometry().bottom() < check->geometry().top());
    QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(QFontInfo(dialog.List()->font()).family(), QStringLiteral("IPAGothic"));
}

// A file without one record: the dialog says so with the file's name, and the list and its
// count show that nothing was read.
void AdifImportDlgTest::aFileWithoutRecordsSaysSoAndListsNothing() {
    const std::string path = Write("wsjtx_log.adi", kWsjtxLog);
    const std::string notes = Write("notes.adi", "no ADIF here\n");
    QVERIFY(FromMenu([&](CAdifImportDlg* dialog) {
        Load(dialog, path);
        QCOMPARE(Text(dialog, "recordCount"), QStringLiteral("4"));
        Set(dialog, "fileName", QString::fromStdString(notes));
        QCOMPARE(import_test::MessageOf(dialog, "load"),
                 QStringLiteral("notes.adi にはQSOのﾚｺｰﾄﾞがありません｡"));
        QCOMPARE(Text(dialog, "recordCount"), QStringLiteral("0"));
        QCOMPARE(dialog->List()->model()->rowCount(), 0);
        Click(dialog, "cancel");
    }));
}

void AdifImportDlgTest::confirmationsMarkTheirQsosReceivedAndLeaveTheRestAsItStands() {
    StoreThreeQsos();
    const QStringList before = Marks();
    const std::string path = Write("lotwreport.adi", kLotwReport);
    QAction* item = Log().MenuAction(ID_QSL_MERGE);
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("LoTW, eQSL などの QSL 受領の取り込み(&M)..."));
    QVERIFY(import_test::FromMenu<CAdifImportDlg>(Log(), ID_QSL_MERGE, [&](CAdifImportDlg* dialog) {
        // The QSL menu opens the import to merge.
        QCOMPARE(Child<QComboBox>(dialog, "importAction")->currentIndex(), 1);
        Load(dialog, path);
        QString pending;
        const COutcome outcome = ImportOutcome(dialog, [&](CAdifImportReportDlg* report) {
            pending = Child<QLabel>(report, "pending")->text();
            QVERIFY(Child<QPushButton>(report, "addUnmatched")->isEnabled());
        });
        QCOMPARE(outcome.counts, QStringLiteral("受領にしたQSO: 2 件\n受領済みだったQSO: 0 件\n"
                                                "ﾛｸﾞにQSOがない確認: 1 件\n確認でないﾚｺｰﾄﾞ: 0 件\n"
                                                "取り込めなかったﾚｺｰﾄﾞ: 0 件"));
        QCOMPARE(outcome.lines,
                 QStringList{QStringLiteral(
                     "3 件目のﾚｺｰﾄﾞ JA9ZZZ 2024-06-02 10:00 21.0 A3J: ﾛｸﾞに ±10 分以内の"
                     "同じﾊﾞﾝﾄﾞ、同じﾓｰﾄﾞのQSOがありません｡")});
        QCOMPARE(pending, kAdifMergePending);
        Click(dialog, "done");
    }));
    QCOMPARE(Marks(), (QStringList{"1 JA1AAA 2024-06-01 21:30 14.074512 FT8 J||*|ﾘｸﾞ",
                                   "2 JA2BBB 2024-06-02 00:30 7.0 A1 J||*|", before[2]}));
    QCOMPARE(Log().Doc().RowCount(), 3L);
    // The same report again finds them received and marks nothing.
    QVERIFY(import_test::FromMenu<CAdifImportDlg>(Log(), ID_QSL_MERGE, [&](CAdifImportDlg* dialog) {
        Load(dialog, path);
        QVERIFY(ImportOutcome(dialog).counts.startsWith(
            QStringLiteral("受領にしたQSO: 0 件\n受領済みだったQSO: 2 件")));
        Click(dialog, "done");
    }));
}

void AdifImportDlgTest::cancelTakesTheMarksBackAndTheUnmatchedAreAddedWhenAsked() {
    StoreThreeQsos();
    const QStringList before = Marks();
    const std::string path = Write("lotwreport.adi", kLotwReport);
    // The ADIF import's own command, the merge chosen in it; the unmatched confirmation added,
    // then all of it cancelled.
    const auto mergeAndAdd = [&](CAdifImportDlg* dialog, QString& added) {
        auto* action = Child<QComboBox>(dialog, "importAction");
        QCOMPARE(action->currentIndex(), 0);
        action->setCurrentIndex(1);
        Load(dialog, path);
        WhenShown<CAdifImportReportDlg>([&added](CAdifImportReportDlg* merged) {
            WhenShown<CAdifImportReportDlg>([&added](CAdifImportReportDlg* report) {
                added = Child<QLabel>(report, "counts")->text();
                Click(report, "ok");
            });
            Click(merged, "addUnmatched");
        });
        Click(dialog, "import");
    };
    QVERIFY(FromMenu([&](CAdifImportDlg* dialog) {
        QString added;
        mergeAndAdd(dialog, added);
        QCOMPARE(added, QStringLiteral("追加したQSO: 1 件\n重複のため追加しなかったQSO: 0 件\n"
                                       "取り込めなかったﾚｺｰﾄﾞ: 0 件"));
        QCOMPARE(Marks().size(), 4);
        Click(dialog, "cancel");
    }));
    QCOMPARE(Marks(), before);
    QCOMPARE(Log().Doc().RowCount(), 3L);

    QVERIFY(FromMenu([&](CAdifImportDlg* dialog) {
        QString added;
        mergeAndAdd(dialog, added);
        QVERIFY(added.startsWith(QStringLiteral("追加したQSO: 1 件")));
        Click(dialog, "done");
    }));
    // The confirmation added is a QSO received, numbered on from the log's.
    QCOMPARE(Marks(), (QStringList{"1 JA1AAA 2024-06-01 21:30 14.074512 FT8 J||*|ﾘｸﾞ",
                                   "2 JA2BBB 2024-06-02 00:30 7.0 A1 J||*|", before[2],
                                   "4 JA9ZZZ 2024-06-02 10:00 21.0 A3J ||*|"}));
}

QTEST_MAIN(AdifImportDlgTest)
#include "AdifImportDlgTest.moc"
