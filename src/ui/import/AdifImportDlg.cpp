#include "ui/import/AdifImportDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "document/DialogModels.h"
#include "document/KorvaneDoc.h"
#include "form/Bands.h"
#include "toolkit/docview/Messages.h"
#include "ui/common/QtUiServices.h"
#include "ui/common/ReportList.h"
#include "ui/import/AdifImportReportDlg.h"

namespace {

// The row of the mode's spelling, between the selection and the 取り込み group: everything
// from there down goes lower by its height.
constexpr int kSpellingRowY = 204;
constexpr int kSpellingRowHeight = 16;
// The rows of the spelling and of the action, each that high.
constexpr int kOwnRows = 2;

}  // namespace

CAdifImportDlg::CAdifImportDlg(CImportModel& model, QWidget* parent)
    : CQsoImportDlgBase(model, m_form, QStringLiteral("ADIF ﾌｧｲﾙのｲﾝﾎﾟｰﾄ"),
                        QString::fromUtf8(CAdifImportForm::kBrowseFilters),
                        QString::fromLatin1(CAdifImportForm::kDefaultSuffix), parent),
      m_form(&GetBandIndexOfText),
      m_refusedCount(new QLineEdit(this)),
      m_minutes(new QSpinBox(this)),
      m_spelling(new QComboBox(this)),
      m_action(new QComboBox(this)) {
    const CDialogUnits& du = Units();
    auto* refusedLabel = new QLabel(QStringLiteral("取り込めないﾚｺｰﾄﾞ"), this);
    du.Place(refusedLabel, 71, 25, 84, 12);
    m_refusedCount->setObjectName(QStringLiteral("refusedCount"));
    m_refusedCount->setReadOnly(true);
    du.Place(m_refusedCount, 157, 25, 30, 12);
    refusedLabel->setBuddy(m_refusedCount);

    // The check box gives room to its window: the QSO of the same call sign within so many
    // minutes is the same QSO, since programs round its time each their own way.
    du.Place(DuplicateCheck(), 14, 220, 46, 12);
    m_minutes->setObjectName(QStringLiteral("duplicateMinutes"));
    m_minutes->setRange(0, CAdifImport::kLargestWindowMinutes);
    m_minutes->setPrefix(QStringLiteral("±"));
    m_minutes->setSuffix(QStringLiteral(" 分以内"));
    m_minutes->setValue(model.document.AdifDuplicateMinutes());
    du.Place(m_minutes, 62, 220, 62, 12);

    // Room for the spelling's row: the 取り込み group and what lies below it go lower.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->y() >= du.Y(kSpellingRowY))
            child->move(child->x(), child->y() + du.Y(kOwnRows * kSpellingRowHeight));
    }
    setFixedSize(size() + QSize(0, du.Y(kOwnRows * kSpellingRowHeight)));
    auto* spellingLabel = new QLabel(QStringLiteral("ﾓｰﾄﾞの表記"), this);
    du.Place(spellingLabel, 7, kSpellingRowY + 2, 40, 12);
    m_spelling->setObjectName(QStringLiteral("modeSpelling"));
    m_spelling->addItem(QStringLiteral("ADIF の名前 (CW, SSB, FM, AM)"));
    m_spelling->addItem(QStringLiteral("電波型式 (A1, A3J, F3, A3)"));
    du.Place(m_spelling, 48, kSpellingRowY + 1, 117, 13);
    spellingLabel->setBuddy(m_spelling);
    CKorvaneDoc& document = model.document;
    const ModeSpelling preset = document.GetDatabase() != nullptr
                                    ? AdifLogSpelling(*document.GetDatabase(), document.Call(),
                                                      document.History(CKorvaneDoc::historyMode))
                                    : AdifPresetSpelling({}, {});
    m_spelling->setCurrentIndex(preset == ModeSpelling::adif ? 0 : 1);
    m_form.SetModeSpelling(preset);
    connect(m_spelling, &QComboBox::currentIndexChanged, this, &CAdifImportDlg::SpellingChosen);

    const int actionY = kSpellingRowY + kSpellingRowHeight;
    auto* actionLabel = new QLabel(QStringLiteral("取り込み方法"), this);
    du.Place(actionLabel, 7, actionY + 2, 40, 12);
    m_action->setObjectName(QStringLiteral("importAction"));
    m_action->addItem(QStringLiteral("QSO として追加する"));
    m_action->addItem(QStringLiteral("QSL の受領を記録する (LoTW, eQSL, Club Log)"));
    du.Place(m_action, 48, actionY + 1, 175, 13);
    actionLabel->setBuddy(m_action);
    m_action->setCurrentIndex(model.mergeConfirmations ? 1 : 0);
    connect(m_action, &QComboBox::currentIndexChanged, this, &CAdifImportDlg::ActionChosen);
    ActionChosen();

    List()->SetListFont(nullptr, 0);
    FinishLayout(m_refusedCount, m_minutes);
    // Between the selection and the duplicate check, where it stands.
    QWidget* before = findChild<QWidget*>(QStringLiteral("unselectRecords"));
    setTabOrder(before, m_spelling);
    setTabOrder(m_spelling, m_action);
    setTabOrder(m_action, DuplicateCheck());
}

void CAdifImportDlg::ActionChosen() {
    m_form.SetAction(m_action->currentIndex() == 1 ? CAdifImportForm::Action::merge
                                                   : CAdifImportForm::Action::add);
}

void CAdifImportDlg::SpellingChosen() {
    m_form.SetModeSpelling(m_spelling->currentIndex() == 0 ? ModeSpelling::adif
                                                           : ModeSpelling::designator);
    List()->viewport()->update();
}

void CAdifImportDlg::OnRead() { m_refusedCount->setText(QString::number(m_form.RefusedCount())); }

void CAdifImportDlg::TakeOptions() {
    // A value typed and not yet confirmed with Enter counts too.
    m_minutes->interpretText();
    m_form.SetWindowMinutes(m_minutes->value());
    SpellingChosen();
    ActionChosen();
    // The log keeps the window for its next import.
    Model().document.SetAdifDuplicateMinutes(m_form.WindowMinutes());
}

void CAdifImportDlg::OnImported(ImportEnd end) {
    // After an abort the transaction took the rows back, and a failure has shown its message.
    if (end != ImportEnd::done) return;
    if (m_form.GetAction() == CAdifImportForm::Action::merge)
        ShowMergeOutcome();
    else
        ShowAddOutcome();
}

namespace {

// Beside the file read, with the file's name.
QString ReportPath(const QDialog* dialog) {
    const QFileInfo file(dialog->findChild<QLineEdit*>(QStringLiteral("fileName"))->text());
    return file.dir().filePath(file.completeBaseName() + QStringLiteral("_取り込み結果.txt"));
}

}  // namespace

void CAdifImportDlg::ShowAddOutcome() {
    CAdifImportReportDlg report(m_form.LastResult(), m_form.Rows(), ReportPath(this), this);
    report.exec();
}

void CAdifImportDlg::ShowMergeOutcome() {
    int answer = QDialog::Accepted;
    {
        CAdifImportReportDlg report(m_form.LastMerge(), m_form.Rows(), ReportPath(this), this);
        answer = report.exec();
    }
    if (answer != CAdifImportReportDlg::kAddUnmatched) return;
    CKorvaneDoc& document = Model().document;
    CKorvaneSet* log = document.GetLogSet();
    if (!log) return;
    const ImportEnd end = RunImport([&](const CImportRun::ProgressFn& progress, const bool* abort) {
        return m_form.AddUnmatched(*log, document.Call(), progress, abort);
    });
    if (end == ImportEnd::done) ShowAddOutcome();
}

int ShowAdifImportDialog(CImportModel& model, QWidget* parent) {
    CAdifImportDlg dialog(model, parent);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void RegisterAdifImportDialog(CQtUiServices& ui) {
    ui.RegisterDialog<CImportModel>(CImportModel::adif, ShowAdifImportDialog);
}
