#pragma once

#include <QDialog>

class CDirectSqlModel;
class CQtUiServices;
class QLabel;
class QPlainTextEdit;

// The direct SQL dialog "SQL 直接実行": the operator's own statements, run on the log's database
// as they are typed. It stays open after each run, the text still there, so that the next one
// can follow; the document reads the log again once it is closed.
class CDirectSqlDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CDirectSqlDlg(CDirectSqlModel& model, QWidget* parent = nullptr);

    // The run button: the text as it stands.
    void Run();

private:
    CDirectSqlModel& m_model;
    QPlainTextEdit* m_statement;
    QLabel* m_result;  // what the last run did
};

// Makes the services show this dialog for the model named "DirectSql".
void RegisterDirectSqlDialog(CQtUiServices& ui);
