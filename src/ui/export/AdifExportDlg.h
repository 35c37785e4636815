#pragma once

#include "ui/common/DialogUnits.h"
#include "ui/common/ImportDlgBase.h"

class CAdifExportModel;
class CQtUiServices;
class QLabel;
class QLineEdit;
class QRadioButton;

// "ADIF ﾌｧｲﾙへのｴｸｽﾎﾟｰﾄ": the QSOs of the whole log, of the rows selected in the log list or of a
// date range written to an ADI file, with the progress bar, the count written and 中断 of the
// import dialogs (whose run it shares; it has no list and no 完了: ｴｸｽﾎﾟｰﾄ writes the file, and
// the dialog closes once it has said how many QSOs went into which file).
class CAdifExportDlg final : public CImportDlgBase {
    Q_OBJECT

public:
    explicit CAdifExportDlg(CAdifExportModel& model, QWidget* parent = nullptr);

    // 参照: the save chooser, starting at the file named.
    void Browse();
    // ｴｸｽﾎﾟｰﾄ: the values checked, the question before an existing file is replaced, then the
    // run; once it went to its end, the count and the file, and the dialog closes.
    void Export();

    QPushButton* ExportButton() const { return m_export; }

private:
    void TakeValues();
    // The choices the model offers, and the date boxes only for a date range.
    void UpdateChoiceControls();

    CAdifExportModel& m_model;
    CDialogUnits m_units;
    QRadioButton* m_wholeLog;
    QRadioButton* m_selectedRows;
    QRadioButton* m_dateRange;
    QLineEdit* m_dateFrom;
    QLineEdit* m_dateTo;
    QLineEdit* m_fileName;
    QLabel* m_total;
    QPushButton* m_export;
};

// Shows the dialog over the model; IDOK after an export, else IDCANCEL.
int ShowAdifExportDialog(CAdifExportModel& model, QWidget* parent);
// Makes the services show the dialog for the model named "AdifExport".
void RegisterAdifExportDialog(CQtUiServices& ui);
