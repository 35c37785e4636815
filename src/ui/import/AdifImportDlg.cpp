#include "ui/import/AdifImportDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "document/DialogModels.h"
#include "document/KorvaneDoc.h"
#include "toolkit/docview/Messages.h"
#include "ui/common/QtUiServices.h"
#include "ui/common/ReportList.h"

CAdifImportDlg::CAdifImportDlg(CImportModel& model, QWidget* parent)
    : CQsoImportDlgBase(model, m_form, QStringLiteral("ADIF ﾌｧｲﾙのｲﾝﾎﾟｰﾄ"),
                        QString::fromUtf8(CAdifImportForm::kBrowseFilters),
                        QString::fromLatin1(CAdifImportForm::kDefaultSuffix), parent),
      m_refusedCount(new QLineEdit(this)),
      m_minutes(new QSpinBox(this)) {
    const CDialogUnits& du = Units();
    auto* refusedLabel = new QLabel(QStringLiteral("取り込めないﾚｺｰﾄﾞ"), this);
    du.Place(refusedLabel, 71, 25, 84, 12);
    m_refusedCount->setObjectName(QStringLiteral("refusedCount"));
    m_refusedCount->setReadOnly(true);
    du.Place(m_refusedCount, 157, 25, 30, 12);
    refusedLabel->setBuddy(m_refusedCount);

    // The check box gives room to its window: the QSO of the same call sign within so many
    // minutes is the same QSO, since programs round its time each their own way.
    du.Place(DuplicateCheck(), 14, 220, 46, 12);
    m_minutes->setObjectName(QStringLiteral("duplicateMinutes"));
    m_minutes->setRange(0, CAdifImport::kLargestWindowMinutes);
    m_minutes->setPrefix(QStringLiteral("±"));
    m_minutes->setSuffix(QStringLiteral(" 分以内"));
    m_minutes->setValue(model.document.AdifDuplicateMinutes());
    du.Place(m_minutes, 62, 220, 62, 12);

    List()->SetListFont(nullptr, 0);
    FinishLayout(m_refusedCount, m_minutes);
}

void CAdifImportDlg::OnRead() { m_refusedCount->setText(QString::number(m_form.RefusedCount())); }

void CAdifImportDlg::TakeOptions() {
    // A value typed and not yet confirmed with Enter counts too.
    m_minutes->interpretText();
    m_form.SetWindowMinutes(m_minutes->value());
    // The log keeps the window for its next import.
    Model().document.SetAdifDuplicateMinutes(m_form.WindowMinutes());
}

void CAdifImportDlg::OnImported(ImportEnd end) {
    // After an abort the transaction took the rows back, and a failure has shown its message.
    if (end != ImportEnd::done) return;
    OrvMessage("%s", AdifImportSummary(m_form.LastResult()));
}

int ShowAdifImportDialog(CImportModel& model, QWidget* parent) {
    CAdifImportDlg dialog(model, parent);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void RegisterAdifImportDialog(CQtUiServices& ui) {
    ui.RegisterDialog<CImportModel>(CImportModel::adif, ShowAdifImportDialog);
}
