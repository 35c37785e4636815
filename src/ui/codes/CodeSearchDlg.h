#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <memory>

#include "codes/CodeSearch.h"

class CQtUiServices;
class CReportList;
class QButtonGroup;
class QLabel;
class IFormInputMethod;
class QLineEdit;

// The rows the code search found, handed to the list a cell at a time.
class CCodeSearchRows final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CCodeSearchRows(CCodeSearch& search, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_search(search) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Runs the search's query with the rows of the list taken away around it.
    bool Requery(int areaChoice, int typeChoice, const QString& reading);

private:
    CCodeSearch& m_search;
};

// "CODE検索": narrows the code table by call area, kind of place and the first letters of the
// reading, querying again after every change, and takes one row on OK into the model's code and
// place name. The choices and the rule of which row OK takes are CCodeSearch's.
class CCodeSearchDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CCodeSearchDlg(CCodeSearchModel& model, QWidget* parent = nullptr);
    ~CCodeSearchDlg() override;

    void accept() override;

    const CCodeSearch& Search() const { return m_search; }
    CReportList* List() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Query();
    void FitList();

    CCodeSearchModel& m_model;
    CCodeSearch m_search;
    CCodeSearchRows* m_rows;
    QButtonGroup* m_areas;
    QButtonGroup* m_types;
    QLineEdit* m_reading;
    std::unique_ptr<IFormInputMethod> m_inputMethod;  // opened for the reading
    QLabel* m_count;
    CReportList* m_list;
};

// Shows the dialog over the model; IDOK or IDCANCEL.
int ShowCodeSearchDialog(CCodeSearchModel& model, QWidget* parent);
// Makes the services show the dialog for the model named "CodeSearch".
void RegisterCodeSearchDialog(CQtUiServices& ui);
