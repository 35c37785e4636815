#pragma once

#include <QDialog>

class CQtUiServices;
class CWsjtxSettingsModel;
class QCheckBox;
class QLineEdit;

// "WSJT-X 連携の設定": whether QSOs logged in WSJT-X, JTDX and their kin are taken, the address
// and port they are sent to (WSJT-X's Reporting, UDP Server), a multicast group to share them
// with other programs, and whether the station being worked is looked up. OK with a value that
// cannot be used says what is wrong and keeps the dialog open.
class CWsjtxSettingsDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CWsjtxSettingsDlg(CWsjtxSettingsModel& model, QWidget* parent = nullptr);

    void accept() override;

private:
    CWsjtxSettingsModel& m_model;
    QCheckBox* m_enabled;
    QLineEdit* m_address;
    QLineEdit* m_port;
    QLineEdit* m_group;
    QCheckBox* m_lookUp;
};

// "WSJT-X の未保存 QSO": the QSOs that could not be stored, and 再試行 to store them again.
class CWsjtxPendingModel;
class QListWidget;
class QLabel;

class CWsjtxPendingDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CWsjtxPendingDlg(CWsjtxPendingModel& model, QWidget* parent = nullptr);

private:
    void ShowLines();

    CWsjtxPendingModel& m_model;
    QListWidget* m_list;
    QLabel* m_count;
};

// Makes the services show these dialogs for the models named "WsjtxSettings" and
// "WsjtxPending".
void RegisterWsjtxDialogs(CQtUiServices& ui);
