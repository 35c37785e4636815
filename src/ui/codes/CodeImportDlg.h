#pragma once

#include "codes/CodeImportForm.h"
#include "ui/common/ImportDlgBase.h"

class CCellRows;
class CImportModel;
class CQtUiServices;
class QCheckBox;
class QLineEdit;

// "CODEﾃﾞｰﾀをｲﾝﾎﾟｰﾄ": loads CODE.TXT into a preview and imports its rows into a code table,
// inside the document's transaction, with the progress, abort and cancel of every import dialog.
class CCodeImportDlg final : public CImportDlgBase {
    Q_OBJECT

public:
    explicit CCodeImportDlg(CImportModel& model, QWidget* parent = nullptr);

    // 参照: a CODE.TXT chosen, then loaded.
    void Browse();
    // 読み込み: the named file into the preview.
    void Load();
    // 取り込み: the loaded rows into the table.
    void Import();

    const CCodeImportForm& Form() const { return m_form; }

private:
    CImportModel& m_model;
    CCodeImportForm m_form;
    CCellRows* m_rows;
    QLineEdit* m_fileName;
    QCheckBox* m_header;
    QLineEdit* m_table;
    QCheckBox* m_create;
    QCheckBox* m_duplicates;
    QPushButton* m_import;
};

// Shows the dialog over the model; IDOK or IDCANCEL.
int ShowCodeImportDialog(CImportModel& model, QWidget* parent);
// Makes the services show the dialog for the import model of kind codes.
void RegisterCodeImportDialog(CQtUiServices& ui);
