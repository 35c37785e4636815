#include "ui/form/BackgroundPaint.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

QColor ToQColor(const CRgb& rgb) { return {rgb.red, rgb.green, rgb.blue}; }

bool PaintBackground(QPainter& painter, const QSize& client, int type, int startColor,
                     int endColor) {
    for (const CBackgroundFill& fill :
         BackgroundFills(type, startColor, endColor, client.width(), client.height())) {
        if (fill.IsEmpty()) continue;
        painter.fillRect(
            QRect(QPoint(fill.left, fill.top), QPoint(fill.right - 1, fill.bottom - 1)),
            ToQColor(fill.color));
    }
    return !IsStandardBackground(type);
}

void ApplyFormLabelColors(QWidget* label, int backgroundType) {
    label->setPalette(QPalette());  // back to what the window inherits
    if (IsStandardBackground(backgroundType)) return;
    QPalette palette;
    const QColor text = ToQColor(kFormLabelColor);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, text);
        // A button draws its own face, in the desktop's colours: on a dark face the dark blue
        // would not read, and the face's own text colour stays.
        const QColor face = label->palette().color(group, QPalette::Button);
        if (TextReads(kFormLabelColor, {face.red(), face.green(), face.blue()}))
            palette.setColor(group, QPalette::ButtonText, text);
    }
    label->setPalette(palette);
}

void ApplyBlackOnWhite(QWidget* field) {
    QPalette palette;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    field->setPalette(palette);
}

void ApplyLockedColors(QWidget* field) {
    QPalette palette;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, ToQColor(kLockedFieldBase));
        palette.setColor(group, QPalette::Text, ToQColor(kLockedFieldText));
    }
    field->setPalette(palette);
}

void ApplyReadOnlyColors(QWidget* field) {
    // The window's colours as the form has them now: the field's own may still be those of a
    // theme the desktop has just left.
    const QPalette window = field->parentWidget() ? field->parentWidget()->palette() : QPalette();
    QPalette palette = field->palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, window.color(group, QPalette::Window));
        palette.setColor(group, QPalette::Text, window.color(group, QPalette::WindowText));
    }
    field->setPalette(palette);
}
