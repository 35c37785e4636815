#include "ui/common/ReportList.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>

#include "ui/common/DialogUnits.h"
#include "ui/common/PaintReport.h"

namespace {

const char* const kDefaultFace = "ＭＳ ゴシック";
constexpr int kDefaultSize = 90;

}  // namespace

int ReportColumnWidth(const QFontMetrics& metrics, int characters) {
    return (characters + 2) * metrics.horizontalAdvance(QStringLiteral("W"));
}

QFont ReportListFont(const char* face, int size) {
    const QString family = QString::fromUtf8(face != nullptr ? face : kDefaultFace);
    if (face == nullptr || size <= 0) size = kDefaultSize;
    MapWindowsFace(family);
    QFont font(family);
    font.setPointSizeF(size / 10.0);
    return font;
}

void CReportCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    if (selected) painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return;
    const QRect area = option.rect.adjusted(kMargin, 0, -kMargin, 0);
    if (area.width() <= 0) return;
    const QString shown = option.fontMetrics.horizontalAdvance(text) <= area.width()
                              ? text
                              : option.fontMetrics.elidedText(text, Qt::ElideRight, area.width());
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

CReportList::CReportList(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new CReportCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setFrameShape(QFrame::StyledPanel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CReportList::SetListFont(const char* face, int size) {
    SetListFont(ReportListFont(face, size));
}

void CReportList::SetListFont(const QFont& font) {
    setFont(font);
    const QFontMetrics metrics(font);
    verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
    verticalHeader()->setMinimumSectionSize(metrics.height() + 2);
    // The header's own minimum grows with the font and would widen the one-letter columns.
    horizontalHeader()->setMinimumSectionSize(metrics.horizontalAdvance(QLatin1Char('W')));
}

int CReportList::ColumnPixelWidth(int characters) const {
    return ReportColumnWidth(QFontMetrics(font()), characters);
}

void CReportList::SetColumnCharacters(int column, int characters) {
    setColumnWidth(column, ColumnPixelWidth(characters));
}

void CReportList::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    ReportListPainted(*this);
}
