#pragma once

#include <QDialog>
#include <memory>

class CQtUiServices;
class CWholeTextField;
class CWelcomeModel;
class QLineEdit;
class QPushButton;

// The welcome dialog of a new log: asks for the own call sign and the data source. Shows the
// model's values on opening and writes them back on OK only; neither is checked here.
class CWelcomeDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CWelcomeDlg(CWelcomeModel& model, QWidget* parent = nullptr);
    ~CWelcomeDlg() override;

    void accept() override;

    // Browses for a file data source: a file DSN that must exist.
    void Browse();

private:
    CWelcomeModel& m_model;
    QLineEdit* m_callSign;
    QLineEdit* m_dataSource;
    QPushButton* m_browse;
    // The data source holds a folder: the dialog widens to show it whole.
    std::unique_ptr<CWholeTextField> m_wholeDataSource;
};

// Makes the services show this dialog for the model named "Welcome".
void RegisterWelcomeDialog(CQtUiServices& ui);
