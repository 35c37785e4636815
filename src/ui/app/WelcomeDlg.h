#pragma once

#include <QDialog>

class CQtUiServices;
class CWelcomeModel;
class QLineEdit;
class QPushButton;

// The welcome dialog of a new log: asks for the own call sign and the data source. Shows the
// model's values on opening and writes them back on OK only; neither is checked here.
class CWelcomeDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CWelcomeDlg(CWelcomeModel& model, QWidget* parent = nullptr);

    void accept() override;

    // Browses for a file data source: a file DSN that must exist.
    void Browse();

private:
    CWelcomeModel& m_model;
    QLineEdit* m_callSign;
    QLineEdit* m_dataSource;
    QPushButton* m_browse;
};

// Makes the services show this dialog for the model named "Welcome".
void RegisterWelcomeDialog(CQtUiServices& ui);
