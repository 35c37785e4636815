#pragma once

#include "import/QsoImportForm.h"
#include "ui/import/QsoImportDlgBase.h"

class CImportModel;
class CQtUiServices;
class QLineEdit;

// "ﾊﾑﾛｸﾞのQSOﾃﾞｰﾀをｲﾝﾎﾟｰﾄ": a Turbo Hamlog .DBS/.DBR pair read into the list, its last update
// and record count shown, and the chosen live records added to the log; deleted records are
// listed with "*" and passed over.
class CThlImportDlg final : public CQsoImportDlgBase {
    Q_OBJECT

public:
    explicit CThlImportDlg(CImportModel& model, QWidget* parent = nullptr);

    const CThlImportForm& Form() const { return m_form; }

protected:
    void OnRead() override;

private:
    CThlImportForm m_form;
    QLineEdit* m_updateDate;
};

// Shows the dialog over the model; IDOK or IDCANCEL.
int ShowThlImportDialog(CImportModel& model, QWidget* parent);
// Makes the services show the dialog for the import model of kind hamlog.
void RegisterThlImportDialog(CQtUiServices& ui);
