#pragma once

#include <QList>
#include <QString>
#include <vector>

#include "ui/common/DialogUnits.h"
#include "ui/common/ImportDlgBase.h"

class CImportModel;
class CCellRows;
class CQsoImportForm;
class QCheckBox;
class QLineEdit;
class QLabel;

// What the Turbo Hamlog import and the text QSO import share: the file name with 参照 and
// 読み込み, the record count, the list of the file's rows, the selection commands (all, by
// date range, by record numbers), the duplicate check and 取り込み into the log. A dialog
// derives from it with its form, places its own controls in the second row (x 70 to 192 of
// the dialog's units, at y 25) and reads its file.
class CQsoImportDlgBase : public CImportDlgBase {
    Q_OBJECT

public:
    // 参照: a file chosen, then read.
    void Browse();
    // 読み込み: the named file into the list, every row selected.
    void Load();
    // 選択 and 解除 beside すべて, 日付 and ﾚｺｰﾄﾞ番号.
    void SelectAll(bool select);
    void SelectDates(bool select);
    void SelectRecords(bool select);
    // 取り込み: the selected rows into the log.
    void Import();

    // The rows the selection holds, in order.
    QList<int> SelectedItems() const;

protected:
    CQsoImportDlgBase(CImportModel& model, CQsoImportForm& form, const QString& caption,
                      const QString& browseFilters, const QString& defaultSuffix, QWidget* parent);

    // Opening, once the dialog's own controls of the second row are placed (secondRow: the one
    // of them the Tab key visits, or nullptr; afterDuplicates: a control of the dialog's own
    // beside the duplicate check): the list's columns sized in its font, the controls idle, the
    // focus on the file name, and the Tab key going through the controls as they stand, row by row.
    void FinishLayout(QWidget* secondRow, QWidget* afterDuplicates = nullptr);
    const CDialogUnits& Units() const { return m_units; }
    CImportModel& Model() const { return m_model; }
    QCheckBox* DuplicateCheck() const { return m_duplicates; }

    // After a successful read, before the list is filled: the dialog's own displays.
    virtual void OnRead() {}
    // Before a read and before an import: the dialog's own options into the form.
    virtual void TakeOptions() {}
    // After 取り込み, however it ended.
    virtual void OnImported(ImportEnd /*end*/) {}

private:
    // The date and record edits wide enough for a whole date and time.
    void WidenRangeEdits();
    // One mark per row of the form: whether the list selects it.
    std::vector<bool> SelectionMarks() const;

    CImportModel& m_model;
    CQsoImportForm& m_form;
    QString m_browseFilters;
    QString m_defaultSuffix;
    CDialogUnits m_units;
    CCellRows* m_cells;
    QLineEdit* m_fileName;
    QLineEdit* m_recordCount;
    QPushButton* m_load = nullptr;
    QLineEdit* m_dateFrom;
    QLineEdit* m_dateTo;
    QLineEdit* m_recordFrom;
    QLineEdit* m_recordTo;
    QCheckBox* m_duplicates;
    QPushButton* m_import = nullptr;
    std::vector<QWidget*> m_tabChain;  // the shared controls in the order Tab visits them
};
