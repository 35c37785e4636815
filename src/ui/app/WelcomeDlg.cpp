#include "ui/app/WelcomeDlg.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "document/DialogModels.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/FileChooser.h"
#include "ui/common/QtUiServices.h"
#include "ui/common/UpperCaseValidator.h"
#include "ui/common/WholeText.h"

CWelcomeDlg::CWelcomeDlg(CWelcomeModel& model, QWidget* parent)
    : QDialog(parent),
      m_model(model),
      m_callSign(new QLineEdit(this)),
      m_dataSource(new QLineEdit(this)),
      m_browse(new QPushButton(QStringLiteral("参照"), this)) {
    setWindowTitle(QStringLiteral("KRVﾛｸﾞへようこそ"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 10));
    const CDialogUnits du(font());
    setFixedSize(du.Size(187, 78));

    du.Place(new QLabel(QStringLiteral("ｺｰﾙｻｲﾝを入力してください｡"), this), 7, 7, 173, 10);
    auto* callSignLabel = new QLabel(QStringLiteral("ｺｰﾙｻｲﾝ"), this);
    du.Place(callSignLabel, 7, 24, 42, 10);
    m_callSign->setObjectName(QStringLiteral("callSign"));
    m_callSign->setValidator(new CUpperCaseValidator(m_callSign));
    du.Place(m_callSign, 52, 22, 70, 13);
    callSignLabel->setBuddy(m_callSign);

    auto* dataSourceLabel = new QLabel(QStringLiteral("ﾃﾞｰﾀｿｰｽ名"), this);
    du.Place(dataSourceLabel, 7, 41, 42, 10);
    m_dataSource->setObjectName(QStringLiteral("dataSource"));
    du.Place(m_dataSource, 52, 39, 92, 13);
    dataSourceLabel->setBuddy(m_dataSource);
    m_browse->setObjectName(QStringLiteral("browse"));
    m_browse->setAutoDefault(false);
    du.Place(m_browse, 148, 39, 32, 13);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    du.Place(ok, 76, 58, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    du.Place(cancel, 130, 58, 50, 14);

    connect(m_browse, &QPushButton::clicked, this, &CWelcomeDlg::Browse);
    connect(ok, &QPushButton::clicked, this, &CWelcomeDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CWelcomeDlg::reject);

    m_callSign->setText(QString::fromStdString(model.callSign));
    m_wholeDataSource = std::make_unique<CWholeTextField>(this, m_dataSource, QList<QWidget*>{},
                                                          QList<QWidget*>{m_browse, ok, cancel});
    m_dataSource->setText(QString::fromStdString(model.dataSource));
    m_wholeDataSource->Fit();
    // Shown from its start, where the engine is named, as a fresh edit box shows it.
    m_dataSource->setCursorPosition(0);
    m_callSign->setFocus();
}

CWelcomeDlg::~CWelcomeDlg() = default;

void CWelcomeDlg::Browse() {
    CFileChooser chooser(this, QStringLiteral("名前を付けて保存"), QString(),
                         QStringLiteral("DSN Files (*.dsn)"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    // The file is only named here, never written: an existing one is what is wanted.
    chooser.setOption(QFileDialog::DontConfirmOverwrite);
    chooser.setDefaultSuffix(QStringLiteral("DSN"));
    chooser.SetCheck([](CFileChooser& self, const QString& path) {
        if (QFileInfo(path).isFile()) return true;
        QMessageBox::warning(&self, self.windowTitle(),
                             QStringLiteral("%1\nファイルが見つかりません。\n"
                                            "ファイル名を確認してください。")
                                 .arg(QFileInfo(path).fileName()));
        return false;
    });
    const std::optional<QString> chosen = chooser.Choose();
    if (!chosen) return;
    m_dataSource->setText(
        QString::fromStdString(CWelcomeModel::FileDsnConnectString(chosen->toStdString())));
    m_wholeDataSource->Fit();
    m_dataSource->setCursorPosition(0);
}

void CWelcomeDlg::accept() {
    m_model.SetCallSign(m_callSign->text().toStdString());
    m_model.dataSource = m_dataSource->text().toStdString();
    QDialog::accept();
}

void RegisterWelcomeDialog(CQtUiServices& ui) {
    ui.RegisterDialog<CWelcomeModel>([](CWelcomeModel& welcome, QWidget* parent) {
        CWelcomeDlg dialog(welcome, parent);
        return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
}
