#pragma once

#include <QDialog>
#include <vector>

#include "import/AdifImport.h"

class QListView;

// Under the counts: what becomes of the rows, which are not in the log until 完了.
inline const QString kAdifImportPending =
    QStringLiteral("追加した QSO は 完了 でﾛｸﾞに記録され､ｷｬﾝｾﾙ で取り消されます｡");
inline const QString kAdifMergePending =
    QStringLiteral("受領の記録は 完了 でﾛｸﾞに記録され､ｷｬﾝｾﾙ で取り消されます｡");

// "ADIF ｲﾝﾎﾟｰﾄの結果": after 取り込み, how many QSOs were added, skipped and refused, and every
// record skipped or refused and every change made, each with its reason, which 保存 writes to a
// text file the operator names. After a merge of confirmations: how many QSOs were marked
// received, and the confirmations no QSO matched, which ﾛｸﾞにないQSOとして追加 adds.
class CAdifImportReportDlg final : public QDialog {
    Q_OBJECT

public:
    // What exec() answers when the operator asks for the confirmations no QSO matched to be
    // added as QSOs (a merge's outcome only).
    static constexpr int kAddUnmatched = 2;

    // rows: those the import ran over; defaultPath: the name the save chooser starts with.
    CAdifImportReportDlg(const CAdifImportResult& result, const std::vector<CAdifImportRow>& rows,
                         QString defaultPath, QWidget* parent = nullptr);

    // The list, whose lines are made as they are shown.
    QListView* List() const { return m_list; }

    // 保存: the list written to a file chosen in the save chooser.
    void Save();

private:
    const CAdifImportResult& m_result;
    const std::vector<CAdifImportRow>& m_rows;
    QString m_defaultPath;
    QListView* m_list;
};
