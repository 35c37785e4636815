#pragma once

#include <QDialog>

class CQtUiServices;
class CRigSettingsModel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

// The radio's settings dialog "無線機の設定": whether the program reads the radio, the model
// from Hamlib's list (searched by number, maker and name), the serial device and speed or
// rigctld's host and port, the poll interval and tuning on Enter in Freq. OK takes them when
// the model says they can be used.
class CRigSettingsDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CRigSettingsDlg(CRigSettingsModel& model, QWidget* parent = nullptr);

    void accept() override;

    // The rows the model list shows for the search text.
    void ShowModels(const QString& query);
    QListWidget* Models() const { return m_models; }

private:
    void ShowPort();
    void ShowChosenModel();

    CRigSettingsModel& m_model;
    int m_chosenModel = 0;
    QCheckBox* m_enabled;
    QButtonGroup* m_ports;
    QLineEdit* m_search;
    QListWidget* m_models;
    QLabel* m_chosen;
    QLineEdit* m_device;
    QComboBox* m_speed;
    QLineEdit* m_host;
    QLineEdit* m_netPort;
    QLineEdit* m_poll;
    QCheckBox* m_tune;
};

// Makes the services show this dialog for the model named "RigSettings".
void RegisterRigSettingsDialog(CQtUiServices& ui);
