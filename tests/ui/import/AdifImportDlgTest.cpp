// The ADIF import in the running program: the dialog reached through its menu command, files
// written as other programs write them (no header, lower-case tags, lengths counted in
// characters, a record that is no QSO), the summary after 取り込み, the duplicate window the
// log keeps, and ｷｬﾝｾﾙ taking back what the dialog added.

#include <QCheckBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "support/ImportDialogs.h"
#include "support/LogWindow.h"
#include "support/QtTestSupport.h"
#include "support/TempDir.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/common/ReportList.h"
#include "ui/import/AdifImportDlg.h"

namespace {

using import_test::Cell;
using import_test::Child;
using import_test::Click;
using import_test::MessageOf;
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
    // Reads the file, imports every record and closes the dialog with 完了 or ｷｬﾝｾﾙ; the
    // summary shown after the import.
    QString ImportAll(const std::string& path, bool keep = true) {
        auto summary = std::make_shared<QString>(QStringLiteral("<no dialog>"));
        const bool shown = FromMenu([=](CAdifImportDlg* dialog) {
            Load(dialog, path);
            *summary = MessageOf(dialog, "import");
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
    void controlsFitAndShowTheJapaneseFace();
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
        for (int i = 0; i < 22; ++i) {
            visited << dialog->focusWidget()->objectName();
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, QString::fromLatin1("fileName browse recordCount refusedCount load list "
                                              "selectAll unselectAll dateFrom dateTo selectDates "
                                              "unselectDates recordFrom recordTo selectRecords "
                                              "unselectRecords duplicates duplicateMinutes import "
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
        QCOMPARE(MessageOf(dialog, "import"),
                 QStringLiteral("追加したQSO: 3 件\n"
                                "重複のため追加しなかったQSO: 0 件\n"
                                "取り込めなかったﾚｺｰﾄﾞ: 1 件\n\n"
                                "取り込めなかった理由:\n"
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
        QCOMPARE(MessageOf(dialog, "import"), QStringLiteral("追加したQSO: 1 件\n"
                                                             "重複のため追加しなかったQSO: 2 件\n"
                                                             "取り込めなかったﾚｺｰﾄﾞ: 0 件"));
        Click(dialog, "cancel");
    }));
    QCOMPARE(Log().Doc().AdifDuplicateMinutes(), 1);
    QCOMPARE(Rows().size(), 3);
    QVERIFY(FromMenu([&](CAdifImportDlg* dialog) {
        QCOMPARE(Child<QSpinBox>(dialog, "duplicateMinutes")->value(), 1);
        Child<QSpinBox>(dialog, "duplicateMinutes")->setValue(3);
        Load(dialog, other);
        QCOMPARE(MessageOf(dialog, "import"), QStringLiteral("追加したQSO: 0 件\n"
                                                             "重複のため追加しなかったQSO: 3 件\n"
                                                             "取り込めなかったﾚｺｰﾄﾞ: 0 件"));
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
        QVERIFY(MessageOf(dialog, "import").startsWith(QStringLiteral("追加したQSO: 3 件")));
        dialog->close();
    }));
    QCOMPARE(Rows().size(), 0);
}

void AdifImportDlgTest::controlsFitAndShowTheJapaneseFace() {
    CImportModel model(CImportModel::adif, Log().Doc());
    CAdifImportDlg dialog(model);
    Set(&dialog, "fileName", QString::fromStdString(Write("wsjtx_log.adi", kWsjtxLog)));
    dialog.Load();
    Child<QSpinBox>(&dialog, "duplicateMinutes")->setValue(1440);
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
    QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(QFontInfo(dialog.List()->font()).family(), QStringLiteral("IPAGothic"));
}

QTEST_MAIN(AdifImportDlgTest)
#include "AdifImportDlgTest.moc"
