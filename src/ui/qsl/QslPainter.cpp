#include "ui/qsl/QslPainter.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrinter>

void QslSetUpPrinter(QPrinter& printer, QslPrintKind kind) {
    printer.setFullPage(true);
    const QPageSize size(kind == QslPrintKind::cards ? QPageSize::Postcard : QPageSize::A4);
    printer.setPageLayout(
        QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

bool QslPaintPages(QPrinter& printer, const std::vector<CQslPage>& pages) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // Device pixels per millimetre of the paper.
    const double mm = printer.resolution() / 25.4;
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    QPen pen(Qt::black);
    pen.setWidthF(0.2 * mm);
    painter.setPen(pen);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0 && !printer.newPage()) return false;
        for (const CQslRule& rule : pages[p].rules)
            painter.drawLine(QPointF(rule.x1 * mm, rule.y1 * mm),
                             QPointF(rule.x2 * mm, rule.y2 * mm));
        for (const CQslText& text : pages[p].texts) {
            font.setPixelSize(std::max(1, static_cast<int>(text.size * mm)));
            font.setBold(text.bold);
            painter.setFont(font);
            const QRectF place(text.x * mm, text.y * mm, pages[p].width * mm, text.size * 1.4 * mm);
            painter.drawText(place, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             QString::fromStdString(text.text));
        }
    }
    return painter.end();
}
