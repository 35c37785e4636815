#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QButtonGroup;
class CQtUiServices;

// The start-up chooser: one of the four most recent logs, a log to pick in the open-file
// dialog, or a new log. The answer is a choice index (the Choice... constants), read back
// from the radio buttons on OK.
class COpenChoiceDlg final : public QDialog {
    Q_OBJECT

public:
    static constexpr int kRecentFiles = 4;
    static constexpr int ChoiceRecentFile1 = 0;  // 0 to 3: recent file 1 to 4
    static constexpr int ChoiceOpenFile = 4;
    static constexpr int ChoiceNewFile = 5;

    // recentFiles: the recent-file list, most recent first; entries after the fourth are not
    // shown, an empty entry leaves its button disabled.
    explicit COpenChoiceDlg(const std::vector<std::string>& recentFiles, QWidget* parent = nullptr);

    void accept() override;

    // The choice the operator confirmed with OK; -1 before that.
    int Choice() const { return m_choice; }

private:
    QButtonGroup* m_choices;
    int m_choice = -1;
};

// Shows this dialog for the start-up choice ("OpenChoice").
void RegisterOpenChoiceDialog(CQtUiServices& ui);
