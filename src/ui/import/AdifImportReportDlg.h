#pragma once

#include <QDialog>

#include "import/AdifImport.h"

class QLabel;
class QListWidget;
class QPushButton;

// "ADIF ｲﾝﾎﾟｰﾄの結果": after 取り込み, how many QSOs were added, skipped and refused, and every
// record skipped or refused and every change made, each with its reason, which 保存 writes to a
// text file the operator names.
class CAdifImportReportDlg final : public QDialog {
    Q_OBJECT

public:
    // defaultPath: the name the save chooser starts with.
    CAdifImportReportDlg(const CAdifImportResult& result, QString defaultPath,
                         QWidget* parent = nullptr);

    // 保存: the list written to a file chosen in the save chooser.
    void Save();

private:
    const CAdifImportResult& m_result;
    QString m_defaultPath;
};
