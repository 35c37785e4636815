#include "ui/wsjtx/WsjtxSettingsDlg.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "document/WsjtxModels.h"
#include "toolkit/docview/Messages.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/QtUiServices.h"

namespace {

QLineEdit* Edit(QWidget* parent, const char* name, const std::string& text) {
    auto* edit = new QLineEdit(QString::fromStdString(text), parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Addresses and numbers: never the input method's.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    return edit;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

CWsjtxSettingsDlg::CWsjtxSettingsDlg(CWsjtxSettingsModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setWindowTitle(QStringLiteral("WSJT-X 連携の設定"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    const CDialogUnits du(font());
    setFixedSize(du.Size(250, 166));
    const CWsjtxSettings& s = model.settings;

    m_enabled = new QCheckBox(QStringLiteral("WSJT-X, JTDX で記録した QSO を受信する(&E)"), this);
    m_enabled->setObjectName(QStringLiteral("enabled"));
    m_enabled->setChecked(s.enabled);
    du.Place(m_enabled, 7, 7, 236, 10);

    const auto row = [&](int y, const QString& caption, QLineEdit* edit, int width) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit);
        du.Place(label, 7, y + 2, 80, 8);
        du.Place(edit, 90, y, width, 12);
    };
    m_address = Edit(this, "address", s.endpoint.address);
    row(22, QStringLiteral("受信ｱﾄﾞﾚｽ(&A):"), m_address, 80);
    m_port = Edit(this, "port", std::to_string(s.endpoint.port));
    m_port->setValidator(new QIntValidator(0, 65535, m_port));
    row(38, QStringLiteral("ﾎﾟｰﾄ(&P):"), m_port, 40);
    m_group = Edit(this, "group", s.endpoint.multicastGroup);
    row(54, QStringLiteral("ﾏﾙﾁｷｬｽﾄ ｸﾞﾙｰﾌﾟ(&M):"), m_group, 80);
    auto* note = new QLabel(
        QStringLiteral("WSJT-X の Settings > Reporting の UDP Server と同じｱﾄﾞﾚｽ､ﾎﾟｰﾄにします｡"
                       "ﾎﾟｰﾄを他のﾌﾟﾛｸﾞﾗﾑと共有するときはﾏﾙﾁｷｬｽﾄ ｸﾞﾙｰﾌﾟ (例: 239.255.0.1) "
                       "を UDP Server に指定し､ここにも入力します｡空欄: 使わない｡"),
        this);
    note->setWordWrap(true);
    du.Place(note, 7, 70, 236, 48);

    m_lookUp = new QCheckBox(QStringLiteral("交信中の相手局をﾛｸﾞから検索する(&S)"), this);
    m_lookUp->setObjectName(QStringLiteral("lookUp"));
    m_lookUp->setChecked(s.lookUpStatusCall);
    du.Place(m_lookUp, 7, 122, 236, 10);

    auto* ok = Button(this, "ok", QStringLiteral("OK"));
    ok->setDefault(true);
    du.Place(ok, 138, 144, 50, 14);
    auto* cancel = Button(this, "cancel", QStringLiteral("ｷｬﾝｾﾙ"));
    cancel->setAutoDefault(false);
    du.Place(cancel, 193, 144, 50, 14);
    connect(ok, &QPushButton::clicked, this, &CWsjtxSettingsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CWsjtxSettingsDlg::reject);
    m_enabled->setFocus();
}

void CWsjtxSettingsDlg::accept() {
    CWsjtxSettings s;
    s.enabled = m_enabled->isChecked();
    s.endpoint.address = m_address->text().trimmed().toStdString();
    bool number = false;
    s.endpoint.port = m_port->text().trimmed().toInt(&number);
    if (!number) s.endpoint.port = 0;
    s.endpoint.multicastGroup = m_group->text().trimmed().toStdString();
    s.lookUpStatusCall = m_lookUp->isChecked();
    if (const std::string problem = s.Problem(); !problem.empty()) {
        OrvMessage("%s", problem);
        return;
    }
    m_model.settings = s;
    QDialog::accept();
}

CWsjtxPendingDlg::CWsjtxPendingDlg(CWsjtxPendingModel& model, QWidget* parent)
    : QDialog(parent), m_model(model), m_list(new QListWidget(this)), m_count(new QLabel(this)) {
    setWindowTitle(QStringLiteral("WSJT-X の未保存 QSO"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    const CDialogUnits du(font());
    setFixedSize(du.Size(300, 160));
    m_list->setObjectName(QStringLiteral("list"));
    du.Place(m_list, 7, 7, 286, 110);
    m_count->setObjectName(QStringLiteral("count"));
    du.Place(m_count, 7, 124, 160, 10);
    auto* retry = Button(this, "retry", QStringLiteral("再試行(&R)"));
    retry->setDefault(true);
    du.Place(retry, 188, 139, 50, 14);
    auto* close = Button(this, "close", QStringLiteral("閉じる"));
    close->setAutoDefault(false);
    du.Place(close, 243, 139, 50, 14);
    connect(retry, &QPushButton::clicked, this, [this] {
        m_model.Retry();
        ShowLines();
    });
    connect(close, &QPushButton::clicked, this, &CWsjtxPendingDlg::accept);
    ShowLines();
    m_list->setFocus();
}

void CWsjtxPendingDlg::ShowLines() {
    m_list->clear();
    const std::vector<std::string> lines = m_model.Lines();
    for (const std::string& line : lines) m_list->addItem(QString::fromStdString(line));
    m_count->setText(lines.empty() ? QStringLiteral("未保存の QSO はありません｡")
                                   : QStringLiteral("未保存の QSO: %1 件").arg(lines.size()));
}

void RegisterWsjtxDialogs(CQtUiServices& ui) {
    ui.RegisterDialog<CWsjtxSettingsModel>([](CWsjtxSettingsModel& model, QWidget* parent) {
        CWsjtxSettingsDlg dialog(model, parent);
        return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    ui.RegisterDialog<CWsjtxPendingModel>([](CWsjtxPendingModel& model, QWidget* parent) {
        CWsjtxPendingDlg dialog(model, parent);
        return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
}
