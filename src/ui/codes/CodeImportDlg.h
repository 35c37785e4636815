#pragma once

#include <QAbstractTableModel>

#include "codes/CodeImportForm.h"
#include "ui/common/ImportDlgBase.h"

class CImportModel;
class CQtUiServices;
class QCheckBox;
class QLineEdit;

// The rows of a loaded CODE.TXT, handed to the preview a cell at a time.
class CCodeFileRows final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CCodeFileRows(const CCodeFile& file, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_file(file) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The rows are about to change, and have changed.
    void BeginReload() { beginResetModel(); }
    void EndReload() { endResetModel(); }

private:
    const CCodeFile& m_file;
};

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
    CCodeFileRows* m_rows;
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
