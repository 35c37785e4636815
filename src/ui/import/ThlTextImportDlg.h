#pragma once

#include "import/ThlTextArray.h"
#include "ui/common/ImportDlgBase.h"

class CCellRows;
class CImportModel;
class CQtUiServices;
class QCheckBox;
class QLineEdit;

// "ﾃｷｽﾄﾃﾞｰﾀをｲﾝﾎﾟｰﾄ": reads a Turbo Hamlog text export into the list and stores its rows in a
// table made anew under the name typed, inside the document's transaction, with the progress,
// abort and cancel of every import dialog.
class CThlTextImportDlg final : public CImportDlgBase {
    Q_OBJECT

public:
    explicit CThlTextImportDlg(CImportModel& model, QWidget* parent = nullptr);

    // 参照: an export chosen, then read.
    void Browse();
    // 読み込み: the named file into the list.
    void Load();
    // 取り込み: the rows into the table.
    void Import();

    const CThlTextArray& Rows() const { return m_array; }

private:
    CImportModel& m_model;
    CThlTextArray m_array;
    CCellRows* m_rows;
    QLineEdit* m_fileName;
    QCheckBox* m_apostropheOnly;
    QLineEdit* m_table;
    QCheckBox* m_duplicates;
    QPushButton* m_import;
};

// Shows the dialog over the model; IDOK or IDCANCEL.
int ShowThlTextImportDialog(CImportModel& model, QWidget* parent);
// Makes the services show the dialog for the import model of kind hamlogText.
void RegisterThlTextImportDialog(CQtUiServices& ui);
