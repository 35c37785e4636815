#pragma once

#include <QDialog>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "form/Background.h"

class CBackgroundModel;
class CQtUiServices;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// A spin button beside its edit box: shows and sets the box's value as a plain integer, 0 to
// 255, by its two arrows and by Up and Down in the box. A box holding no integer steps from the
// last value the button set or read.
class CSpinButton final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMin = 0;
    static constexpr int kMax = 255;

    CSpinButton(QLineEdit* buddy, QWidget* parent);

    void Step(int delta);
    QToolButton* Up() const { return m_up; }
    QToolButton* Down() const { return m_down; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* m_buddy;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_position = kMin;
};

// The background dialog "背景色のｶｽﾀﾏｲｽﾞ" (dialog 143). Its own background previews
// the type and colours it last read from its controls: a radio button or "更新" reads them (each
// box must hold an integer) and paints again. OK reads them into the model; the components go
// as typed, and the document takes each modulo 256.
class CBackgroundDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CBackgroundDlg(CBackgroundModel& model, QWidget* parent = nullptr);

    void accept() override;

    // Reads the type and the six boxes (the dialog's data exchange). A box that holds no integer
    // is refused with the standard message and gets the focus; then nothing is taken.
    bool ReadValues();

    // What the preview shows now.
    int Type() const { return m_type; }
    CRgb Start() const { return m_start; }
    CRgb End() const { return m_end; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowValues();
    void ApplyStaticColors();
    void OnTypeChosen();

    CBackgroundModel& m_model;
    int m_type = 0;
    CRgb m_start;
    CRgb m_end;
    QButtonGroup* m_types;
    std::array<QLineEdit*, 6> m_boxes{};  // start red, green, blue; end red, green, blue
    std::vector<QWidget*> m_statics;      // the labels and the radio buttons
};

// Makes the services show this dialog for the model named "Background".
void RegisterBackgroundDialog(CQtUiServices& ui);
