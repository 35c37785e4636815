/*
 * Checks the version box: how four 16-bit numbers become its text, what it shows, how it closes
 * and how large it is. The text is tested first on made-up version blocks, then against the
 * build's own numbers, and the dialog's label is compared with that same text. Closing is tested
 * by really running the dialog, with the click or key sent from a callback while it is open.
 */
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "OrvVersionInfo.h"
#include "support/QtTestSupport.h"
#include "ui/app/AboutDlg.h"
#include "ui/app/ProgramIcon.h"
#include "ui/common/DialogUnits.h"
#include "util/OrvSystem.h"

namespace {

// Each argument packs two numbers, the upper 16 bits first: 0x00010002 stands for 1 and 2.
OrvFixedFileInfo BlockOf(std::uint32_t high, std::uint32_t low) {
    OrvFixedFileInfo block{};
    block.dwFileVersionMS = high;
    block.dwFileVersionLS = low;
    // A product version unlike the file version, so that reading the wrong words shows.
    block.dwProductVersionMS = 0x00070008;
    block.dwProductVersionLS = 0x00090006;
    return block;
}

}  // namespace

// Qt Test runs the private slots as tests and fills a test's table from the slot of the same name
// ending in _data.
class AboutDlgTest : public QObject {
    Q_OBJECT

private slots:
    // Called once before the first test, so the substitutions are registered before a dialog is
    // built.
    void initTestCase() { RegisterFontSubstitutions(); }
    void versionTextOfTheBlock_data();
    void versionTextOfTheBlock();
    void programVersionIsTheBuildsFileVersion();
    void boxShowsTheVersionAndClosesWithOk();
    void controlsFitAndShowTheJapaneseFace();
};

void AboutDlgTest::versionTextOfTheBlock_data() {
    QTest::addColumn<quint32>("high");
    QTest::addColumn<quint32>("low");
    QTest::addColumn<QString>("text");

    // The words 0, 9, 1, 1 give 0.911: one point after the first number, the rest run together.
    QTest::newRow("0.9.1.1") << quint32(0x00000009) << quint32(0x00010001)
                             << "Korvane Version 0.911";
    QTest::newRow("1.2.3.4") << quint32(0x00010002) << quint32(0x00030004)
                             << "Korvane Version 1.234";
    // 0x000A is printed as decimal 10, so 1, 10, 0, 0 become "1." followed by "10", "0" and "0".
    QTest::newRow("1.10.0.0: no separators, no leading zeros")
        << quint32(0x0001000A) << quint32(0x00000000) << "Korvane Version 1.1000";
    QTest::newRow("0.0.0.0") << quint32(0) << quint32(0) << "Korvane Version 0.000";
    // Shows that the words are read as unsigned; a signed reading would turn 65535 into -1.
    QTest::newRow("every word at its largest")
        << quint32(0xFFFFFFFF) << quint32(0xFFFFFFFF) << "Korvane Version 65535.655356553565535";
}

void AboutDlgTest::versionTextOfTheBlock() {
    QFETCH(quint32, high);
    QFETCH(quint32, low);
    QFETCH(QString, text);
    QCOMPARE(CAboutDlg::VersionText(BlockOf(high, low)), text);
}

void AboutDlgTest::programVersionIsTheBuildsFileVersion() {
    // Each arg call fills the lowest marker left, so the order of the calls decides which number
    // goes where.
    const QString expected = QStringLiteral("Korvane Version %1.%2%3%4")
                                 .arg(KORVANE_FILE_VERSION_MAJOR)
                                 .arg(KORVANE_FILE_VERSION_MINOR)
                                 .arg(KORVANE_FILE_VERSION_PATCH)
                                 .arg(KORVANE_FILE_VERSION_TWEAK);
    QCOMPARE(CAboutDlg::ProgramVersionText(), expected);
}

void AboutDlgTest::boxShowsTheVersionAndClosesWithOk() {
    QApplication::setWindowIcon(ProgramIcon());
    CAboutDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Korvaneのﾊﾞｰｼﾞｮﾝ情報"));
    auto* version = dialog.findChild<QLabel*>(QStringLiteral("version"));
    QVERIFY(version != nullptr);
    QCOMPARE(version->text(), CAboutDlg::ProgramVersionText());
    auto* icon = dialog.findChild<QLabel*>(QStringLiteral("icon"));
    QVERIFY(icon != nullptr);
    QVERIFY(!icon->pixmap().isNull());
    // The expected picture is requested at the label's own size, so the comparison does not depend
    // on a fixed icon size.
    QCOMPARE(icon->pixmap().toImage(), ProgramIcon().pixmap(icon->pixmap().size()).toImage());
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), QStringLiteral("OK"));
    // The default button is the one Enter presses, which the second case below relies on.
    QVERIFY(buttons.first()->isDefault());

    struct Case {
        const char* name;
        std::function<void(QDialog*)> close;
    };
    const Case cases[] = {
        {"OK clicked",
         [](QDialog* box) {
             QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
         }},
        {"Enter", [](QDialog* box) { QTest::keyClick(box, Qt::Key_Return); }},
    };
    for (const Case& c : cases) {
        qInfo("%s", c.name);
        bool handled = false;
        // Must be set up before exec, which blocks in its own event loop until the dialog closes.
        WhenShown<CAboutDlg>([&](CAboutDlg* box) {
            handled = true;
            c.close(box);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        // Proves that the callback ran, so the result came from the tested click or key.
        QVERIFY(handled);
    }
}

void AboutDlgTest::controlsFitAndShowTheJapaneseFace() {
    CAboutDlg dialog;
    // Checked only where the font is installed. QFontInfo tells the family really used, while the
    // dialog's font alone tells the one asked for.
    if (QFontDatabase::hasFamily(QStringLiteral("IPAPGothic"))) {
        QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
    }
    QCOMPARE(dialog.font().pointSize(), 9);
    // 235 x 55 dialog units of the dialog's font.
    QCOMPARE(dialog.size(), CDialogUnits(dialog.font()).Size(235, 55));
    CheckLayoutAndSave(dialog, QStringLiteral("about"));
}

// Supplies a main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(AboutDlgTest)
#include "AboutDlgTest.moc"
