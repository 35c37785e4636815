#include "ui/app/ToolBarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <map>

#include "toolkit/docview/CommandIds.h"

namespace {

// A button's picture is 16 x 15; drawn also at twice the size for a scaled screen.
using Drawing = void (*)(QPainter&);

void DrawScissors(QPainter& p) {
    QPen blade(QColor(0x40, 0x40, 0x48), 1.4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(blade);
    p.drawLine(QPointF(5.5, 9.0), QPointF(11.5, 0.8));
    p.drawLine(QPointF(10.5, 9.0), QPointF(4.5, 0.8));
    p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(4.5, 11.5), 2.4, 2.4);
    p.drawEllipse(QPointF(11.5, 11.5), 2.4, 2.4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x40, 0x48));
    p.drawEllipse(QPointF(8.0, 5.6), 1.0, 1.0);
}

void DrawSheet(QPainter& p, const QRectF& sheet) {
    p.setPen(QPen(QColor(0x50, 0x58, 0x68), 1.0));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    p.setPen(QPen(QColor(0x70, 0x90, 0xc0), 1.0));
    for (double y = sheet.top() + 2.5; y < sheet.bottom() - 1; y += 2.0)
        p.drawLine(QPointF(sheet.left() + 2, y), QPointF(sheet.right() - 2, y));
}

void DrawCopy(QPainter& p) {
    DrawSheet(p, QRectF(1.5, 0.5, 8, 9.5));
    DrawSheet(p, QRectF(6.5, 4.5, 8, 9.5));
}

void DrawPaste(QPainter& p) {
    p.setPen(QPen(QColor(0x6a, 0x44, 0x1c), 1.0));
    p.setBrush(QColor(0xc8, 0x8a, 0x48));
    p.drawRoundedRect(QRectF(1.5, 1.5, 10, 12.5), 1.2, 1.2);
    DrawSheet(p, QRectF(6.5, 5.5, 8, 9));
    p.setPen(QPen(QColor(0x40, 0x40, 0x48), 1.0));
    p.setBrush(QColor(0xa0, 0xa0, 0xa8));
    p.drawRect(QRectF(4.5, 0.5, 4, 2.5));
}

QIcon Drawn(Drawing draw) {
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(16 * scale, 15 * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

struct CButtonPicture {
    const char* names;  // theme names, the first one found wins
    QStyle::StandardPixmap standard;
    Drawing drawing;  // instead of the standard icon
};

const std::map<int, CButtonPicture>& Pictures() {
    static const std::map<int, CButtonPicture> pictures = {
        {ID_FILE_NEW, {"document-new", QStyle::SP_FileIcon, nullptr}},
        {ID_FILE_OPEN, {"document-open", QStyle::SP_DialogOpenButton, nullptr}},
        {ID_FILE_SAVE, {"document-save", QStyle::SP_DialogSaveButton, nullptr}},
        {ID_EDIT_CUT, {"edit-cut", QStyle::SP_CustomBase, DrawScissors}},
        {ID_EDIT_COPY, {"edit-copy", QStyle::SP_CustomBase, DrawCopy}},
        {ID_EDIT_PASTE, {"edit-paste", QStyle::SP_CustomBase, DrawPaste}},
        {ID_RECORD_FIRST, {"go-first", QStyle::SP_MediaSkipBackward, nullptr}},
        {ID_RECORD_PREV, {"go-previous", QStyle::SP_MediaSeekBackward, nullptr}},
        {ID_RECORD_NEXT, {"go-next", QStyle::SP_MediaSeekForward, nullptr}},
        {ID_RECORD_LAST, {"go-last", QStyle::SP_MediaSkipForward, nullptr}},
        // Storing a QSO adds it to the log; the file's own save has the disk.
        {ID_QSO_SAVE, {"list-add", QStyle::SP_DialogOkButton, nullptr}},
        {ID_QSO_DELETE, {"edit-delete", QStyle::SP_TrashIcon, nullptr}},
        {ID_QSO_MODIFY,
         {"document-edit document-properties", QStyle::SP_FileDialogDetailedView, nullptr}},
        {ID_APP_ABOUT, {"help-about", QStyle::SP_MessageBoxQuestion, nullptr}},
    };
    return pictures;
}

}  // namespace

QStringList ToolBarIconNames(int command) {
    const auto found = Pictures().find(command);
    if (found == Pictures().end()) return {};
    return QString::fromLatin1(found->second.names).split(QLatin1Char(' '));
}

QIcon ToolBarIcon(int command, const QStyle& style) {
    const auto found = Pictures().find(command);
    if (found == Pictures().end()) return {};
    for (const QString& name : ToolBarIconNames(command))
        if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    const CButtonPicture& picture = found->second;
    return picture.drawing ? Drawn(picture.drawing) : style.standardIcon(picture.standard);
}
