#pragma once

#include <QColor>
#include <QSize>

#include "form/Background.h"

class QPainter;
class QWidget;

QColor ToQColor(const CRgb& rgb);

// PaintBackground over a client area of that size, from its top left corner: fills
// the rectangles of BackgroundFills, each with a solid brush of its colour, and answers whether
// the erase counts as done (every type but 0; a type outside 1 to 3 paints nothing). A true-colour
// painter needs no halftone palette.
bool PaintBackground(QPainter& painter, const QSize& client, int type, int startColor,
                     int endColor);

// The colours a label or a check box of the form takes: dark blue text over the painted
// background for any type but 0 (on a button's own face only where it reads there), the
// standard ones for type 0.
void ApplyFormLabelColors(QWidget* label, int backgroundType);
// Black text on white, in every state: the form's ring fields that take typing.
void ApplyBlackOnWhite(QWidget* field);
// The locked look of a stored row's ring fields, in every state (kLockedFieldText on
// kLockedFieldBase).
void ApplyLockedColors(QWidget* field);
// The standard text over the window's own colour, as a field that shows and never takes typing
// (No.) looks: as readable as any text, and apart from the fields that take typing.
void ApplyReadOnlyColors(QWidget* field);
