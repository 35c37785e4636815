#include "ui/rig/RigSettingsDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "document/RigSettingsModel.h"
#include "rig/HamlibRig.h"
#include "toolkit/docview/UiServices.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/QtUiServices.h"

namespace {

constexpr int kSpeeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

QString ModelText(const CRigModel& model) {
    return QStringLiteral("%1 %2 (%3)")
        .arg(QString::fromStdString(model.manufacturer), QString::fromStdString(model.name))
        .arg(model.model);
}

QLabel* Label(const char* text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

CRigSettingsDlg::CRigSettingsDlg(CRigSettingsModel& model, QWidget* parent)
    : QDialog(parent),
      m_model(model),
      m_enabled(new QCheckBox(QStringLiteral("無線機から周波数とﾓｰﾄﾞを読む(&U)"), this)),
      m_ports(new QButtonGroup(this)),
      m_search(new QLineEdit(this)),
      m_models(new QListWidget(this)),
      m_chosen(new QLabel(this)),
      m_device(new QLineEdit(this)),
      m_speed(new QComboBox(this)),
      m_host(new QLineEdit(this)),
      m_netPort(new QLineEdit(this)),
      m_poll(new QLineEdit(this)),
      m_tune(new QCheckBox(QStringLiteral("Freq に入力して Enter で無線機の周波数を合わせる(&T)"),
                           this)) {
    setWindowTitle(QStringLiteral("無線機の設定"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    const CDialogUnits du(font());
    setFixedSize(du.Size(260, 236));

    m_enabled->setObjectName(QStringLiteral("enabled"));
    du.Place(m_enabled, 7, 7, 246, 12);

    auto* portGroup = new QGroupBox(QStringLiteral("接続"), this);
    du.Place(portGroup, 7, 22, 246, 150);
    auto* serial = new QRadioButton(QStringLiteral("ｼﾘｱﾙﾎﾟｰﾄの無線機(&S)"), this);
    serial->setObjectName(QStringLiteral("serial"));
    du.Place(serial, 14, 33, 110, 12);
    auto* rigctld = new QRadioButton(QStringLiteral("rigctld 経由(&D)"), this);
    rigctld->setObjectName(QStringLiteral("rigctld"));
    du.Place(rigctld, 130, 33, 110, 12);
    m_ports->addButton(serial, CRigSettings::serial);
    m_ports->addButton(rigctld, CRigSettings::rigctld);

    du.Place(Label("機種(&M)", m_search, this), 14, 51, 36, 10);
    m_search->setObjectName(QStringLiteral("modelSearch"));
    m_search->setPlaceholderText(QStringLiteral("番号､ﾒｰｶｰ､機種名で検索"));
    du.Place(m_search, 52, 49, 194, 13);
    m_models->setObjectName(QStringLiteral("models"));
    m_models->setAccessibleName(QStringLiteral("機種"));
    du.Place(m_models, 14, 65, 232, 58);
    m_chosen->setObjectName(QStringLiteral("chosenModel"));
    du.Place(m_chosen, 14, 126, 232, 10);

    du.Place(Label("ﾃﾞﾊﾞｲｽ(&V)", m_device, this), 14, 142, 36, 10);
    m_device->setObjectName(QStringLiteral("device"));
    du.Place(m_device, 52, 140, 110, 13);
    du.Place(Label("速度(&B)", m_speed, this), 168, 142, 28, 10);
    m_speed->setObjectName(QStringLiteral("speed"));
    for (const int speed : kSpeeds) m_speed->addItem(QString::number(speed), speed);
    du.Place(m_speed, 198, 140, 48, 13);

    du.Place(Label("ﾎｽﾄ(&H)", m_host, this), 14, 158, 36, 10);
    m_host->setObjectName(QStringLiteral("host"));
    du.Place(m_host, 52, 156, 110, 13);
    du.Place(Label("ﾎﾟｰﾄ(&P)", m_netPort, this), 168, 158, 28, 10);
    m_netPort->setObjectName(QStringLiteral("netPort"));
    m_netPort->setValidator(new QIntValidator(0, 65535, m_netPort));
    du.Place(m_netPort, 198, 156, 48, 13);

    du.Place(Label("読み取り間隔(&I)", m_poll, this), 7, 180, 60, 10);
    m_poll->setObjectName(QStringLiteral("pollMs"));
    m_poll->setValidator(new QIntValidator(0, CRigSettings::kMaxPollMs, m_poll));
    du.Place(m_poll, 70, 178, 40, 13);
    du.Place(new QLabel(QStringLiteral("ﾐﾘ秒"), this), 114, 180, 30, 10);
    m_tune->setObjectName(QStringLiteral("tuneOnEnter"));
    du.Place(m_tune, 7, 196, 246, 12);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    du.Place(ok, 146, 215, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    du.Place(cancel, 203, 215, 50, 14);
    connect(ok, &QPushButton::clicked, this, &CRigSettingsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CRigSettingsDlg::reject);

    // Tab goes down the dialog as it reads.
    QWidget* order[] = {m_enabled, serial,    rigctld, m_search, m_models, m_device, m_speed,
                        m_host,    m_netPort, m_poll,  m_tune,   ok,       cancel};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    const CRigSettings& s = model.settings;
    m_enabled->setChecked(s.enabled);
    m_ports->button(s.port)->setChecked(true);
    m_chosenModel = s.model;
    m_device->setText(QString::fromStdString(s.device));
    const int speed = m_speed->findData(s.speed);
    if (speed < 0) m_speed->addItem(QString::number(s.speed), s.speed);
    m_speed->setCurrentIndex(speed >= 0 ? speed : m_speed->count() - 1);
    m_host->setText(QString::fromStdString(s.host));
    m_netPort->setText(QString::number(s.netPort));
    m_poll->setText(QString::number(s.pollMs));
    m_tune->setChecked(s.tuneOnEnter);

    connect(m_search, &QLineEdit::textChanged, this, &CRigSettingsDlg::ShowModels);
    connect(m_models, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item == nullptr) return;
        m_chosenModel = item->data(Qt::UserRole).toInt();
        ShowChosenModel();
    });
    connect(m_ports, &QButtonGroup::idClicked, this, [this](int) { ShowPort(); });
    ShowModels(QString());
    ShowChosenModel();
    ShowPort();
    m_enabled->setFocus();
}

void CRigSettingsDlg::ShowModels(const QString& query) {
    const QSignalBlocker quiet(m_models);
    m_models->clear();
    QListWidgetItem* chosen = nullptr;
    for (const CRigModel& model : FindRigModels(HamlibRigModels(), query.toStdString())) {
        auto* item = new QListWidgetItem(ModelText(model), m_models);
        item->setData(Qt::UserRole, model.model);
        if (model.model == m_chosenModel) chosen = item;
    }
    // The chosen model stays chosen while a search hides it; one found alone is the choice.
    if (chosen == nullptr && m_models->count() == 1) {
        chosen = m_models->item(0);
        m_chosenModel = chosen->data(Qt::UserRole).toInt();
        ShowChosenModel();
    }
    if (chosen != nullptr) {
        m_models->setCurrentItem(chosen);
        m_models->scrollToItem(chosen);
    }
}

void CRigSettingsDlg::ShowChosenModel() {
    const CRigModel* model = FindRigModel(m_chosenModel);
    m_chosen->setText(model ? QStringLiteral("選択中: ") + ModelText(*model)
                            : QStringLiteral("選択中: なし"));
}

void CRigSettingsDlg::ShowPort() {
    const bool serial = m_ports->checkedId() == CRigSettings::serial;
    for (QWidget* w : std::initializer_list<QWidget*>{m_search, m_models, m_device, m_speed})
        w->setEnabled(serial);
    for (QWidget* w : std::initializer_list<QWidget*>{m_host, m_netPort}) w->setEnabled(!serial);
}

void CRigSettingsDlg::accept() {
    CRigSettings s = m_model.settings;
    s.enabled = m_enabled->isChecked();
    s.port = m_ports->checkedId() == CRigSettings::rigctld ? CRigSettings::rigctld
                                                           : CRigSettings::serial;
    s.model = m_chosenModel;
    s.device = m_device->text().trimmed().toStdString();
    s.speed = m_speed->currentData().toInt();
    s.host = m_host->text().trimmed().toStdString();
    s.netPort = m_netPort->text().toInt();
    s.pollMs = m_poll->text().toInt();
    s.tuneOnEnter = m_tune->isChecked();
    CRigSettingsModel checked;
    checked.settings = s;
    if (const std::string problem = checked.Problem(); !problem.empty()) {
        UiServices().MessageBox(problem, mb::OK | mb::ICONEXCLAMATION);
        activateWindow();
        return;
    }
    m_model.settings = s;
    QDialog::accept();
}

void RegisterRigSettingsDialog(CQtUiServices& ui) {
    ui.RegisterDialog<CRigSettingsModel>([](CRigSettingsModel& model, QWidget* parent) {
        CRigSettingsDlg dialog(model, parent);
        return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
}
