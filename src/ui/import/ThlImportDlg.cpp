#include "ui/import/ThlImportDlg.h"

#include <QLabel>
#include <QLineEdit>

#include "document/DialogModels.h"
#include "toolkit/docview/Messages.h"
#include "ui/common/QtUiServices.h"
#include "ui/common/ReportList.h"

CThlImportDlg::CThlImportDlg(CImportModel& model, QWidget* parent)
    : CQsoImportDlgBase(model, m_form, QStringLiteral("ﾊﾑﾛｸﾞのQSOﾃﾞｰﾀをｲﾝﾎﾟｰﾄ"),
                        QString::fromUtf8(CThlImportForm::kBrowseFilters),
                        QString::fromLatin1(CThlImportForm::kDefaultSuffix), parent),
      m_updateDate(new QLineEdit(this)) {
    Units().Place(new QLabel(QStringLiteral("最終更新日"), this), 71, 25, 42, 12);
    m_updateDate->setObjectName(QStringLiteral("updateDate"));
    m_updateDate->setReadOnly(true);
    Units().Place(m_updateDate, 114, 25, 78, 12);

    List()->SetListFont(nullptr, 0);
    FinishLayout(m_updateDate);
}

void CThlImportDlg::OnRead() {
    m_updateDate->setText(QString::fromStdString(m_form.UpdateDateText()));
}

int ShowThlImportDialog(CImportModel& model, QWidget* parent) {
    CThlImportDlg dialog(model, parent);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void RegisterThlImportDialog(CQtUiServices& ui) {
    ui.RegisterDialog<CImportModel>(CImportModel::hamlog, ShowThlImportDialog);
}
