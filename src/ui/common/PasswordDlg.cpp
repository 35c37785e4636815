#include "ui/common/PasswordDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "document/DialogModels.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/QtUiServices.h"
#include "ui/common/WholeText.h"

CPasswordDlg::CPasswordDlg(CPasswordModel& model, QWidget* parent)
    : QDialog(parent), m_model(model), m_password(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("ﾊﾟｽﾜｰﾄﾞの入力"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 10));
    const CDialogUnits du(font());
    setFixedSize(du.Size(200, 111));

    du.Place(new QLabel(QStringLiteral("ﾃﾞｰﾀｿｰｽ"), this), 7, 7, 45, 10);
    auto* dataSource = new QLineEdit(QString::fromStdString(model.dataSource), this);
    dataSource->setObjectName(QStringLiteral("dataSource"));
    dataSource->setReadOnly(true);
    dataSource->setCursorPosition(0);
    du.Place(dataSource, 55, 5, 138, 13);

    du.Place(new QLabel(QStringLiteral("ﾕｰｻﾞｰ名"), this), 7, 24, 45, 10);
    auto* user = new QLineEdit(QString::fromStdString(model.user), this);
    user->setObjectName(QStringLiteral("user"));
    user->setReadOnly(true);
    du.Place(user, 55, 22, 138, 13);

    // The driver's words: why it refused, a wrong password or none.
    auto* failure = new QPlainTextEdit(QString::fromStdString(model.failure), this);
    failure->setObjectName(QStringLiteral("failure"));
    failure->setReadOnly(true);
    failure->setFocusPolicy(Qt::NoFocus);
    du.Place(failure, 7, 39, 186, 28);

    auto* passwordLabel = new QLabel(QStringLiteral("ﾊﾟｽﾜｰﾄﾞ(&P)"), this);
    du.Place(passwordLabel, 7, 73, 45, 10);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    du.Place(m_password, 55, 71, 138, 13);
    passwordLabel->setBuddy(m_password);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    du.Place(ok, 89, 90, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    du.Place(cancel, 143, 90, 50, 14);

    // The data source names its server and user: the dialog widens to show it whole.
    CWholeTextField(this, dataSource, {user, failure, m_password}, {ok, cancel}).Fit();

    connect(ok, &QPushButton::clicked, this, &CPasswordDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CPasswordDlg::reject);
    // Tab goes as the controls stand; the dialog still opens on the password.
    QWidget* const chain[] = {dataSource, user, m_password, ok, cancel};
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i) setTabOrder(chain[i], chain[i + 1]);
    m_password->setFocus();
}

void CPasswordDlg::accept() {
    m_model.password = m_password->text().toStdString();
    QDialog::accept();
}

void RegisterPasswordDialog(CQtUiServices& ui) {
    ui.RegisterDialog<CPasswordModel>([](CPasswordModel& model, QWidget* parent) {
        CPasswordDlg dialog(model, parent);
        return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
}
