#include "ui/app/ProgramIcon.h"

#include <QBuffer>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>

namespace {

// The drawing on a 32 × 32 grid, scaled to side × side; the PNGs and the SVG come from here.
void DrawProgramIcon(QPainter& p, double side) {
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 32.0, side / 32.0);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x8c));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);

    // The mast on its foot.
    QPen white(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(white);
    p.drawLine(QPointF(16, 11), QPointF(16, 27));
    p.drawLine(QPointF(16, 15), QPointF(11, 27));
    p.drawLine(QPointF(16, 15), QPointF(21, 27));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 9), 1.8, 1.8);

    // Two waves each side.
    p.setBrush(Qt::NoBrush);
    QPen wave(QColor(0xff, 0xd2, 0x4a), 1.8, Qt::SolidLine, Qt::RoundCap);
    p.setPen(wave);
    for (const double r : {5.0, 9.0}) {
        const QRectF arc(16 - r, 9 - r, 2 * r, 2 * r);
        p.drawArc(arc, 16 * 135, 16 * 90);  // left
        p.drawArc(arc, -16 * 45, 16 * 90);  // right
    }
}

}  // namespace

QImage ProgramIconImage(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    DrawProgramIcon(p, side);
    p.end();
    return image;
}

QByteArray ProgramIconSvg() {
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(32, 32));
    generator.setViewBox(QRect(0, 0, 32, 32));
    generator.setTitle(QStringLiteral("Korvane"));
    QPainter p(&generator);
    DrawProgramIcon(p, 32);
    p.end();
    return svg;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(ProgramIconImage(side)));
    return icon;
}
