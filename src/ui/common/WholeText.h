#pragma once

#include <QList>
#include <QSize>

class QLineEdit;
class QWidget;

// Lets a dialog laid out in its template's units show the whole text of one edit box whose
// text is longer than its template width (a data source with its folder): the box and the
// dialog grow to the right by what the text needs, up to the screen's width; the controls in
// widen grow with them (the box's column), those in shift move right (the buttons at the edge).
class CWholeTextField {
public:
    CWholeTextField(QWidget* dialog, QLineEdit* field, QList<QWidget*> widen,
                    QList<QWidget*> shift);

    // The layout of the template, grown for the field's text as it stands now.
    void Fit();

private:
    QWidget* m_dialog;
    QLineEdit* m_field;
    QSize m_templateSize;
    struct CPlaced {
        QWidget* control;
        bool widen;
        int x;
        int width;
    };
    QList<CPlaced> m_placed;
};

// The pixels the edit box lacks to show its whole text; 0 when it shows it.
int MissingTextWidth(const QLineEdit& field);
