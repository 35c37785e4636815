#include "ui/import/AdifImportReportDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "toolkit/docview/Messages.h"
#include "toolkit/docview/UiServices.h"
#include "ui/common/DialogUnits.h"
#include "util/Exception.h"

CAdifImportReportDlg::CAdifImportReportDlg(const CAdifImportResult& result, QString defaultPath,
                                           QWidget* parent)
    : QDialog(parent), m_result(result), m_defaultPath(std::move(defaultPath)) {
    setWindowTitle(QStringLiteral("ADIF ｲﾝﾎﾟｰﾄの結果"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    const CDialogUnits du(font());
    resize(du.Size(300, 200));

    auto* counts = new QLabel(QString::fromStdString(AdifImportCounts(result)), this);
    counts->setObjectName(QStringLiteral("counts"));
    auto* title = new QLabel(QStringLiteral("追加しなかったﾚｺｰﾄﾞと変更した項目(&L):"), this);
    auto* list = new QListWidget(this);
    list->setObjectName(QStringLiteral("report"));
    title->setBuddy(list);
    for (const std::string& line : result.report) list->addItem(QString::fromStdString(line));

    auto* save = new QPushButton(QStringLiteral("保存(&S)..."), this);
    save->setObjectName(QStringLiteral("save"));
    save->setAutoDefault(false);
    save->setEnabled(!result.report.empty());
    auto* close = new QPushButton(QStringLiteral("OK"), this);
    close->setObjectName(QStringLiteral("ok"));
    close->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(counts);
    layout->addWidget(title);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);

    connect(save, &QPushButton::clicked, this, &CAdifImportReportDlg::Save);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    close->setFocus();
}

void CAdifImportReportDlg::Save() {
    FileDialogRequest request;
    request.title = "ADIF ｲﾝﾎﾟｰﾄの結果の保存";
    request.initialPath = m_defaultPath.toStdString();
    request.defaultSuffix = "txt";
    request.filters = {"ﾃｷｽﾄ ﾌｧｲﾙ (*.txt)", "すべてのﾌｧｲﾙ (*)"};
    const std::optional<std::string> chosen = UiServices().ChooseSaveFile(request);
    if (!chosen || chosen->empty()) return;
    try {
        AdifSaveImportReport(m_result, *chosen);
    } catch (const CException& e) {
        OrvMessage("%s", e.ErrorMessage());
    }
}
