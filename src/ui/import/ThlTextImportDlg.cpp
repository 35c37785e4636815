#include "ui/import/ThlTextImportDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "document/DialogModels.h"
#include "document/KorvaneDoc.h"
#include "import/ThlTextImport.h"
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

CThlTextImportDlg::CThlTextImportDlg(CImportModel& model, QWidget* parent)
    : CImportDlgBase(model.document.GetDatabase(), parent),
      m_model(model),
      m_rows(
          new CCellRows({[this] { return m_array.GetSize(); }, CThlTextArray::kColumnCount,
                         [this](int row, int column) { return m_array.GetCellText(row, column); },
                         &CThlTextArray::GetColumnTitle},
                        this)),
      m_fileName(new QLineEdit(this)),
      m_apostropheOnly(new QCheckBox(QStringLiteral("' ではじまる行以外を無視"), this)),
      m_table(new QLineEdit(this)),
      m_duplicates(new QCheckBox(QStringLiteral("重複ﾁｪｯｸ"), this)),
      m_import(new QPushButton(QStringLiteral("取り込み"), this)) {
    setWindowTitle(QStringLiteral("ﾃｷｽﾄﾃﾞｰﾀをｲﾝﾎﾟｰﾄ"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    const CDialogUnits du(font());
    setFixedSize(du.Size(235, 285));
    // The widths of the template are those of MS Pｺﾞｼｯｸ. The Japanese face here sets kana and
    // kanji wider, so the buttons beside the edits and the duplicate check box are a few units
    // wider, taken from the edits and from empty space; every edge of the frame stays.

    // The frame goes first, under the controls it surrounds: they are the dialog's own children,
    // switched one by one, and not the frame's.
    auto* importGroup = new QGroupBox(QStringLiteral("取り込み"), this);
    du.Place(importGroup, 7, 193, 222, 62);
    importGroup->lower();

    auto* fileLabel = new QLabel(QStringLiteral("ﾌｧｲﾙ名"), this);
    du.Place(fileLabel, 7, 7, 25, 12);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    du.Place(m_fileName, 38, 7, 148, 12);
    fileLabel->setBuddy(m_fileName);
    auto* browse = new QPushButton(QStringLiteral("参照"), this);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setAutoDefault(false);
    du.Place(browse, 190, 7, 38, 12);

    m_apostropheOnly->setObjectName(QStringLiteral("apostropheOnly"));
    du.Place(m_apostropheOnly, 38, 25, 150, 12);
    auto* load = new QPushButton(QStringLiteral("読み込み"), this);
    load->setObjectName(QStringLiteral("load"));
    load->setAutoDefault(false);
    du.Place(load, 190, 25, 38, 12);

    CReportList* list = List();
    list->SetListFont(nullptr, 0);
    list->setModel(m_rows);
    for (int c = 0; c < CThlTextArray::kColumnCount; ++c)
        list->SetColumnCharacters(c, CThlTextArray::GetColumnWidth(c));
    du.Place(list, 7, 44, 221, 144);

    auto* tableLabel = new QLabel(QStringLiteral("ﾃｰﾌﾞﾙ名"), this);
    du.Place(tableLabel, 16, 204, 30, 12);
    m_table->setObjectName(QStringLiteral("table"));
    m_table->setValidator(new CUpperCaseValidator(m_table));
    du.Place(m_table, 47, 204, 131, 12);
    tableLabel->setBuddy(m_table);
    m_duplicates->setObjectName(QStringLiteral("duplicates"));
    du.Place(m_duplicates, 16, 221, 60, 12);
    m_import->setObjectName(QStringLiteral("import"));
    m_import->setAutoDefault(false);
    du.Place(m_import, 183, 204, 38, 12);
    du.Place(AbortButton(), 183, 221, 38, 12);

    PlaceCountersAndEndButtons(du, 16, 153);

    connect(browse, &QPushButton::clicked, this, &CThlTextImportDlg::Browse);
    connect(load, &QPushButton::clicked, this, &CThlTextImportDlg::Load);
    connect(m_import, &QPushButton::clicked, this, &CThlTextImportDlg::Import);

    // Tab goes as the controls stand, not in the order they were made in.
    QWidget* const chain[] = {m_fileName,    browse,       m_apostropheOnly, load,
                              list,          m_table,      m_duplicates,     m_import,
                              AbortButton(), DoneButton(), CancelButton()};
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i) setTabOrder(chain[i], chain[i + 1]);

    m_apostropheOnly->setChecked(true);
    m_duplicates->setChecked(false);
    // Unlike the other import dialogs, this one leaves its run controls as they are made until
    // the first import has ended.
    m_fileName->setFocus();
}

void CThlTextImportDlg::Browse() {
    const std::optional<QString> chosen = ChooseImportFileNear(
        m_fileName->text(), QString::fromLatin1(CThlTextImport::kDefaultSuffix),
        QString::fromUtf8(CThlTextImport::kBrowseFilters));
    if (!chosen) return;
    m_fileName->setText(*chosen);
    if (!chosen->isEmpty()) Load();
}

void CThlTextImportDlg::Load() {
    const std::string path = m_fileName->text().toStdString();
    if (path.empty()) {
        OrvMessage("%s", CThlTextImport::kEmptyFileNameMessage);
        return;
    }
    m_rows->BeginReload();
    try {
        m_array.Load(path, m_apostropheOnly->isChecked());
    } catch (const CException& e) {
        // The rows stay as they were.
        m_rows->EndReload();
        OrvMessage("%s", DbErrorWithCause(e));
        return;
    }
    m_rows->EndReload();
    SetProgressRange(m_array.GetSize());
}

void CThlTextImportDlg::Import() {
    // Blanks around a name are a slip of the keyboard, not part of a table's name.
    m_table->setText(m_table->text().trimmed());
    const std::string table = m_table->text().toStdString();
    const bool duplicateCheck = m_duplicates->isChecked();
    CKorvaneDoc& document = m_model.document;
    if (const auto refusal = CThlTextImport::RefusalMessage(
            table, static_cast<std::size_t>(m_array.GetSize()), document.Call())) {
        OrvMessage("%s", *refusal);
        return;
    }
    CDatabase* database = document.GetDatabase();
    if (!database) return;
    if (!MayImportInto(*database, table, document.Call(), true)) return;
    RunImport([&](const CImportRun::ProgressFn& progress, const bool* abort) {
        return CThlTextImport(*database, document.Call())
            .Run(table, m_array.GetRows(), duplicateCheck, progress, abort)
            .imported;
    });
}

int ShowThlTextImportDialog(CImportModel& model, QWidget* parent) {
    CThlTextImportDlg dialog(model, parent);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void RegisterThlTextImportDialog(CQtUiServices& ui) {
    ui.RegisterDialog<CImportModel>(CImportModel::hamlogText, ShowThlTextImportDialog);
}
