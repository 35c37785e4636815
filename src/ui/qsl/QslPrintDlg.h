#pragma once

#include <QDialog>
#include <functional>

class CQslPrintModel;
class CQtUiServices;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPrinter;
class QRadioButton;
class QSpinBox;

// "QSLｶｰﾄﾞ･ﾗﾍﾞﾙの印刷": the QSOs that need a card through the JARL bureau, as cards in the
// bureau's order; printed as postcards or as labels on an A4 sheet whose rows, columns and
// margins the operator sets; shown first in a preview, printed, or written to a PDF file. After
// a print or a PDF the model asks whether to mark the QSOs sent.
class CQslPrintDlg final : public QDialog {
    Q_OBJECT

public:
    // chosenPrinter: the printer ﾌﾟﾘﾝﾀの設定 chose, or nullptr; 印刷 starts on it.
    explicit CQslPrintDlg(CQslPrintModel& model, QWidget* parent = nullptr,
                          std::function<const QPrinter*()> chosenPrinter = {});

    // ﾌﾟﾚﾋﾞｭｰ, 印刷 and PDF に保存.
    void Preview();
    void Print();
    void SavePdf();
    // The pages as they stand into the printer, already set up for the paper.
    bool Paint(QPrinter& printer);

private:
    void TakeChoices();
    void ShowCards();

    CQslPrintModel& m_model;
    QLabel* m_summary;
    QRadioButton* m_cards;
    QRadioButton* m_labels;
    QSpinBox* m_rows;
    QSpinBox* m_columns;
    QDoubleSpinBox* m_top;
    QDoubleSpinBox* m_bottom;
    QDoubleSpinBox* m_left;
    QDoubleSpinBox* m_right;
    QComboBox* m_sentDate;
    QListWidget* m_list;
    std::function<const QPrinter*()> m_chosenPrinter;
};

// Makes the services show the dialog for its model; chosenPrinter as the dialog takes it.
void RegisterQslPrintDialog(CQtUiServices& ui, std::function<const QPrinter*()> chosenPrinter);
