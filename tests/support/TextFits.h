#pragma once

// Whether a control shows its whole text: the text measured in the control's own font against
// the room its box leaves it, as the style lays the control out. A size hint says what the
// control would like, not what it shows; an edit box shows the end of a text too long for it.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>

// The least room between a label's text and its frame, each side: a text that fits to the pixel
// touches the frame and reads as cut.
constexpr int kLabelClearance = 2;

namespace text_fits {

// The text as the control shows it: a label's markup as plain text, a mnemonic's "&" gone.
inline QString Shown(const QString& text, bool rich) {
    if (rich) {
        QTextDocument markup;
        markup.setHtml(text);
        return markup.toPlainText();
    }
    QString shown = text;
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    shown.remove(QLatin1Char('&'));
    shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return shown;
}

inline QString Report(QWidget* control, const QString& text, int needed, int room) {
    return QStringLiteral("%1 \"%2\": needs %3 px, has %4")
        .arg(control->objectName(), text)
        .arg(needed)
        .arg(room);
}

}  // namespace text_fits

// Empty when the control shows its whole text; otherwise what is cut and by how much. Controls of
// other kinds, and empty texts, always fit.
inline QString TextCutIn(QWidget* control) {
    using text_fits::Report;
    using text_fits::Shown;
    const QFontMetrics metrics(control->font());
    if (auto* label = qobject_cast<QLabel*>(control)) {
        const bool rich =
            label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        const QString text = Shown(label->text(), rich);
        if (text.isEmpty()) return {};
        const int margin = label->margin() + std::max(0, label->indent());
        const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        if (label->wordWrap()) {
            const QRect needed =
                metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
            if (needed.height() > room.height())
                return Report(control, text, needed.height(), room.height());
            return {};
        }
        const QStringList lines = text.split(QLatin1Char('\n'));
        int width = 0;
        for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
        const int clearance = label->frameShape() == QFrame::NoFrame ? 0 : 2 * kLabelClearance;
        if (width + clearance > room.width())
            return Report(control, text, width + clearance, room.width());
        const int height = metrics.height() * static_cast<int>(lines.size());
        if (height > room.height()) return Report(control, text, height, room.height());
        return {};
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (edit->echoMode() != QLineEdit::Normal || edit->text().isEmpty()) return {};
        QStyleOptionFrame panel;
        panel.initFrom(edit);
        panel.rect = edit->rect();
        panel.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(
                                                 QStyle::PM_DefaultFrameWidth, &panel, edit)
                                           : 0;
        panel.midLineWidth = 0;
        panel.state |= QStyle::State_Sunken;
        // The text area as the edit lays it out: the style's contents, its text margins, and
        // the two pixels it keeps clear on either side for the cursor.
        constexpr int kEditHorizontalMargin = 2;
        const QRect room = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &panel, edit)
                               .marginsRemoved(edit->textMargins())
                               .adjusted(kEditHorizontalMargin, 0, -kEditHorizontalMargin, 0);
        const int width = metrics.horizontalAdvance(edit->text()) + 1;  // and the cursor
        if (width > room.width()) return Report(control, edit->text(), width, room.width());
        if (metrics.height() > room.height())
            return Report(control, edit->text(), metrics.height(), room.height());
        return {};
    }
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        const QString text = Shown(button->text(), false);
        if (text.isEmpty()) return {};
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (button->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The room the style keeps between a button's text and its edge.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        const int width = metrics.horizontalAdvance(text) + margin;
        if (width > contents.width()) return Report(control, text, width, contents.width());
        if (metrics.height() > contents.height())
            return Report(control, text, metrics.height(), contents.height());
        return {};
    }
    if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
        auto* button = static_cast<QAbstractButton*>(control);
        const QString text = Shown(button->text(), false);
        if (text.isEmpty()) return {};
        const bool check = qobject_cast<QCheckBox*>(control) != nullptr;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents = button->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, button);
        const int width = metrics.horizontalAdvance(text);
        if (width > contents.width()) return Report(control, text, width, contents.width());
        return {};
    }
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        const QString text = Shown(group->title(), false);
        if (text.isEmpty()) return {};
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.lineWidth = 1;
        option.textAlignment = group->alignment();
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, group);
        // The title stands in the frame's top edge, from where the style puts it to the box's
        // right edge.
        const int width = metrics.horizontalAdvance(text);
        const int room = group->width() - label.left();
        if (width > room) return Report(control, text, width, room);
        return {};
    }
    return {};
}
