#pragma once

#include <QDialog>
#include <vector>

#include "contest/ContestEntrant.h"

class CContestEntrantModel;
class CContestStartModel;
class CQtUiServices;
class QComboBox;
class QLabel;
class QLineEdit;

// "ｺﾝﾃｽﾄの開始": the contest among the definitions of the program folder, its period and the own
// number and call sign; the note of the definition under the choice, and the definitions that
// could not be read above it. OK hands the values to the model, which the document checks.
class CContestStartDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CContestStartDlg(CContestStartModel& model, QWidget* parent = nullptr);
    void accept() override;

private:
    void ShowContest(int index);
    void TakeEntrant();

    CContestStartModel& m_model;
    int m_shown = -1;
    QComboBox* m_contest;
    QLabel* m_note;
    QLineEdit* m_start;
    QLineEdit* m_end;
    QLineEdit* m_call;
    QLineEdit* m_myNumber;
    QLineEdit* m_category;
};

// "参加者情報": the operator's details of the running contest's summary sheet and Cabrillo header.
class CContestEntrantDlg final : public QDialog {
    Q_OBJECT

public:
    explicit CContestEntrantDlg(CContestEntrantModel& model, QWidget* parent = nullptr);
    void accept() override;

private:
    CContestEntrantModel& m_model;
    std::vector<std::pair<std::string CContestEntrant::*, QLineEdit*>> m_fields;
    QLineEdit* m_fdCoefficient;
};

// Makes the services show both dialogs for their models.
void RegisterContestDialogs(CQtUiServices& ui);
