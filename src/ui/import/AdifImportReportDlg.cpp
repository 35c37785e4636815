#include "ui/import/AdifImportReportDlg.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "toolkit/docview/Messages.h"
#include "toolkit/docview/UiServices.h"
#include "ui/common/DialogUnits.h"
#include "util/Exception.h"

namespace {

// The lines of the report, each made when the list asks for it.
class CReportLines final : public QAbstractListModel {
public:
    CReportLines(const CAdifImportResult& result, const std::vector<CAdifImportRow>& rows,
                 QObject* parent)
        : QAbstractListModel(parent), m_result(result), m_rows(rows) {}

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_result.report.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // A line wider than the list is there whole as its tip.
        if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid()) return {};
        return QString::fromStdString(
            AdifImportReportLine(m_result, m_rows, static_cast<std::size_t>(index.row())));
    }

private:
    const CAdifImportResult& m_result;
    const std::vector<CAdifImportRow>& m_rows;
};

}  // namespace

CAdifImportReportDlg::CAdifImportReportDlg(const CAdifImportResult& result,
                                           const std::vector<CAdifImportRow>& rows,
                                           QString defaultPath, QWidget* parent)
    : QDialog(parent),
      m_result(result),
      m_rows(rows),
      m_defaultPath(std::move(defaultPath)),
      m_list(new QListView(this)) {
    setWindowTitle(QStringLiteral("ADIF ｲﾝﾎﾟｰﾄの結果"));
    setFont(DialogFont("MS Pｺﾞｼｯｸ", 9));
    const CDialogUnits du(font());
    // Wide enough for a reason with its record; the window can be made wider still.
    resize(du.Size(440, 200));

    auto* counts = new QLabel(QString::fromStdString(AdifImportCounts(result)), this);
    counts->setObjectName(QStringLiteral("counts"));
    // The rows stand in the import's transaction until the dialog ends: a failed commit at 完了
    // takes them back, so the counts must not read as stored already.
    auto* pending = new QLabel(result.merge ? kAdifMergePending : kAdifImportPending, this);
    pending->setObjectName(QStringLiteral("pending"));
    auto* title =
        new QLabel(result.merge ? QStringLiteral("記録しなかったﾚｺｰﾄﾞ(&L):")
                                : QStringLiteral("追加しなかったﾚｺｰﾄﾞと変更した項目(&L):"),
                   this);
    m_list->setObjectName(QStringLiteral("report"));
    // Every line as tall as the first: a list of a million lines asks for no other's size.
    m_list->setUniformItemSizes(true);
    m_list->setModel(new CReportLines(result, rows, m_list));
    title->setBuddy(m_list);

    auto* save = new QPushButton(QStringLiteral("保存(&S)..."), this);
    save->setObjectName(QStringLiteral("save"));
    save->setAutoDefault(false);
    save->setEnabled(!result.report.empty());
    auto* close = new QPushButton(QStringLiteral("OK"), this);
    close->setObjectName(QStringLiteral("ok"));
    close->setDefault(true);

    auto* buttons = new QHBoxLayout;
    if (result.merge) {
        auto* add = new QPushButton(QStringLiteral("ﾛｸﾞにないQSOとして追加(&A)"), this);
        add->setObjectName(QStringLiteral("addUnmatched"));
        add->setAutoDefault(false);
        add->setEnabled(!result.unmatchedItems.empty());
        buttons->addWidget(add);
        connect(add, &QPushButton::clicked, this, [this] { done(kAddUnmatched); });
    }
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(counts);
    layout->addWidget(pending);
    layout->addWidget(title);
    layout->addWidget(m_list, 1);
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
        AdifSaveImportReport(m_result, m_rows, *chosen);
    } catch (const CException& e) {
        OrvMessage("%s", e.ErrorMessage());
    }
}
