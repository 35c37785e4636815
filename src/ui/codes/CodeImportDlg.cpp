#include "ui/codes/CodeImportDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "codes/CodeImport.h"
#include "document/DialogModels.h"
#include "document/KorvaneDoc.h"
#include "toolkit/db/DBException.h"
#include "toolkit/docview/Messages.h"
#include "ui/common/CellRows.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/QtUiServices.h"
#include "ui/common/ReportList.h"
#include "ui/common/UpperCaseValidator.h"
#include "util/Exception.h"

// ---------------------------------------------------------------------------------------------
// Dialog

CCodeImportDlg::CCodeImportDlg(CImportModel& model, QWidget* parent)
    : CImportDlgBase(model.document.GetDatabase(), parent),
      m_model(model),
      m_rows(new CCellRows(
          {[this] { return m_form.File().GetRowCount(); }, CCodeFile::kColumnCount,
           [this](int row, int column) { return m_form.File().GetCellText(row, column); },
           &CCodeFile::GetColumnTitle},
          this)),
      m_fileName(new QLineEdit(this)),
      m_header(new QCheckBox(QStringLiteral("先頭行はﾌｨｰﾙﾄﾞ名"), this)),
      m_table(new QLineEdit(this)),
      m_create(new QCheckBox(QStringLiteral("新規作成"), this)),
      m_duplicates(new QCheckBox(QStringLiteral("重複ﾁｪｯｸ"), this)),
      m_import(new QPushButton(QStringLiteral("取り込み"), this)) {
    setWindowTitle(QStringLiteral("CODEﾃﾞｰﾀをｲﾝﾎﾟｰﾄ"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    const CDialogUnits du(font());
    setFixedSize(du.Size(470, 262));

    // The frame goes first, under the controls it surrounds: they are the dialog's own children,
    // switched one by one, and not the frame's.
    auto* importGroup = new QGroupBox(QStringLiteral("取り込み"), this);
    du.Place(importGroup, 7, 186, 456, 50);
    importGroup->lower();

    auto* fileLabel = new QLabel(QStringLiteral("ﾌｧｲﾙ名"), this);
    du.Place(fileLabel, 7, 9, 30, 10);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    du.Place(m_fileName, 40, 7, 370, 13);
    fileLabel->setBuddy(m_fileName);
    auto* browse = new QPushButton(QStringLiteral("参照"), this);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setAutoDefault(false);
    du.Place(browse, 415, 6, 48, 14);

    m_header->setObjectName(QStringLiteral("header"));
    du.Place(m_header, 40, 25, 100, 12);
    auto* load = new QPushButton(QStringLiteral("読み込み"), this);
    load->setObjectName(QStringLiteral("load"));
    load->setAutoDefault(false);
    du.Place(load, 415, 23, 48, 14);

    CReportList* list = List();
    list->SetListFont(nullptr, 0);
    list->setModel(m_rows);
    for (int c = 0; c < CCodeFile::kColumnCount; ++c)
        list->SetColumnCharacters(c, CCodeFile::GetColumnWidth(c));
    du.Place(list, 7, 41, 456, 140);

    auto* tableLabel = new QLabel(QStringLiteral("ﾃｰﾌﾞﾙ名"), this);
    du.Place(tableLabel, 13, 200, 30, 10);
    m_table->setObjectName(QStringLiteral("table"));
    m_table->setValidator(new CUpperCaseValidator(m_table));
    du.Place(m_table, 46, 198, 70, 13);
    tableLabel->setBuddy(m_table);
    m_create->setObjectName(QStringLiteral("create"));
    du.Place(m_create, 124, 199, 56, 12);
    m_duplicates->setObjectName(QStringLiteral("duplicates"));
    du.Place(m_duplicates, 184, 199, 60, 12);
    m_import->setObjectName(QStringLiteral("import"));
    m_import->setAutoDefault(false);
    du.Place(m_import, 354, 197, 50, 14);
    du.Place(AbortButton(), 407, 197, 50, 14);

    du.Place(Progress(), 13, 218, 326, 10);
    du.Place(ExaminedCount(), 346, 218, 40, 10);
    du.Place(new QLabel(QStringLiteral("/"), this), 390, 218, 6, 10);
    du.Place(ImportedCount(), 399, 218, 40, 10);

    du.Place(DoneButton(), 359, 242, 50, 14);
    du.Place(CancelButton(), 413, 242, 50, 14);

    connect(browse, &QPushButton::clicked, this, &CCodeImportDlg::Browse);
    connect(load, &QPushButton::clicked, this, &CCodeImportDlg::Load);
    connect(m_import, &QPushButton::clicked, this, &CCodeImportDlg::Import);

    // Tab goes as the controls stand, not in the order they were made in.
    QWidget* const chain[] = {m_fileName, browse,        m_header,     load,
                              list,       m_table,       m_create,     m_duplicates,
                              m_import,   AbortButton(), DoneButton(), CancelButton()};
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i) setTabOrder(chain[i], chain[i + 1]);

    m_fileName->setText(
        QString::fromStdString(CCodeImportForm::DefaultFileName(m_model.document.ProgramFolder())));
    m_header->setChecked(true);
    m_table->setText(QString::fromUtf8(CCodeSet::kDefaultTable.data(),
                                       static_cast<qsizetype>(CCodeSet::kDefaultTable.size())));
    m_create->setChecked(true);
    m_duplicates->setChecked(false);
    EnableImportControls(ImportState::idle);
    m_fileName->setFocus();
}

void CCodeImportDlg::Browse() {
    // Always from CODE.TXT in the program's folder, whatever the edit holds.
    const std::optional<QString> chosen = ChooseImportFile(
        QString::fromStdString(CCodeImportForm::DefaultFileName(m_model.document.ProgramFolder())),
        QString::fromLatin1(CCodeImportForm::kDefaultSuffix),
        QString::fromUtf8(CCodeImportForm::kBrowseFilters));
    if (!chosen) return;
    m_fileName->setText(*chosen);
    Load();
}

void CCodeImportDlg::Load() {
    m_rows->BeginReload();
    m_form.Load(m_fileName->text().toStdString());
    // Told while the list still waits for the rows, as the load finds it.
    OrvTellFailure(m_form.Message());
    m_rows->EndReload();
    SetProgressRange(m_form.RowCount());
}

void CCodeImportDlg::Import() {
    CCodeImportOptions options;
    // Blanks around a name are a slip of the keyboard, not part of a table's name.
    m_table->setText(m_table->text().trimmed());
    options.table = m_table->text().toStdString();
    options.createTable = m_create->isChecked();
    options.replaceDuplicates = m_duplicates->isChecked();
    options.firstLineIsHeader = m_header->isChecked();
    const std::vector<CCodeRow>& rows = m_form.File().GetRows();
    if (const auto refusal = CCodeImport::RefusalMessage(options, rows.size())) {
        OrvMessage("%s", *refusal);
        return;
    }
    CDatabase* database = m_model.document.GetDatabase();
    if (!database) return;
    const std::string logTable = m_model.document.Call();
    if (!MayImportInto(*database, options.table, logTable, options.createTable)) return;
    RunImport([&](const CImportRun::ProgressFn& progress, const bool* abort) {
        return CCodeImport(*database, logTable).Run(rows, options, progress, abort).imported;
    });
}

int ShowCodeImportDialog(CImportModel& model, QWidget* parent) {
    CCodeImportDlg dialog(model, parent);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void RegisterCodeImportDialog(CQtUiServices& ui) {
    ui.RegisterDialog<CImportModel>(CImportModel::codes, ShowCodeImportDialog);
}
