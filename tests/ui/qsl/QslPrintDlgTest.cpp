// The QSL cards and labels in the running program: the dialog reached through the QSL menu,
// the QSOs that need a card in the bureau's order, a print to a PDF file read back with
// pdftotext and its first page drawn with pdftoppm, the question after it and the SND marks it
// writes, the label sheet kept in Korvane.ini, and the preview.

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "document/QslPrintModel.h"
#include "support/ImportDialogs.h"
#include "support/LogWindow.h"
#include "support/QtTestSupport.h"
#include "support/TempDir.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/qsl/QslPrintDlg.h"
#include "util/OrvDateTime.h"

namespace {

using import_test::Child;
using import_test::Click;

// Runs a poppler tool with a deadline; its standard output, or a failure.
QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(1000);
        return QStringLiteral("<%1 did not finish>").arg(program);
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

class QslPrintDlgTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CLogWindow> m_log;
    CTempDir m_files;

    CLogWindow& Log() { return *m_log; }
    [[nodiscard]] bool FromMenu(std::function<void(CQslPrintDlg*)> handler) {
        return import_test::FromMenu<CQslPrintDlg>(Log(), ID_QSL_PRINT, handler);
    }
    // The log's rows: number, call, SND|Rem1.
    QStringList Sent() {
        return import_test::LogRows(Log().Doc(), [](const CQsoRecord& r) {
            return std::to_string(r.NO) + " " + r.CALL + " " + r.SEND + "|" + r.REM1;
        });
    }
    // Clicks PDF に保存 with the chooser answered with path and the question after it with
    // answer; the question's text.
    static QString SavePdf(CQslPrintDlg* dialog, const QString& path,
                           QMessageBox::StandardButton answer) {
        QString question = QStringLiteral("<no question>");
        CFileChooserScript chooser([&](CFileChooser& shown) -> std::optional<QString> {
            if (shown.acceptMode() != QFileDialog::AcceptSave) return std::nullopt;
            return path;
        });
        import_test::AnswerMessage(&question, answer);
        Click(dialog, "pdf");
        return question;
    }
    static QStringList Listed(CQslPrintDlg* dialog) {
        auto* list = Child<QListWidget>(dialog, "cardList");
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        return items;
    }

private slots:
    void init() {
        m_log = std::make_unique<CLogWindow>();
        QVERIFY(m_log->ready);
        // Two QSOs with one station, one with a foreign station, one sent already and one
        // without a card.
        QCOMPARE(Log().Doc().ExecuteDirectSql(
                     "INSERT INTO [JA1ABC] ([NO], [CALL], [DATE], [HIS], [FREQ], [MODE], [QSL], "
                     "[SEND], [RCV], [REM1]) VALUES "
                     "(1, 'W1AW', '2024-06-01 08:05:00', '599', '14.025', 'A1', 'J', NULL, NULL, "
                     "NULL), "
                     "(2, 'JA2BBB', '2024-06-01 21:30:00', '59', '7.050', 'A3J', 'J', '', '*', "
                     "'ﾘｸﾞ'), "
                     "(3, 'JA1AAA', '2024-06-02 10:00:00', '59', '433.00', 'F3', 'J', '*', NULL, "
                     "NULL), "
                     "(4, 'JA3CCC', '2024-06-02 11:00:00', '59', '7.050', 'A3J', 'N', NULL, NULL, "
                     "NULL), "
                     "(5, 'JA2BBB', '2024-06-03 09:15:00', '599', '10.120', 'A1', 'J', NULL, "
                     "NULL, NULL)"),
                 0);
    }
    void cleanup() { m_log.reset(); }

    void cardsGoToAPdfInTheBureausOrderAndAreMarkedSentWhenAsked();
    void labelsKeepTheirSheetAndNoLeavesTheLogAsItIs();
    void thePreviewShowsACardAPage();
    void controlsFitAndShowTheJapaneseFace();
};

void QslPrintDlgTest::cardsGoToAPdfInTheBureausOrderAndAreMarkedSentWhenAsked() {
    QAction* item = Log().MenuAction(ID_QSL_PRINT);
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("QSLｶｰﾄﾞ･ﾗﾍﾞﾙの印刷(&P)..."));
    const QString pdf = QString::fromStdString(m_files.File("cards.pdf"));
    QString question;
    QVERIFY(FromMenu([&](CQslPrintDlg* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("QSLｶｰﾄﾞ･ﾗﾍﾞﾙの印刷"));
        QVERIFY(Child<QRadioButton>(dialog, "cards")->isChecked());
        // The Japanese station first, the foreign one after it.
        QCOMPARE(Child<QLabel>(dialog, "summary")->text(),
                 QStringLiteral("QSL を送る QSO: 3 件 (ｶｰﾄﾞ 2 枚)"));
        QCOMPARE(Listed(dialog), (QStringList{"JA2BBB  2 QSO", "W1AW  1 QSO"}));
        Child<QComboBox>(dialog, "sentDate")->setCurrentIndex(1);
        question = SavePdf(dialog, pdf, QMessageBox::Yes);
        QCOMPARE(Child<QLabel>(dialog, "summary")->text(),
                 QStringLiteral("QSL を送る QSO: 0 件 (ｶｰﾄﾞ 0 枚)"));
        Click(dialog, "close");
    }));
    QCOMPARE(question, QStringLiteral("印刷した 3 件の QSO を SND 済みにしますか？"));
    const QString today = QString::fromStdString(COrvDateTime::Now().Format("%Y/%m/%d"));
    QCOMPARE(Sent(), (QStringList{"1 W1AW *|" + today, "2 JA2BBB *|ﾘｸﾞ " + today, "3 JA1AAA *|",
                                  "4 JA3CCC |", "5 JA2BBB *|" + today}));

    // Read back: a page a card, the Japanese station's in JST, the foreign one's in UTC.
    QVERIFY(QFileInfo(pdf).size() > 0);
    const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
    // The postcard: 100 x 148 mm is 283.5 x 419.5 points, which Qt rounds to whole points.
    QVERIFY2(
        info.contains(QRegularExpression(QStringLiteral("Page size:\\s+28[34] x 4(19|20) pts"))),
        qPrintable(info));
    const QString first =
        Run(QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
             QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const auto has = [&first](const QString& text) {
        return first.contains(QRegularExpression(text));
    };
    QVERIFY2(has(QStringLiteral("To Radio\\s+JA2BBB")), qPrintable(first));
    QVERIFY2(has(QStringLiteral("de JA1ABC")), qPrintable(first));
    QVERIFY2(has(QStringLiteral("Date\\s+JST\\s+MHz\\s+Mode\\s+RST\\s+QSL")), qPrintable(first));
    QVERIFY2(has(QStringLiteral("2024-06-01\\s+21:30\\s+7.050\\s+A3J\\s+59\\s+TNX")),
             qPrintable(first));
    QVERIFY2(has(QStringLiteral("2024-06-03\\s+09:15\\s+10.120\\s+A1\\s+599\\s+PSE")),
             qPrintable(first));
    QVERIFY2(has(QStringLiteral("PSE QSL via JARL")), qPrintable(first));
    QVERIFY2(!first.contains(QStringLiteral("W1AW")), qPrintable(first));
    const QString second =
        Run(QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"),
             QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY2(second.contains(QRegularExpression(QStringLiteral("To Radio\\s+W1AW"))),
             qPrintable(second));
    QVERIFY2(second.contains(QRegularExpression(QStringLiteral("Date\\s+UTC"))),
             qPrintable(second));
    QVERIFY2(second.contains(QRegularExpression(
                 QStringLiteral("2024-05-31\\s+23:05\\s+14.025\\s+A1\\s+599\\s+PSE"))),
             qPrintable(second));

    // The first page drawn, to be looked at: kept in KORVANE_SCREENSHOT_DIR when it is set.
    const QString folder =
        qEnvironmentVariable("KORVANE_SCREENSHOT_DIR", QString::fromStdString(m_files.Path()));
    QVERIFY(QDir().mkpath(folder));
    const QString picture = QDir(folder).filePath(QStringLiteral("qsl-card"));
    const QString drawn = Run(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                               QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                               QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, picture});
    QVERIFY2(!drawn.startsWith(QLatin1Char('<')), qPrintable(drawn));
    const QImage page(picture + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    // 100 mm at 100 dpi, of a page Qt rounded to whole points.
    QVERIFY2(page.width() >= 394 && page.width() <= 395, qPrintable(QString::number(page.width())));
    QVERIFY2(page.height() >= 582 && page.height() <= 584,
             qPrintable(QString::number(page.height())));
}

void QslPrintDlgTest::labelsKeepTheirSheetAndNoLeavesTheLogAsItIs() {
    const QStringList before = Sent();
    const QString pdf = QString::fromStdString(m_files.File("labels.pdf"));
    QString question;
    QVERIFY(FromMenu([&](CQslPrintDlg* dialog) {
        Child<QRadioButton>(dialog, "labels")->setChecked(true);
        Child<QSpinBox>(dialog, "rows")->setValue(1);
        Child<QSpinBox>(dialog, "columns")->setValue(3);
        // A label a station: the two of JA2BBB on one.
        QCOMPARE(Child<QLabel>(dialog, "summary")->text(),
                 QStringLiteral("QSL を送る QSO: 3 件 (ﾗﾍﾞﾙ 2 枚)"));
        question = SavePdf(dialog, pdf, QMessageBox::No);
        Click(dialog, "close");
    }));
    QCOMPARE(question, QStringLiteral("印刷した 3 件の QSO を SND 済みにしますか？"));
    QCOMPARE(Sent(), before);
    const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
    const QString text =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Side by side in one row of three.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("JA2BBB\\s+de JA1ABC\\s+W1AW"))),
             qPrintable(text));

    // The sheet and the choice are kept for the next time, in the program's Korvane.ini.
    QVERIFY(FromMenu([&](CQslPrintDlg* dialog) {
        QVERIFY(Child<QRadioButton>(dialog, "labels")->isChecked());
        QCOMPARE(Child<QSpinBox>(dialog, "rows")->value(), 1);
        QCOMPARE(Child<QSpinBox>(dialog, "columns")->value(), 3);
        Click(dialog, "close");
    }));
    QCOMPARE(COrvProfile("Korvane.ini").GetInt("QslLabel", "Columns", -1), 3);
}

void QslPrintDlgTest::thePreviewShowsACardAPage() {
    int pages = -1;
    QVERIFY(FromMenu([&](CQslPrintDlg* dialog) {
        WhenShown<QPrintPreviewDialog>([&pages](QPrintPreviewDialog* preview) {
            auto* widget = preview->findChild<QPrintPreviewWidget*>();
            if (widget) pages = widget->pageCount();
            preview->reject();
        });
        Click(dialog, "preview");
        Click(dialog, "close");
    }));
    QCOMPARE(pages, 2);
    // A preview prints nothing: nothing was asked, nothing marked.
    QCOMPARE(Sent().first(), QStringLiteral("1 W1AW |"));
}

void QslPrintDlgTest::controlsFitAndShowTheJapaneseFace() {
    CQslPrintModel model(Log().Doc(), "Korvane.ini");
    CQslPrintDlg dialog(model);
    Child<QRadioButton>(&dialog, "labels")->setChecked(true);
    CheckLayoutAndSave(dialog, QStringLiteral("qsl-print"));
    QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
}

QTEST_MAIN(QslPrintDlgTest)
#include "QslPrintDlgTest.moc"
