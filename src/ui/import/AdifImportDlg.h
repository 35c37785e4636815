#pragma once

#include "import/AdifImportForm.h"
#include "ui/import/QsoImportDlgBase.h"

class CImportModel;
class CQtUiServices;
class QComboBox;
class QLineEdit;
class QSpinBox;

// "ADIF ﾌｧｲﾙのｲﾝﾎﾟｰﾄ": an ADIF file of another program (.adi or .adx) read into the list, its
// records as QSOs and those that are none with their reason, and the chosen QSOs added to the
// log, a QSO the log holds within the minutes either side on its band in its mode passed over,
// the modes spelt as the operator chose (preset to the log's own spelling); afterwards how many
// were added, passed over and refused, and the list of those with their reasons. Or, as
// 取り込み方法 chooses, the records merged as confirmations (LoTW, eQSL, Club Log) into the QSOs
// they match within the same minutes, which are marked received; those no QSO matched are listed,
// and added as new QSOs when the operator asks for it in the outcome.
class CAdifImportDlg final : public CQsoImportDlgBase {
    Q_OBJECT

public:
    explicit CAdifImportDlg(CImportModel& model, QWidget* parent = nullptr);

    const CAdifImportForm& Form() const { return m_form; }

protected:
    void OnRead() override;
    void TakeOptions() override;
    void OnImported(ImportEnd end) override;

private:
    void SpellingChosen();
    void ActionChosen();
    // After a merge: the outcome, and the confirmations no QSO matched added when the operator
    // asks for it there.
    void ShowMergeOutcome();
    void ShowAddOutcome();

    CAdifImportForm m_form;
    QLineEdit* m_refusedCount;
    QSpinBox* m_minutes;
    QComboBox* m_spelling;
    QComboBox* m_action;
};

// Shows the dialog over the model; IDOK or IDCANCEL.
int ShowAdifImportDialog(CImportModel& model, QWidget* parent);
// Makes the services show the dialog for the import model of kind adif.
void RegisterAdifImportDialog(CQtUiServices& ui);
