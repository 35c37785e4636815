#pragma once

#include "import/QsoImportForm.h"
#include "ui/import/QsoImportDlgBase.h"

class CImportModel;
class CQtUiServices;
class QCheckBox;

// "QSOﾃﾞｰﾀをｲﾝﾎﾟｰﾄ": a text QSO file (17 TAB-separated columns a line) read into the list and
// the chosen rows added to the log, a first line of field names passed over when the operator
// says so; the list then shows the numbers the rows were given.
class CQsoTextImportDlg final : public CQsoImportDlgBase {
    Q_OBJECT

public:
    explicit CQsoTextImportDlg(CImportModel& model, QWidget* parent = nullptr);

    const CQsoTextImportForm& Form() const { return m_form; }

protected:
    void TakeOptions() override;

private:
    CQsoTextImportForm m_form;
    QCheckBox* m_fieldNames;
};

// Shows the dialog over the model; IDOK or IDCANCEL.
int ShowQsoTextImportDialog(CImportModel& model, QWidget* parent);
// Makes the services show the dialog for the import model of kind text.
void RegisterQsoTextImportDialog(CQtUiServices& ui);
