#include "ui/import/QsoTextImportDlg.h"

#include <QCheckBox>

#include "document/DialogModels.h"
#include "toolkit/docview/Messages.h"
#include "ui/common/QtUiServices.h"
#include "ui/common/ReportList.h"

CQsoTextImportDlg::CQsoTextImportDlg(CImportModel& model, QWidget* parent)
    : CQsoImportDlgBase(model, m_form, QStringLiteral("QSOﾃﾞｰﾀをｲﾝﾎﾟｰﾄ"),
                        QString::fromUtf8(CQsoTextImportForm::kBrowseFilters),
                        QString::fromLatin1(CQsoTextImportForm::kDefaultSuffix), parent),
      m_fieldNames(new QCheckBox(QStringLiteral("先頭行はﾌｨｰﾙﾄﾞ名"), this)) {
    m_fieldNames->setObjectName(QStringLiteral("fieldNames"));
    m_fieldNames->setChecked(true);
    Units().Place(m_fieldNames, 77, 25, 113, 12);

    // This list keeps the dialog's own font.
    List()->SetListFont(font());
    FinishLayout(m_fieldNames);
}

void CQsoTextImportDlg::TakeOptions() { m_form.SetFirstLineHoldsNames(m_fieldNames->isChecked()); }

int ShowQsoTextImportDialog(CImportModel& model, QWidget* parent) {
    CQsoTextImportDlg dialog(model, parent);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void RegisterQsoTextImportDialog(CQtUiServices& ui) {
    ui.RegisterDialog<CImportModel>(CImportModel::text, ShowQsoTextImportDialog);
}
