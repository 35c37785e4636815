#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>
#include <algorithm>
#include <cstdlib>

#include "ui/app/ProgramIcon.h"

// The program icon's drawing, as the window gets it and as the icon theme's PNGs are written.
class ProgramIconTest : public QObject {
    Q_OBJECT

private slots:
    void theDrawingFillsEachSizeOnATransparentGround_data() {
        QTest::addColumn<int>("side");
        for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(side))) << side;
    }
    void theDrawingFillsEachSizeOnATransparentGround() {
        QFETCH(int, side);
        const QImage image = ProgramIconImage(side);
        QCOMPARE(image.size(), QSize(side, side));
        QVERIFY(image.hasAlphaChannel());
        // Rounded corners on a transparent ground, the blue ground inside them.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(side - 1, side - 1)), 0);
        const QColor ground = image.pixelColor(side / 8 + 1, side / 2);
        QCOMPARE(ground, QColor(0x1f, 0x4e, 0x8c));
        // The white mast in the middle, shaded at the small sizes.
        int lightest = 0;
        for (int x = side / 2 - 1; x <= side / 2; ++x)
            lightest = std::max(lightest, image.pixelColor(x, side * 3 / 4).lightness());
        QVERIFY2(lightest > 2 * ground.lightness(), qPrintable(QString::number(lightest)));
    }
    void theWindowIconIsTheSameDrawing() {
        for (const int side : {16, 32, 64})
            QCOMPARE(ProgramIcon()
                         .pixmap(side, side)
                         .toImage()
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     ProgramIconImage(side));
    }
    // The scalable icon is the same drawing: rendered back at a theme size it matches that
    // size's PNG but for the edges' shading.
    void theScalableIconIsTheSameDrawing() {
        QSvgRenderer renderer(ProgramIconSvg());
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 32, 32));
        for (const int side : {32, 128}) {
            QImage rendered(side, side, QImage::Format_ARGB32_Premultiplied);
            rendered.fill(Qt::transparent);
            QPainter painter(&rendered);
            renderer.render(&painter);
            painter.end();
            const QImage drawn = ProgramIconImage(side);
            int differing = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const QRgb a = rendered.pixel(x, y);
                    const QRgb b = drawn.pixel(x, y);
                    const int most =
                        std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                    differing += most > 48;
                }
            QVERIFY2(differing * 50 < side * side,
                     qPrintable(QStringLiteral("%1 of %2 px differ at %3 px")
                                    .arg(differing)
                                    .arg(side * side)
                                    .arg(side)));
        }
    }
};

QTEST_MAIN(ProgramIconTest)
#include "ProgramIconTest.moc"
