#include "ui/common/WholeText.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>

namespace {

// What an edit box keeps clear either side of its text, for the cursor.
constexpr int kEditHorizontalMargin = 2;
// What the dialog leaves of its screen, for the window frame.
constexpr int kScreenMargin = 32;

}  // namespace

int MissingTextWidth(const QLineEdit& field) {
    QStyleOptionFrame panel;
    panel.initFrom(&field);
    panel.rect = field.rect();
    panel.lineWidth = field.hasFrame()
                          ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, &field)
                          : 0;
    panel.state |= QStyle::State_Sunken;
    const int room = field.style()
                         ->subElementRect(QStyle::SE_LineEditContents, &panel, &field)
                         .marginsRemoved(field.textMargins())
                         .width() -
                     2 * kEditHorizontalMargin;
    // The cursor after the last character takes a pixel.
    const int needed = QFontMetrics(field.font()).horizontalAdvance(field.text()) + 1;
    return std::max(0, needed - room);
}

CWholeTextField::CWholeTextField(QWidget* dialog, QLineEdit* field, QList<QWidget*> widen,
                                 QList<QWidget*> shift)
    : m_dialog(dialog), m_field(field), m_templateSize(dialog->size()) {
    widen.prepend(field);
    for (QWidget* control : widen)
        m_placed.push_back({control, true, control->x(), control->width()});
    for (QWidget* control : shift)
        m_placed.push_back({control, false, control->x(), control->width()});
}

void CWholeTextField::Fit() {
    for (const CPlaced& placed : m_placed) {
        placed.control->move(placed.x, placed.control->y());
        placed.control->resize(placed.width, placed.control->height());
    }
    int extra = MissingTextWidth(*m_field);
    if (const QScreen* screen = m_dialog->screen())
        extra = std::min(extra, std::max(0, screen->availableGeometry().width() - kScreenMargin -
                                                m_templateSize.width()));
    for (const CPlaced& placed : m_placed) {
        if (placed.widen)
            placed.control->resize(placed.width + extra, placed.control->height());
        else
            placed.control->move(placed.x + extra, placed.control->y());
    }
    m_dialog->setFixedSize(m_templateSize.width() + extra, m_templateSize.height());
}
