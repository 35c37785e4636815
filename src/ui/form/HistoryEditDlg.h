#pragma once

#include <QDialog>
#include <QString>
#include <string>

class CHistoryEditModel;
class CQtUiServices;
class QPlainTextEdit;

// The history edit dialog "履歴編集" (dialog 142): one history as plain text, an entry
// a line. OK hands the text back with every line break as CR LF, as a Windows edit box
// gives it; the document splits it into entries. Cancel and the close box change nothing.
class CHistoryEditDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CHistoryEditDlg(CHistoryEditModel& model, QWidget* parent = nullptr);

    void accept() override;

    QPlainTextEdit* Editor() const { return m_edit; }

    // The model's CR LF text as the edit box shows it, and back.
    static QString ShownText(const std::string& crLfText);
    static std::string EditedText(const QString& shown);

private:
    CHistoryEditModel& m_model;
    QPlainTextEdit* m_edit;
};

// Makes the services show this dialog for the model named "HistoryEdit".
void RegisterHistoryEditDialog(CQtUiServices& ui);
