#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

// Converts dialog units of a dialog font to pixels, so that a dialog laid out in units keeps its
// shape whatever the face and size the font resolves to: x units are a quarter of the font's
// average character width, y units an eighth of its height.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);

    int X(int units) const;
    int Y(int units) const;
    QSize Size(int cx, int cy) const;
    QRect Rect(int x, int y, int cx, int cy) const;

    // Puts a control of the dialog at a template position given in units.
    void Place(QWidget* control, int x, int y, int cx, int cy) const;

    int BaseWidth() const { return m_baseWidth; }
    int BaseHeight() const { return m_baseHeight; }

private:
    int m_baseWidth;
    int m_baseHeight;
};

// A dialog font by the name and point size its template gives ("MS Pｺﾞｼｯｸ", 9).
QFont DialogFont(const char* family, int pointSize);

// Maps the Windows font names that dialogs and settings files carry to the installed Japanese
// face (IPAGothic) when it is there; without it fontconfig picks a face with no Japanese
// glyphs. Call once after the application object exists.
void RegisterFontSubstitutions();
