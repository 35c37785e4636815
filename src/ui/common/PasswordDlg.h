#pragma once

#include <QDialog>

class CPasswordModel;
class CQtUiServices;
class QLineEdit;

// The password question of a connection the driver refused: shows the data source (without a
// password), the user and what the driver said, and takes the password typed, hidden. OK
// writes it back; cancel leaves the model.
class CPasswordDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CPasswordDlg(CPasswordModel& model, QWidget* parent = nullptr);

    void accept() override;

private:
    CPasswordModel& m_model;
    QLineEdit* m_password;
};

// Makes the services show this dialog for the model named "Password".
void RegisterPasswordDialog(CQtUiServices& ui);
