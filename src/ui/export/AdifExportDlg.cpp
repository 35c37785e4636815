#include "ui/export/AdifExportDlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <climits>

#include "export/AdifExportModel.h"
#include "toolkit/db/DBException.h"
#include "toolkit/docview/Messages.h"
#include "ui/common/QtUiServices.h"
#include "ui/common/ReportList.h"
#include "util/Exception.h"

namespace {

constexpr std::size_t kQsosPerEvents = 64;

QString Count(long n) { return QString::number(n); }

}  // namespace

CAdifExportDlg::CAdifExportDlg(CAdifExportModel& model, QWidget* parent)
    // The export writes a file and no row: there is no transaction for an abort to undo.
    : CImportDlgBase(nullptr, parent),
      m_model(model),
      m_units(DialogFont("MS Pｺﾞｼｯｸ", 9)),
      m_wholeLog(new QRadioButton(this)),
      m_selectedRows(new QRadioButton(this)),
      m_dateRange(new QRadioButton(QStringLiteral("日付"), this)),
      m_dateFrom(new QLineEdit(this)),
      m_dateTo(new QLineEdit(this)),
      m_fileName(new QLineEdit(this)),
      m_total(new QLabel(QStringLiteral("0"), this)),
      m_export(new QPushButton(QStringLiteral("ｴｸｽﾎﾟｰﾄ"), this)) {
    setWindowTitle(QStringLiteral("ADIF ﾌｧｲﾙへのｴｸｽﾎﾟｰﾄ"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    const CDialogUnits& du = m_units;
    setFixedSize(du.Size(235, 137));

    // The run of the import dialogs without their list of rows and their 完了.
    List()->hide();
    du.Place(List(), 7, 4, 20, 10);
    DoneButton()->hide();
    DoneButton()->setDefault(false);
    ExaminedCount()->hide();
    du.Place(ExaminedCount(), 7, 4, 20, 10);

    // The frame lies under the choices: they are the dialog's own children, switched one by one
    // while the export runs.
    auto* group = new QGroupBox(QStringLiteral("ｴｸｽﾎﾟｰﾄする QSO"), this);
    du.Place(group, 7, 4, 221, 60);
    group->lower();

    m_wholeLog->setObjectName(QStringLiteral("wholeLog"));
    m_wholeLog->setText(QStringLiteral("ﾛｸﾞ全体 (%1 件)").arg(Count(model.LogRowCount())));
    du.Place(m_wholeLog, 14, 16, 205, 12);
    m_selectedRows->setObjectName(QStringLiteral("selectedRows"));
    m_selectedRows->setText(
        QStringLiteral("ﾛｸﾞ一覧で選択した QSO (%1 件)").arg(Count(model.SelectedCount())));
    du.Place(m_selectedRows, 14, 30, 205, 12);
    m_dateRange->setObjectName(QStringLiteral("dateRange"));
    du.Place(m_dateRange, 14, 44, 34, 12);
    m_dateFrom->setObjectName(QStringLiteral("dateFrom"));
    du.Place(m_dateFrom, 50, 44, 76, 12);
    du.Place(new QLabel(QStringLiteral("~"), this), 129, 44, 8, 12);
    m_dateTo->setObjectName(QStringLiteral("dateTo"));
    du.Place(m_dateTo, 138, 44, 76, 12);

    auto* fileLabel = new QLabel(QStringLiteral("ﾌｧｲﾙ名"), this);
    du.Place(fileLabel, 7, 71, 30, 12);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    du.Place(m_fileName, 38, 71, 154, 12);
    fileLabel->setBuddy(m_fileName);
    auto* browse = new QPushButton(QStringLiteral("参照"), this);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setAutoDefault(false);
    du.Place(browse, 194, 71, 34, 12);

    du.Place(Progress(), 7, 92, 116, 12);
    ImportedCount()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    du.Place(ImportedCount(), 125, 92, 30, 12);
    auto* slash = new QLabel(QStringLiteral("/"), this);
    slash->setAlignment(Qt::AlignCenter);
    du.Place(slash, 156, 92, 6, 12);
    m_total->setObjectName(QStringLiteral("total"));
    du.Place(m_total, 163, 92, 30, 12);
    du.Place(AbortButton(), 194, 92, 34, 12);

    m_export->setObjectName(QStringLiteral("export"));
    m_export->setDefault(true);
    du.Place(m_export, 7, 116, 106, 14);
    du.Place(CancelButton(), 117, 116, 111, 14);

    m_dateFrom->setText(QString::fromStdString(model.dateFrom));
    m_dateTo->setText(QString::fromStdString(model.dateTo));
    m_fileName->setText(QString::fromStdString(model.fileName));
    const CAdifExportModel::Choice choice =
        model.choice == CAdifExportModel::selectedRows && !model.OffersSelection()
            ? CAdifExportModel::wholeLog
            : model.choice;
    (choice == CAdifExportModel::selectedRows ? m_selectedRows
     : choice == CAdifExportModel::dateRange  ? m_dateRange
                                              : m_wholeLog)
        ->setChecked(true);

    setTabOrder(m_wholeLog, m_selectedRows);
    setTabOrder(m_selectedRows, m_dateRange);
    setTabOrder(m_dateRange, m_dateFrom);
    setTabOrder(m_dateFrom, m_dateTo);
    setTabOrder(m_dateTo, m_fileName);
    setTabOrder(m_fileName, browse);
    setTabOrder(browse, m_export);
    setTabOrder(m_export, CancelButton());

    connect(m_dateRange, &QRadioButton::toggled, this, &CAdifExportDlg::UpdateChoiceControls);
    connect(browse, &QPushButton::clicked, this, &CAdifExportDlg::Browse);
    connect(m_export, &QPushButton::clicked, this, &CAdifExportDlg::Export);

    EnableImportControls(ImportState::idle);
    UpdateChoiceControls();
    (m_wholeLog->isChecked()       ? m_wholeLog
     : m_selectedRows->isChecked() ? m_selectedRows
                                   : m_dateRange)
        ->setFocus();
}

void CAdifExportDlg::UpdateChoiceControls() {
    m_selectedRows->setEnabled(m_model.OffersSelection());
    m_dateFrom->setEnabled(m_dateRange->isChecked());
    m_dateTo->setEnabled(m_dateRange->isChecked());
}

void CAdifExportDlg::TakeValues() {
    m_model.choice = m_selectedRows->isChecked() ? CAdifExportModel::selectedRows
                     : m_dateRange->isChecked()  ? CAdifExportModel::dateRange
                                                 : CAdifExportModel::wholeLog;
    m_model.dateFrom = m_dateFrom->text().toStdString();
    m_model.dateTo = m_dateTo->text().toStdString();
    m_model.fileName = m_fileName->text().toStdString();
}

void CAdifExportDlg::Browse() {
    TakeValues();
    const std::optional<std::string> chosen = UiServices().ChooseSaveFile(m_model.BrowseRequest());
    if (!chosen || chosen->empty()) return;
    m_model.TakeChosenFile(*chosen);
    m_fileName->setText(QString::fromStdString(*chosen));
}

void CAdifExportDlg::Export() {
    TakeValues();
    if (const std::optional<std::string> refusal = m_model.Refusal()) {
        OrvMessage("%s", *refusal);
        return;
    }
    // Replacing a file loses it: Enter answers No.
    if (const std::optional<std::string> question = m_model.ReplaceQuestion()) {
        if (OrvMessageBox(mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2, "%s", *question) != IDYES)
            return;
    }
    long expected = 0;
    try {
        expected = m_model.ExpectedCount();
    } catch (const CException& e) {
        OrvMessage("%s", DbErrorWithCause(e));
        return;
    }
    m_total->setText(Count(expected));
    SetProgressRange(static_cast<int>(std::min<long>(expected, INT_MAX)));

    CLogExportResult result;
    const ImportEnd end = RunImport([&](const CImportRun::ProgressFn& progress, const bool* abort) {
        // The window takes its events every kQsosPerEvents QSOs, a fraction of a millisecond:
        // taking them before every QSO of a million cost a third of the export.
        std::size_t calls = 0;
        const CImportRun::ProgressFn paced = [&](const CImportProgress& p) {
            if (calls++ % kQsosPerEvents == 0) progress(p);
        };
        result = m_model.Run(paced, abort);
        return result.written;
    });
    UpdateChoiceControls();
    if (end != ImportEnd::done) return;
    OrvMessageBox(mb::OK | mb::ICONINFORMATION, "%s", m_model.DoneMessage(result));
    accept();
}

int ShowAdifExportDialog(CAdifExportModel& model, QWidget* parent) {
    CAdifExportDlg dialog(model, parent);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void RegisterAdifExportDialog(CQtUiServices& ui) {
    ui.RegisterDialog<CAdifExportModel>(ShowAdifExportDialog);
}
