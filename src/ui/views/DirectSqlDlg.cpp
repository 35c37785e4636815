#include "ui/views/DirectSqlDlg.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "document/DialogModels.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/QtUiServices.h"

CDirectSqlDlg::CDirectSqlDlg(CDirectSqlModel& model, QWidget* parent)
    : QDialog(parent),
      m_model(model),
      m_statement(new QPlainTextEdit(this)),
      m_result(new QLabel(this)) {
    setWindowTitle(QStringLiteral("SQL 直接実行"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    const CDialogUnits du(font());
    setFixedSize(du.Size(300, 134));

    // Enter types a line break here; the run button is pressed with the mouse or Tab and Space.
    m_statement->setObjectName(QStringLiteral("statement"));
    m_statement->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_statement->setTabChangesFocus(true);
    du.Place(m_statement, 7, 7, 286, 100);
    // Under the text, beside the buttons: a statement that changes no row shows no other sign.
    m_result->setObjectName(QStringLiteral("result"));
    du.Place(m_result, 7, 113, 178, 14);

    auto* run = new QPushButton(QStringLiteral("実行"), this);
    run->setObjectName(QStringLiteral("run"));
    run->setDefault(true);
    du.Place(run, 189, 113, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    du.Place(cancel, 243, 113, 50, 14);

    connect(run, &QPushButton::clicked, this, &CDirectSqlDlg::Run);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_statement->setFocus();
}

void CDirectSqlDlg::Run() {
    m_model.Run(m_statement->toPlainText().toStdString());
    m_result->setText(QString::fromStdString(m_model.RunResult()));
    // Back to the text, for the correction or the next statement.
    m_statement->setFocus();
}

void RegisterDirectSqlDialog(CQtUiServices& ui) {
    ui.RegisterDialog<CDirectSqlModel>([](CDirectSqlModel& model, QWidget* parent) {
        CDirectSqlDlg dialog(model, parent);
        return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
}
