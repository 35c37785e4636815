// Tab walks every dialog of the program in the order its controls stand in the dialog's control
// table: each focusable control once, from the first to the last and round to the first again.
// Of a group of radio buttons only the chosen one takes the focus. Dialogs without a table of
// their own go from the top left to the bottom right.

#include <QApplication>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codes/CodeSearch.h"
#include "codes/CodeSet.h"
#include "document/DialogModels.h"
#include "document/KorvaneDoc.h"
#include "document/RigSettingsModel.h"
#include "document/SearchConditionModel.h"
#include "document/WsjtxModels.h"
#include "export/AdifExportModel.h"
#include "support/LogWindow.h"
#include "support/QtTestSupport.h"
#include "toolkit/db/DataSourceChoice.h"
#include "ui/app/AboutDlg.h"
#include "ui/app/OpenChoiceDlg.h"
#include "ui/app/WelcomeDlg.h"
#include "ui/codes/CodeImportDlg.h"
#include "ui/codes/CodeSearchDlg.h"
#include "ui/common/DataSourceDlg.h"
#include "ui/common/PasswordDlg.h"
#include "ui/export/AdifExportDlg.h"
#include "ui/form/BackgroundDlg.h"
#include "ui/form/HistoryEditDlg.h"
#include "ui/import/AdifImportDlg.h"
#include "ui/import/QsoTextImportDlg.h"
#include "ui/import/ThlImportDlg.h"
#include "ui/import/ThlTextImportDlg.h"
#include "ui/rig/RigSettingsDlg.h"
#include "ui/views/DirectSqlDlg.h"
#include "ui/views/SearchConditionDlg.h"
#include "ui/wsjtx/WsjtxSettingsDlg.h"

namespace {

// What a control is called in the table: its object name, else its text, else its class.
QString Name(const QWidget* widget) {
    if (widget == nullptr) return QStringLiteral("<none>");
    if (!widget->objectName().isEmpty()) return widget->objectName();
    const QVariant text = widget->property("text");
    if (text.isValid() && !text.toString().isEmpty()) return text.toString();
    return QString::fromLatin1(widget->metaObject()->className());
}

QWidget* Find(QDialog& dialog, const QString& name) {
    for (QWidget* widget : dialog.findChildren<QWidget*>())
        if (Name(widget) == name) return widget;
    return nullptr;
}

}  // namespace

class DialogTabOrderTest : public QObject {
    Q_OBJECT

private:
    using Make = std::function<std::unique_ptr<QDialog>()>;
    std::unique_ptr<CLogWindow> m_log;
    std::map<QString, Make> m_dialogs;
    // The models the dialogs are made over live as long as the test.
    CWelcomeModel m_welcome;
    CHistoryEditModel m_history;
    CBackgroundModel m_background;
    CRigSettingsModel m_rigSettings;
    CCodeSearchModel m_codeSearch;
    CPasswordModel m_password;
    CDataSourceChoice m_dataSource;
    CWsjtxSettingsModel m_wsjtx;
    std::vector<std::unique_ptr<CDialogModel>> m_models;

    template <class Model>
    Model& Keep(std::unique_ptr<Model> model) {
        Model& kept = *model;
        m_models.push_back(std::move(model));
        return kept;
    }

private slots:
    void initTestCase();
    void cleanupTestCase() {
        m_models.clear();
        m_log.reset();
    }
    void tabFollowsTheControlTable_data();
    void tabFollowsTheControlTable();
};

void DialogTabOrderTest::initTestCase() {
    m_log = std::make_unique<CLogWindow>();
    QVERIFY(m_log->ready);
    CKorvaneDoc& doc = m_log->Doc();
    m_welcome.callSign = "JA1ABC";
    m_welcome.dataSource = CWelcomeModel::DefaultConnectString("korvane");
    m_history.text = "JA1ABC\r\nJH3XYZ\r\n";
    // The code search lists the code table as it opens.
    CCodeSet(doc.GetDatabase()).CreateTable(CCodeSet::kDefaultTable);
    doc.GetDatabase()->ExecuteSQL("INSERT INTO [CODE] ([CODE], [AREA]) VALUES ('1001', 1)");
    m_codeSearch.database = doc.GetDatabase();
    m_codeSearch.callArea = -1;
    m_password.dataSource = "ODBC;Driver={PostgreSQL Unicode};Server=127.0.0.1;UID=ja1abc;";
    m_password.user = "ja1abc";
    m_password.failure = "FATAL:  password authentication failed";
    m_dataSource.kind = CDataSourceChoice::sqliteFile;
    m_dataSource.dataSources = {{"My Log", "SQLite3", false}};
    m_dataSource.drivers = {"SQLite3"};
    const auto import = [this, &doc](CImportModel::Kind kind) {
        return &Keep(std::make_unique<CImportModel>(kind, doc));
    };
    CImportModel* codes = import(CImportModel::codes);
    CImportModel* hamlog = import(CImportModel::hamlog);
    CImportModel* hamlogText = import(CImportModel::hamlogText);
    CImportModel* text = import(CImportModel::text);
    CImportModel* adif = import(CImportModel::adif);
    CSearchConditionModel* condition = &Keep(std::make_unique<CSearchConditionModel>(doc, 0));
    CDirectSqlModel* sql = &Keep(std::make_unique<CDirectSqlModel>(doc));
    CWsjtxPendingModel* pending = &Keep(std::make_unique<CWsjtxPendingModel>(doc.Wsjtx()));
    CAdifExportModel* adifExport = &Keep(std::make_unique<CAdifExportModel>(
        *doc.GetDatabase(), *doc.GetLogSet(), doc.Call(), std::vector<long>{}, COrvDateTime::Now(),
        std::string("JA1ABC.adi")));

    m_dialogs = {
        {"start-up chooser",
         [] {
             return std::make_unique<COpenChoiceDlg>(std::vector<std::string>{"/log/JA1ABC.krv"});
         }},
        {"welcome", [this] { return std::make_unique<CWelcomeDlg>(m_welcome); }},
        {"About", [] { return std::make_unique<CAboutDlg>(); }},
        {"history edit", [this] { return std::make_unique<CHistoryEditDlg>(m_history); }},
        {"background", [this] { return std::make_unique<CBackgroundDlg>(m_background); }},
        {"code search", [this] { return std::make_unique<CCodeSearchDlg>(m_codeSearch); }},
        {"code import", [codes] { return std::make_unique<CCodeImportDlg>(*codes); }},
        {"Turbo Hamlog import", [hamlog] { return std::make_unique<CThlImportDlg>(*hamlog); }},
        {"Turbo Hamlog text import",
         [hamlogText] { return std::make_unique<CThlTextImportDlg>(*hamlogText); }},
        {"text QSO import", [text] { return std::make_unique<CQsoTextImportDlg>(*text); }},
        {"ADIF import", [adif] { return std::make_unique<CAdifImportDlg>(*adif); }},
        {"ADIF export", [adifExport] { return std::make_unique<CAdifExportDlg>(*adifExport); }},
        {"search condition",
         [condition] { return std::make_unique<CSearchConditionDlg>(*condition); }},
        {"direct SQL", [sql] { return std::make_unique<CDirectSqlDlg>(*sql); }},
        {"data source", [this] { return std::make_unique<CDataSourceDlg>(m_dataSource); }},
        {"password", [this] { return std::make_unique<CPasswordDlg>(m_password); }},
        {"WSJT-X settings", [this] { return std::make_unique<CWsjtxSettingsDlg>(m_wsjtx); }},
        {"WSJT-X waiting QSOs", [pending] { return std::make_unique<CWsjtxPendingDlg>(*pending); }},
        {"rig settings", [this] { return std::make_unique<CRigSettingsDlg>(m_rigSettings); }},
    };
}

void DialogTabOrderTest::tabFollowsTheControlTable_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("order");
    // The selection rows of the QSO imports, from 選択 beside すべて to 解除 beside ﾚｺｰﾄﾞ番号.
    const QStringList selection{"selectAll",     "unselectAll",    "dateFrom",   "dateTo",
                                "selectDates",   "unselectDates",  "recordFrom", "recordTo",
                                "selectRecords", "unselectRecords"};
    // No table describes the ADIF dialogs, the data-source chooser and the password question:
    // they go from the top left to the bottom right. A control added to one goes where it stands.
    const QStringList adifImport =
        QStringList{"fileName", "browse", "recordCount", "refusedCount", "load", "list"} +
        selection + QStringList{"modeSpelling", "importAction", "duplicates", "duplicateMinutes",
                                "import",       "done",         "cancel"};
    const struct {
        const char* dialog;
        QStringList order;
    } dialogs[] = {
        {"start-up chooser", {"choice0", "ok", "cancel"}},
        {"welcome", {"callSign", "dataSource", "browse", "ok", "cancel"}},
        {"About", {"ok"}},
        {"history edit", {"ok", "cancel", "text"}},
        {"background",
         {"typeNone", "startRed", "startGreen", "startBlue", "endRed", "endGreen", "endBlue", "ok",
          "apply", "cancel"}},
        {"code search", {"areaAll", "typeAll", "reading", "list", "ok", "cancel"}},
        // 中断 is disabled until an import runs.
        {"code import",
         {"fileName", "browse", "header", "load", "list", "table", "create", "duplicates", "import",
          "done", "cancel"}},
        {"Turbo Hamlog import",
         QStringList{"fileName", "browse", "recordCount", "updateDate", "load", "list"} +
             selection + QStringList{"duplicates", "import", "done", "cancel"}},
        // This one leaves 中断 enabled until its first import has ended.
        {"Turbo Hamlog text import",
         {"fileName", "browse", "apostropheOnly", "load", "list", "table", "duplicates", "import",
          "abort", "done", "cancel"}},
        {"text QSO import",
         QStringList{"fileName", "browse", "recordCount", "fieldNames", "load", "list"} +
             selection + QStringList{"duplicates", "import", "done", "cancel"}},
        {"ADIF import", adifImport},
        {"ADIF export", {"wholeLog", "fileName", "browse", "export", "cancel"}},
        {"search condition",
         {"caption", "capture", "autoSearch", "sound", "browse", "sql", "ok", "cancel"}},
        {"direct SQL", {"statement", "run", "cancel"}},
        {"data source",
         {"sqliteFile", "file", "browse", "dataSources", "connect", "drivers", "ok", "cancel"}},
        {"password", {"dataSource", "user", "password", "ok", "cancel"}},
        {"WSJT-X settings", {"enabled", "address", "port", "group", "lookUp", "ok", "cancel"}},
        {"WSJT-X waiting QSOs", {"list", "retry", "close"}},
        // A serial radio: rigctld's host and port are closed.
        {"rig settings",
         {"enabled", "serial", "modelSearch", "models", "device", "speed", "pollMs", "tuneOnEnter",
          "ok", "cancel"}},
    };
    for (const auto& d : dialogs) QTest::newRow(d.dialog) << QString::fromUtf8(d.dialog) << d.order;
}

// From the first control of the table, Tab visits the others in table order and comes back to
// the first; Shift+Tab goes the same way back.
void DialogTabOrderTest::tabFollowsTheControlTable() {
    QFETCH(QString, dialog);
    QFETCH(QStringList, order);
    QVERIFY2(m_dialogs.count(dialog) == 1, qPrintable(dialog));
    std::unique_ptr<QDialog> shown = m_dialogs.at(dialog)();
    shown->show();
    QVERIFY(QTest::qWaitForWindowActive(shown.get()));
    QWidget* first = Find(*shown, order.first());
    QVERIFY2(first, qPrintable(order.first()));
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        first->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), first);
        QStringList walked{Name(first)};
        // Far enough to show a control met twice or one left out.
        for (qsizetype step = 0; step < order.size() + 2; ++step) {
            QTest::keyClick(QApplication::focusWidget(), key);
            walked << Name(QApplication::focusWidget());
            if (QApplication::focusWidget() == first) break;
        }
        QStringList expected = order;
        if (key == Qt::Key_Backtab) std::reverse(expected.begin() + 1, expected.end());
        expected << order.first();
        QCOMPARE(walked.join(QStringLiteral(" > ")), expected.join(QStringLiteral(" > ")));
    }
}

QTEST_MAIN(DialogTabOrderTest)
#include "DialogTabOrderTest.moc"
