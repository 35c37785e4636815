#pragma once

#include <QDialog>

class CDataSourceChoice;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// The data-source chooser: an SQLite file of the built-in engine, a data source of the ODBC
// driver manager, or a connection string typed in full, which picking one of the driver
// manager's drivers starts. Shows the choice's lists and values on opening; OK writes the
// choice back, or says what it still lacks and stays open.
class CDataSourceDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CDataSourceDlg(CDataSourceChoice& choice, QWidget* parent = nullptr);

    void accept() override;

    // Browses for an SQLite file, new or existing.
    void Browse();
    // Starts the connection string with a driver of the list.
    void PickDriver(int index);

private:
    void Choose(int kind);

    CDataSourceChoice& m_choice;
    QRadioButton* m_sqliteFile;
    QLineEdit* m_file;
    QPushButton* m_browse;
    QRadioButton* m_odbcDataSource;
    QTreeWidget* m_dataSources;
    QRadioButton* m_connectString;
    QLineEdit* m_connect;
    QComboBox* m_drivers;
    QButtonGroup* m_kinds;  // the three radio buttons, each with its kind as id
};
