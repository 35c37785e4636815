#pragma once

#include <QDialog>

class CQtUiServices;
class CSearchConditionModel;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The search condition dialog "検索条件": the title, the SQL template, the capture and
// auto-search flags and the sound of one search slot. Shows the model's values on opening and
// writes them back on OK only; nothing is checked here (a template that is not valid SQL shows
// when it runs). Enter in the SQL box presses OK; Ctrl+Enter types a line break there.
class CSearchConditionDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CSearchConditionDlg(CSearchConditionModel& model, QWidget* parent = nullptr);

    void accept() override;

    // The browse button: a WAV file to play on a hit, played as soon as it is chosen.
    void Browse();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CSearchConditionModel& m_model;
    QLineEdit* m_caption;
    QCheckBox* m_capture;
    QCheckBox* m_autoSearch;
    QLineEdit* m_sound;
    QPushButton* m_browse;
    QPlainTextEdit* m_sql;
    QPushButton* m_ok;
};

// Makes the services show this dialog for the model named "SearchCondition".
void RegisterSearchConditionDialog(CQtUiServices& ui);
