// The ADIF export in the running program: the dialog reached through its menu command, the file
// named through the save chooser, the file read back row for row, the rows selected in the log
// list with Ctrl+click, 中断 during a large export, a link placed where the temporary file once
// was, both spellings of a mode, and a file that cannot be written.

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "export/AdifExportModel.h"
#include "import/AdifQso.h"
#include "import/AdifReader.h"
#include "support/ImportDialogs.h"
#include "support/ProgramOnLog.h"
#include "support/QtTestSupport.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/common/JapaneseDesktop.h"
#include "ui/export/AdifExportDlg.h"
#include "ui/views/LoglistView.h"

namespace {

using import_test::AnswerMessage;
using import_test::Child;
using import_test::Click;
using import_test::Set;

// Three QSOs, the kanji of an operator's log in Name, QTH and both remarks, a portable suffix, a
// code and the QSL marks.
std::vector<CQsoRecord> Qsos() {
    CQsoRecord a = MakeTestQso("JA1AAA", 1, "A3J");
    a.NAME = "山田 太郎";
    a.QTH = "東京都千代田区";
    a.REM1 = "移動運用 <eor>";
    a.REM2 = "髙橋さんと";
    a.PTBL = "1";
    a.CODE = "100101";
    a.HIS = "59";
    a.MY = "57";
    a.SEND = "*";
    CQsoRecord b = MakeTestQso("JH2BBB", 2, "FT8");
    b.NAME = "ｹﾝｼﾞ";
    b.QTH = "名古屋市中区";
    b.FREQ = "7.074";
    b.RCV = "*";
    CQsoRecord c = MakeTestQso("7K3CCC", 3, "A1");
    c.DATE = COrvDateTime(2024, 5, 3, 8, 30, 0);  // 23:30 UTC of the day before
    c.GL = "PM95";
    return {a, b, c};
}

// A QSO as the test compares it: every data field.
std::string Show(const CQsoRecord& r) {
    return r.CALL + "|" + r.PTBL + "|" + r.DATE.Format("%Y-%m-%d %H:%M:%S") + "|" + r.HIS + "|" +
           r.MY + "|" + r.FREQ + "|" + r.MODE + "|" + r.GL + "|" + r.CODE + "|" + r.NAME + "|" +
           r.QTH + "|" + r.QSL + "|" + r.SEND + "|" + r.RCV + "|" + r.REM1 + "|" + r.REM2;
}

// The QSOs of an exported file, read back as the import reads them.
QStringList FileRows(const std::string& path) {
    QStringList rows;
    for (const CAdifRecord& record : AdifReadFile(path).records) {
        CQsoRecord qso;
        if (!AdifToQso(record, "export.adi", qso).Taken())
            qFatal("record %d refused", record.number);
        rows << QString::fromStdString(Show(qso));
    }
    return rows;
}

}  // namespace

class AdifExportDlgTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CProgramOnLog> m_program;

    CProgramOnLog& Program() { return *m_program; }
    std::string File(const char* name) const {
        return (std::filesystem::path(m_program->Folder()) / name).string();
    }
    [[nodiscard]] bool FromMenu(std::function<void(CAdifExportDlg*)> handler) {
        return import_test::FromMenu<CAdifExportDlg>(Program().Frame(), ID_FILE_EXPORT_ADIF,
                                                     std::move(handler));
    }
    // The log's rows in date order, as the file holds them.
    QStringList LogRows() {
        QStringList rows = import_test::LogRows(Program().Doc(), [](const CQsoRecord& r) {
            CQsoRecord data = r;
            data.NO = 0;
            return Show(data);
        });
        std::sort(rows.begin(), rows.end(), [](const QString& a, const QString& b) {
            return a.section(QLatin1Char('|'), 2, 2) < b.section(QLatin1Char('|'), 2, 2);
        });
        return rows;
    }
    // The names of the folder of path that begin with its name and a point: what an export
    // left beside the file.
    static QStringList FilesBeside(const std::string& path) {
        const std::filesystem::path file(path);
        const std::string prefix = file.filename().string() + ".";
        QStringList names;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0) names << QString::fromStdString(name);
        }
        return names;
    }
    // Clicks row (0-based) of the log list, with Ctrl when adding to the selection.
    void ClickLogRow(int row, Qt::KeyboardModifiers modifiers) {
        CLoglistView* list = Program().Frame()->Panes().loglist;
        const QRect rect = list->visualRect(list->model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
    }

private slots:
    void init() {
        UseJapaneseDesktop();
        m_program = std::make_unique<CProgramOnLog>(Qsos());
        QVERIFY(m_program->Started());
    }
    void cleanup() { m_program.reset(); }

    void theWholeLogGoesOutAndReadsBackTheSame();
    void theRowsSelectedInTheLogListGoOut();
    void anAbortDuringALargeExportLeavesTheOldFile();
    void aLinkAtTheOldTemporaryNameIsNotFollowed();
    void eitherSpellingOfAModeGoesOutAsAdifNames();
    void aFileThatCannotBeWrittenSaysSoAndKeepsTheLog();
    void controlsFitAndShowTheJapaneseFace();
};

void AdifExportDlgTest::theWholeLogGoesOutAndReadsBackTheSame() {
    const std::string path = File("roundtrip.adi");
    QString done;
    QVERIFY(FromMenu([&](CAdifExportDlg* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("ADIF ﾌｧｲﾙへのｴｸｽﾎﾟｰﾄ"));
        QVERIFY(Child<QRadioButton>(dialog, "wholeLog")->isChecked());
        QCOMPARE(Child<QRadioButton>(dialog, "wholeLog")->text(), QStringLiteral("ﾛｸﾞ全体 (3 件)"));
        QVERIFY(!Child<QLineEdit>(dialog, "dateFrom")->isEnabled());
        QVERIFY(!dialog->AbortButton()->isEnabled());
        QCOMPARE(import_test::Text(dialog, "fileName"), QString::fromStdString(File("JA1ABC.adi")));
        {
            // A name without a suffix gets .adi.
            CFileChooserScript chooser([&](CFileChooser& shown) -> std::optional<QString> {
                if (shown.acceptMode() != QFileDialog::AcceptSave ||
                    shown.defaultSuffix() != QStringLiteral("adi"))
                    return std::nullopt;
                return QString::fromStdString(File("roundtrip"));
            });
            Click(dialog, "browse");
        }
        QCOMPARE(import_test::Text(dialog, "fileName"), QString::fromStdString(path));
        AnswerMessage(&done, QMessageBox::Ok);
        Click(dialog, "export");
    }));
    QCOMPARE(done, QString::fromStdString("3 件の QSO を " + path + " に書き出しました｡"));
    QCOMPARE(FileRows(path), LogRows());
    QCOMPARE(FileRows(path).size(), 3);
}

void AdifExportDlgTest::theRowsSelectedInTheLogListGoOut() {
    // The list shows the newest first: rows 0 and 2 are the QSOs of May 3rd and 1st.
    ClickLogRow(0, Qt::NoModifier);
    ClickLogRow(2, Qt::ControlModifier);
    QCOMPARE(Program().Frame()->Panes().loglist->SelectedPositions(), (std::vector<long>{1, 3}));
    const std::string path = File("selected.adi");
    QString done;
    QVERIFY(FromMenu([&](CAdifExportDlg* dialog) {
        auto* selected = Child<QRadioButton>(dialog, "selectedRows");
        QVERIFY(selected->isEnabled());
        QCOMPARE(selected->text(), QStringLiteral("ﾛｸﾞ一覧で選択した QSO (2 件)"));
        QTest::mouseClick(selected, Qt::LeftButton);
        QVERIFY(selected->isChecked());
        Set(dialog, "fileName", QString::fromStdString(path));
        AnswerMessage(&done, QMessageBox::Ok);
        Click(dialog, "export");
    }));
    QCOMPARE(done, QString::fromStdString("2 件の QSO を " + path + " に書き出しました｡"));
    const QStringList rows = LogRows();
    QCOMPARE(FileRows(path), (QStringList{rows[0], rows[2]}));
}

void AdifExportDlgTest::anAbortDuringALargeExportLeavesTheOldFile() {
    QCOMPARE(
        Program().Doc().ExecuteDirectSql(
            "INSERT INTO [JA1ABC] ([NO], [CALL], [DATE], [NAME]) "
            "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 30099) "
            "SELECT i, 'JR1ZZZ', datetime('2020-01-01', '+' || i || ' minutes'), '花子' FROM n"),
        0);
    const std::string path = File("old.adi");
    {
        std::FILE* old = std::fopen(path.c_str(), "wb");
        QVERIFY(old);
        std::fputs("the old file", old);
        std::fclose(old);
    }
    QString replace;
    QString question;
    QVERIFY(FromMenu([&](CAdifExportDlg* dialog) {
        Set(dialog, "fileName", QString::fromStdString(path));
        AnswerMessage(&replace, QMessageBox::Yes);
        import_test::DuringImport(dialog, 1000, [&question, dialog] {
            AnswerMessage(&question, QMessageBox::Yes);
            Click(dialog, "abort");
        });
        Click(dialog, "export");
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->IsImporting());
        QCOMPARE(dialog->ImportedCount()->text(), QStringLiteral("0"));
        QCOMPARE(Child<QLabel>(dialog, "total")->text(), QStringLiteral("30003"));
        Click(dialog, "cancel");
    }));
    QCOMPARE(replace, QString::fromStdString(path + " は既にあります｡\n上書きしますか？"));
    QCOMPARE(question, QStringLiteral("中断してもよろしいですか？"));
    std::ifstream in(path, std::ios::binary);
    QCOMPARE(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
             std::string("the old file"));
    QCOMPARE(FilesBeside(path), QStringList());
}

void AdifExportDlgTest::aLinkAtTheOldTemporaryNameIsNotFollowed() {
    const std::string path = File("linked.adi");
    const std::string victim = File("victim.txt");
    {
        std::ofstream out(victim, std::ios::binary);
        out << "not to be touched";
    }
    std::filesystem::create_symlink(victim, path + ".korvane-part");
    QString done;
    QVERIFY(FromMenu([&](CAdifExportDlg* dialog) {
        Set(dialog, "fileName", QString::fromStdString(path));
        AnswerMessage(&done, QMessageBox::Ok);
        Click(dialog, "export");
    }));
    QCOMPARE(done, QString::fromStdString("3 件の QSO を " + path + " に書き出しました｡"));
    QCOMPARE(FileRows(path), LogRows());
    std::ifstream in(victim, std::ios::binary);
    QCOMPARE(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
             std::string("not to be touched"));
    QCOMPARE(FilesBeside(path), QStringList{QStringLiteral("linked.adi.korvane-part")});
}

void AdifExportDlgTest::eitherSpellingOfAModeGoesOutAsAdifNames() {
    QCOMPARE(Program().Doc().ExecuteDirectSql(
                 "INSERT INTO [JA1ABC] ([NO], [CALL], [DATE], [MODE]) VALUES "
                 "(11, 'JA9A', '2025-01-01 09:00:00', 'CW'), "
                 "(12, 'JA9B', '2025-01-01 09:01:00', 'A1'), "
                 "(13, 'JA9C', '2025-01-01 09:02:00', 'SSB'), "
                 "(14, 'JA9D', '2025-01-01 09:03:00', 'A3J'), "
                 "(15, 'JA9E', '2025-01-01 09:04:00', 'FM'), "
                 "(16, 'JA9F', '2025-01-01 09:05:00', 'FT4')"),
             0);
    const std::string path = File("modes.adi");
    QString done;
    QVERIFY(FromMenu([&](CAdifExportDlg* dialog) {
        Set(dialog, "fileName", QString::fromStdString(path));
        AnswerMessage(&done, QMessageBox::Ok);
        Click(dialog, "export");
    }));
    QCOMPARE(done, QString::fromStdString("9 件の QSO を " + path + " に書き出しました｡"));
    QStringList modes;
    for (const CAdifRecord& record : AdifReadFile(path).records) {
        const std::string* call = record.Find("CALL");
        if (call == nullptr || call->rfind("JA9", 0) != 0) continue;
        const auto value = [&record](const char* name) {
            const std::string* field = record.Find(name);
            return field != nullptr ? QString::fromStdString(*field) : QStringLiteral("-");
        };
        modes << value("MODE") + "/" + value("SUBMODE") + "/" + value("APP_KORVANE_MODE");
    }
    QCOMPARE(modes,
             (QStringList{"CW/-/-", "CW/-/-", "SSB/-/-", "SSB/-/-", "FM/-/-", "MFSK/FT4/-"}));
}

void AdifExportDlgTest::aFileThatCannotBeWrittenSaysSoAndKeepsTheLog() {
    const QStringList before = LogRows();
    const std::string path = File("no such folder/export.adi");
    QString message;
    QVERIFY(FromMenu([&](CAdifExportDlg* dialog) {
        Set(dialog, "fileName", QString::fromStdString(path));
        AnswerMessage(&message, QMessageBox::Ok);
        Click(dialog, "export");
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->IsImporting());
        Click(dialog, "cancel");
    }));
    QCOMPARE(message, QString::fromStdString(path + " に書き込めません｡"));
    QCOMPARE(LogRows(), before);
    QCOMPARE(Program().Doc().RowCount(), 3L);
}

void AdifExportDlgTest::controlsFitAndShowTheJapaneseFace() {
    CKorvaneDoc& doc = Program().Doc();
    CAdifExportModel model(*doc.GetDatabase(), *doc.GetLogSet(), doc.Call(),
                           std::vector<long>(1234567, 1), COrvDateTime::Now(), File("JA1ABC.adi"));
    CAdifExportDlg dialog(model);
    CheckLayoutAndSave(dialog, QStringLiteral("adif-export"));
    for (QRadioButton* choice : dialog.findChildren<QRadioButton*>())
        QVERIFY2(choice->sizeHint().width() <= choice->width(), qPrintable(choice->text()));
    QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
}

QTEST_MAIN(AdifExportDlgTest)
#include "AdifExportDlgTest.moc"
