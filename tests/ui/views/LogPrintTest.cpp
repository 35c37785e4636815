// 印刷ﾌﾟﾚﾋﾞｭｰ and 印刷 in the running program: the choice of rows reached through the file menu,
// the preview of a page, the pages saved as a PDF file and read back with pdftotext (and drawn
// with pdftoppm, when KORVANE_SCREENSHOT_DIR names a folder, for a look), the rows selected in
// the log list, the result pane's rows, and a long log whose pages read only their own rows.

#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/LogPrintModel.h"
#include "support/ImportDialogs.h"
#include "support/ProgramOnLog.h"
#include "support/QtTestSupport.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/common/JapaneseDesktop.h"
#include "ui/views/LogPrint.h"
#include "ui/views/LoglistView.h"
#include "ui/views/QsoListView.h"

namespace {

using import_test::Child;
using import_test::Click;

// Three QSOs with the kanji and kana of an operator's log.
std::vector<CQsoRecord> Qsos() {
    CQsoRecord a = MakeTestQso("JA1AAA", 1, "CW");
    a.NAME = "山田 太郎";
    a.QTH = "東京都千代田区";
    a.CODE = "100101";
    CQsoRecord b = MakeTestQso("JH2BBB", 2, "SSB");
    b.NAME = "ｹﾝｼﾞ";
    b.QTH = "名古屋市中区";
    b.FREQ = "14.020";
    CQsoRecord c = MakeTestQso("7K3CCC", 3, "FT8");
    c.REM1 = "移動運用";
    return {a, b, c};
}

// The text pdftotext reads from a PDF file, each run of blanks and line ends one blank (its
// layout spaces the columns its own way); empty when it cannot.
QString PdfText(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                     path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(20000) || pdftotext.exitCode() != 0) return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

}  // namespace

class LogPrintTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CProgramOnLog> m_program;

    CProgramOnLog& Program() { return *m_program; }
    QString File(const char* name) const {
        return QString::fromStdString((std::filesystem::path(m_program->Folder()) / name).string());
    }
    void ClickLogRow(int row, Qt::KeyboardModifiers modifiers) {
        CLoglistView* list = Program().Frame()->Panes().loglist;
        const QRect rect = list->visualRect(list->model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    // 印刷ﾌﾟﾚﾋﾞｭｰ from the file menu: choice answers the choice of rows, preview the preview.
    [[nodiscard]] bool Preview(std::function<void(CLogPrintChoiceDlg*)> choice,
                               std::function<void(CLogPreviewDlg*)> preview) {
        WhenShown<CLogPreviewDlg>(std::move(preview));
        return import_test::FromMenu<CLogPrintChoiceDlg>(Program().Frame(), ID_FILE_PRINT_PREVIEW,
                                                         std::move(choice));
    }
    // Saves the preview's pages as path through its PDF button and the save chooser.
    static void SavePdf(CLogPreviewDlg* preview, const QString& path) {
        CFileChooserScript chooser([path](CFileChooser&) { return path; });
        Click(preview, "savePdf");
    }
    static void ChooseAndOk(CLogPrintChoiceDlg* dialog, const char* choice) {
        Child<QRadioButton>(dialog, choice)->click();
        Click(dialog, "ok");
    }

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed: scripts/deps installs it");
    }
    void init() {
        UseJapaneseDesktop();
        m_program = std::make_unique<CProgramOnLog>(Qsos());
        QVERIFY(m_program->Started());
    }
    void cleanup() { m_program.reset(); }

    // The three choices with their counts, those without rows not offered; every row
    // of the log list in the PDF, in the list's order with its columns and page number.
    void theWholeLogPrintsToAPdfThatReadsBack() {
        const QString path = File("log.pdf");
        QStringList texts;
        QList<bool> offered;
        QString pageCount;
        QVERIFY(Preview(
            [&](CLogPrintChoiceDlg* dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("印刷する QSO"));
                for (const char* name : {"allRows", "shownRows", "selectedRows"}) {
                    texts << Child<QRadioButton>(dialog, name)->text();
                    offered << Child<QRadioButton>(dialog, name)->isEnabled();
                }
                ChooseAndOk(dialog, "allRows");
            },
            [&](CLogPreviewDlg* preview) {
                pageCount = Child<QLabel>(preview, "pageCount")->text();
                QVERIFY(!Child<QLabel>(preview, "pagePicture")->pixmap().isNull());
                const QString shots = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
                if (!shots.isEmpty())
                    QVERIFY(preview->grab().save(shots + QStringLiteral("/log-preview.png")));
                SavePdf(preview, path);
                Click(preview, "close");
            }));
        QCOMPARE(texts, (QStringList{QStringLiteral("ﾛｸﾞ一覧の全ての QSO (3 件)"),
                                     QStringLiteral("検索結果 QSO の QSO (0 件)"),
                                     QStringLiteral("ﾛｸﾞ一覧で選択した QSO (0 件)")}));
        // Neither a search that found nothing nor a selection is offered.
        QCOMPARE(offered, (QList<bool>{true, false, false}));
        QCOMPARE(pageCount, QStringLiteral("/ 1 ﾍﾟｰｼﾞ"));

        const QString text = PdfText(path);
        QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
        QVERIFY(text.contains(QStringLiteral("JA1ABC ﾛｸﾞ一覧 ")));
        QVERIFY(text.contains(QStringLiteral("1 / 1 ﾍﾟｰｼﾞ")));
        for (const char* title : {"Call", "Name", "Code", "QTH", "Freq", "Mode"})
            QVERIFY2(text.contains(QString::fromUtf8(title)), title);
        for (const char* cell : {"山田 太郎", "東京都千代田区", "100101", "ｹﾝｼﾞ", "名古屋市中区",
                                 "14.020", "移動運用", "24-05-03 12:00"})
            QVERIFY2(text.contains(QString::fromUtf8(cell)), cell);
        // Newest first, as the list shows them.
        const qsizetype c = text.indexOf(QStringLiteral("7K3CCC"));
        const qsizetype b = text.indexOf(QStringLiteral("JH2BBB"));
        const qsizetype a = text.indexOf(QStringLiteral("JA1AAA"));
        QVERIFY(c >= 0 && b > c && a > b);

        // A picture of the page for a look, when asked for.
        const QString shots = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QProcess pdftoppm;
            pdftoppm.start(
                QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                 QStringLiteral("-singlefile"), path, shots + QStringLiteral("/log-print")});
            QVERIFY(pdftoppm.waitForFinished(20000));
            QCOMPARE(pdftoppm.exitCode(), 0);
        }
    }

    // The rows picked with Ctrl+click are the ones offered first and the only ones printed.
    void theSelectedRowsPrintAlone() {
        ClickLogRow(0, Qt::NoModifier);
        ClickLogRow(2, Qt::ControlModifier);
        const QString path = File("selected.pdf");
        bool selectedFirst = false;
        QVERIFY(Preview(
            [&](CLogPrintChoiceDlg* dialog) {
                auto* selected = Child<QRadioButton>(dialog, "selectedRows");
                selectedFirst = selected->isChecked() &&
                                selected->text() == QStringLiteral("ﾛｸﾞ一覧で選択した QSO (2 件)");
                Click(dialog, "ok");
            },
            [&](CLogPreviewDlg* preview) {
                SavePdf(preview, path);
                Click(preview, "close");
            }));
        QVERIFY(selectedFirst);
        const QString text = PdfText(path);
        QVERIFY2(text.contains(QStringLiteral("JA1ABC ﾛｸﾞ一覧で選択した QSO")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("7K3CCC")));
        QVERIFY(text.contains(QStringLiteral("JA1AAA")));
        QVERIFY(!text.contains(QStringLiteral("JH2BBB")));
    }

    // The result pane's rows: a search that found one QSO.
    void theResultPanesRowsPrint() {
        CKorvaneDoc& doc = Program().Doc();
        doc.ListQsos("[CALL]='JH2BBB'");
        QCOMPARE(Program().ResultCalls(), QStringList{QStringLiteral("JH2BBB")});
        const QString path = File("shown.pdf");
        QString text;
        QVERIFY(Preview([&](CLogPrintChoiceDlg* dialog) { ChooseAndOk(dialog, "shownRows"); },
                        [&](CLogPreviewDlg* preview) {
                            SavePdf(preview, path);
                            Click(preview, "close");
                        }));
        text = PdfText(path);
        QVERIFY(text.contains(QStringLiteral("JA1ABC 検索結果 ｱﾜｰﾄﾞ集計表")));
        QVERIFY(text.contains(QStringLiteral("JH2BBB")));
        QVERIFY(!text.contains(QStringLiteral("JA1AAA")));
    }

    // Ctrl+P reaches the same choice; ｷｬﾝｾﾙ there asks for no printer.
    void ctrlPAsksWhichRowsToPrint() {
        QString title;
        bool printerAsked = false;
        CloseIfShown<QPrintDialog>(printerAsked, 500);
        WhenShown<CLogPrintChoiceDlg>([&](CLogPrintChoiceDlg* dialog) {
            title = dialog->windowTitle();
            Click(dialog, "cancel");
        });
        QTest::keyClick(Program().Frame(), Qt::Key_P, Qt::ControlModifier);
        QTRY_COMPARE(title, QStringLiteral("印刷する QSO"));
        QTest::qWait(600);
        QVERIFY(!printerAsked);
    }

    // ｷｬﾝｾﾙ in the choice prints nothing and shows no preview.
    void cancellingTheChoicePrintsNothing() {
        bool previewShown = false;
        CloseIfShown<CLogPreviewDlg>(previewShown, 500);
        QVERIFY(import_test::FromMenu<CLogPrintChoiceDlg>(
            Program().Frame(), ID_FILE_PRINT_PREVIEW,
            [](CLogPrintChoiceDlg* dialog) { Click(dialog, "cancel"); }));
        QTest::qWait(600);
        QVERIFY(!previewShown);
    }

    // A PDF that cannot be written says so in Japanese and leaves the preview open.
    void aPdfThatCannotBeWrittenIsSaid() {
        QString said;
        QVERIFY(Preview([&](CLogPrintChoiceDlg* dialog) { Click(dialog, "ok"); },
                        [&](CLogPreviewDlg* preview) {
                            import_test::AnswerMessage(&said, QMessageBox::Ok);
                            SavePdf(preview, File("no-such-folder/log.pdf"));
                            QVERIFY(preview->isVisible());
                            Click(preview, "close");
                        }));
        QCOMPARE(said, File("no-such-folder/log.pdf") + QStringLiteral(" に書き込めません｡"));
    }

    // The page count comes from the row count; a page painted reads its own rows only.
    void aLongLogReadsOnlyThePagesShown() {
        CKorvaneDoc& doc = Program().Doc();
        for (int i = 0; i < 300; ++i) {
            CQsoRecord qso = MakeTestQso("JA1X" + std::to_string(100 + i), 1 + i % 28, "CW");
            QCOMPARE(doc.StoreQso(qso), 0);
        }
        const long rows = doc.RowCount();
        QCOMPARE(rows, 303L);
        CLogPrintModel model(doc.GetLogSet(), rows, nullptr, {}, {}, "JA1ABC", true);
        QPrinter printer;
        CLogPreviewDlg preview(model, printer);
        const int perPage = preview.Pages().RowsPerPage();
        QVERIFY(perPage > 10 && perPage < 303);
        QCOMPARE(preview.Pages().PageCount(), static_cast<int>((rows + perPage - 1) / perPage));
        QCOMPARE(model.RowsRead(), static_cast<long>(perPage));
        preview.ShowPage(preview.Pages().PageCount() - 1);
        const long last = rows - static_cast<long>(perPage) * (preview.Pages().PageCount() - 1);
        QCOMPARE(model.RowsRead(), perPage + last);
        QVERIFY(!Child<QPushButton>(&preview, "nextPage")->isEnabled());
        Click(&preview, "previousPage");
        QCOMPARE(preview.Page(), preview.Pages().PageCount() - 2);
        QCOMPARE(Child<QSpinBox>(&preview, "page")->value(), preview.Pages().PageCount() - 1);
    }
};

QTEST_MAIN(LogPrintTest)
#include "LogPrintTest.moc"
