#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>
#include <cstdlib>

#include "ui/common/DialogUnits.h"

// Dialog fonts by their Windows names: the Japanese faces they are drawn with here, and dialog
// units of the size Windows gives them.
class DialogUnitsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsNamesAreDrawnWithAJapaneseFaceOfTheirPitch_data();
    void windowsNamesAreDrawnWithAJapaneseFaceOfTheirPitch();
    void theFormsFixedSysHasTheWindowsCell();
    void trueTypeFacesTakeThePixelHeightOfTheirPointSize_data();
    void trueTypeFacesTakeThePixelHeightOfTheirPointSize();
    void theAverageWidthIsThatOfTheLatinLetters();
    void unitsRoundToTheNearestPixel();
};

void DialogUnitsTest::initTestCase() {
    for (const char* face : {"IPAGothic", "IPAPGothic"})
        QVERIFY2(QFontDatabase::hasFamily(QString::fromLatin1(face)),
                 "fonts-ipafont-gothic is missing: scripts/deps installs it");
    RegisterFontSubstitutions();
}

void DialogUnitsTest::windowsNamesAreDrawnWithAJapaneseFaceOfTheirPitch_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("face");
    const QString fixed = QStringLiteral("IPAGothic");
    const QString proportional = QStringLiteral("IPAPGothic");
    QTest::newRow("full-width ＭＳ Ｐゴシック")
        << QStringLiteral("ＭＳ Ｐゴシック") << proportional;
    QTest::newRow("half-width kana MS Pｺﾞｼｯｸ") << QStringLiteral("MS Pｺﾞｼｯｸ") << proportional;
    QTest::newRow("MS Pゴシック") << QStringLiteral("MS Pゴシック") << proportional;
    QTest::newRow("MS PGothic") << QStringLiteral("MS PGothic") << proportional;
    QTest::newRow("full-width ＭＳ ゴシック") << QStringLiteral("ＭＳ ゴシック") << fixed;
    QTest::newRow("MS Gothic") << QStringLiteral("MS Gothic") << fixed;
    QTest::newRow("FixedSys") << QStringLiteral("FixedSys") << fixed;
}

void DialogUnitsTest::windowsNamesAreDrawnWithAJapaneseFaceOfTheirPitch() {
    QFETCH(QString, name);
    QFETCH(QString, face);
    QCOMPARE(QFontInfo(DialogFont(name.toUtf8().constData(), 9)).family(), face);
    QCOMPARE(QFontInfo(QFont(name)).family(), face);
}

void DialogUnitsTest::theFormsFixedSysHasTheWindowsCell() {
    // On Windows FixedSys is an 8 × 15 cell whatever the size: the form's 282 × 77 units are
    // 564 × 144 pixels there, and must fit the smallest window of 576 pixels here too.
    for (const int points : {9, 14}) {
        const QFont font = DialogFont("FixedSys", points);
        const CDialogUnits units(font);
        QCOMPARE(units.BaseWidth(), 8);
        QVERIFY2(std::abs(units.BaseHeight() - 15) <= 1,
                 qPrintable(QString::number(units.BaseHeight())));
        QCOMPARE(units.X(282), 564);
        QCOMPARE(QFontInfo(font).pixelSize(),
                 PixelSizeForBaseUnits(QStringLiteral("FixedSys"), 8, 15));
    }
    // The next smaller size would be narrower than the cell.
    QFont smaller(QStringLiteral("FixedSys"));
    smaller.setPixelSize(PixelSizeForBaseUnits(QStringLiteral("FixedSys"), 8, 15) - 1);
    QVERIFY(CDialogUnits(smaller).BaseWidth() < 8);
}

void DialogUnitsTest::trueTypeFacesTakeThePixelHeightOfTheirPointSize_data() {
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("pixels");
    QTest::newRow("9 pt, the dialogs") << 9 << 12;
    QTest::newRow("10 pt, the welcome dialog") << 10 << 13;
}

void DialogUnitsTest::trueTypeFacesTakeThePixelHeightOfTheirPointSize() {
    QFETCH(int, points);
    QFETCH(int, pixels);
    const QFont font = DialogFont("MS Pｺﾞｼｯｸ", points);
    QCOMPARE(font.pointSize(), points);
    QCOMPARE(QFontInfo(font).pixelSize(), pixels);
}

void DialogUnitsTest::theAverageWidthIsThatOfTheLatinLetters() {
    // IPA P Gothic's own average width counts its full-width glyphs: 6 pixels at 12, where the
    // 52 letters A to z are 369 pixels, 7 a letter as Windows rounds it.
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const CDialogUnits units(font);
    QCOMPARE(units.BaseWidth(), qRound(letters / 52.0));
    QCOMPARE(units.BaseWidth(), 7);
    QCOMPARE(units.BaseHeight(), metrics.height());
}

void DialogUnitsTest::unitsRoundToTheNearestPixel() {
    const CDialogUnits units(DialogFont("FixedSys", 14));
    // Widths in units of 2 pixels; heights of BaseHeight / 8, half a pixel and more upwards.
    QCOMPARE(units.X(1), 2);
    QCOMPARE(units.X(-3), -6);
    QCOMPARE(units.Y(8), units.BaseHeight());
    QCOMPARE(units.Y(4), (units.BaseHeight() * 4 + 4) / 8);
    QCOMPARE(units.Rect(32, 13, 35, 12), QRect(64, units.Y(13), 70, units.Y(12)));
}

QTEST_MAIN(DialogUnitsTest)
#include "DialogUnitsTest.moc"
