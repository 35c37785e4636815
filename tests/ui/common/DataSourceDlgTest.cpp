#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <optional>
#include <string>
#include <vector>

#include "document/KorvaneDoc.h"
#include "support/GuardedEngine.h"
#include "support/QtTestSupport.h"
#include "toolkit/db/DataSourceChoice.h"
#include "ui/common/DataSourceDlg.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/PasswordDlg.h"
#include "ui/common/QtUiServices.h"
#include "util/OrvProfile.h"

namespace {

template <class Widget>
Widget* Child(QWidget* dialog, const char* name) {
    return dialog->findChild<Widget*>(QString::fromLatin1(name));
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

CDataSourceChoice ChoiceWithLists() {
    CDataSourceChoice choice;
    choice.dataSources = {{"My Log", "SQLite3", false}, {"クラブ局", "PostgreSQL Unicode", true}};
    choice.drivers = {"PostgreSQL Unicode", "SQLite3"};
    return choice;
}

}  // namespace

// The chooser a log without a data source opens, shown by the program's UI services over the
// driver manager's files of the test's own.
class DataSourceDlgTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void showsTheKindsTheListsAndTheChoice();
    void browsingGivesAnSqliteFile_data();
    void browsingGivesAnSqliteFile();
    void aListedDataSourceIsPickedWithTheKeyboard();
    void aPickedDriverStartsTheConnectStringTheOperatorCompletes();
    void okWithoutAChoiceSaysWhatIsMissingAndStaysOpen();
    void emptyListsOfferNothingToPick();
    void cancelAnswersNothing();
    void aLogWithoutADataSourceAsksForOneAndThenForItsPassword();
    void controlsFitAndShowTheJapaneseFace();

private:
    QTemporaryDir m_odbc;
};

void DataSourceDlgTest::initTestCase() {
    RegisterFontSubstitutions();
    QVERIFY(m_odbc.isValid());
    WriteFile(m_odbc.filePath(QStringLiteral("odbcinst.ini")),
              "[Korvane SQLite]\nDriver=libsqlite3odbc.so\n\n[PostgreSQL Unicode]\n"
              "Driver=psqlodbcw.so\n");
    WriteFile(m_odbc.filePath(QStringLiteral("odbc.ini")),
              QStringLiteral("[クラブ局]\nDriver=PostgreSQL Unicode\nServer=127.0.0.1\n").toUtf8());
    WriteFile(m_odbc.filePath(QStringLiteral("user.ini")),
              "[My Log]\nDriver=Korvane SQLite\nDatabase=my.db\n");
    qputenv("ODBCSYSINI", m_odbc.path().toUtf8());
    qputenv("ODBCINI", m_odbc.filePath(QStringLiteral("user.ini")).toUtf8());
}

void DataSourceDlgTest::showsTheKindsTheListsAndTheChoice() {
    CDataSourceChoice choice = ChoiceWithLists();
    choice.kind = CDataSourceChoice::odbcDataSource;
    choice.dataSource = "クラブ局";
    choice.file = "/logs/a.db";
    CDataSourceDlg dialog(choice);

    QCOMPARE(dialog.windowTitle(), QStringLiteral("ﾃﾞｰﾀｿｰｽの選択"));
    QStringList kinds;
    for (QRadioButton* radio : dialog.findChildren<QRadioButton*>()) kinds << radio->text();
    QCOMPARE(kinds,
             QStringList({QStringLiteral("SQLite ﾃﾞｰﾀﾍﾞｰｽ ﾌｧｲﾙ(&F)"),
                          QStringLiteral("ODBC ﾃﾞｰﾀｿｰｽ(&D)"), QStringLiteral("接続文字列(&C)")}));
    QStringList buttons;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) buttons << button->text();
    QCOMPARE(buttons,
             QStringList({QStringLiteral("参照"), QStringLiteral("OK"), QStringLiteral("ｷｬﾝｾﾙ")}));
    QVERIFY(Child<QPushButton>(&dialog, "ok")->isDefault());

    auto* sources = Child<QTreeWidget>(&dialog, "dataSources");
    QCOMPARE(sources->topLevelItemCount(), 2);
    QCOMPARE(sources->topLevelItem(0)->text(0), QStringLiteral("My Log"));
    QCOMPARE(sources->topLevelItem(0)->text(2), QStringLiteral("ﾕｰｻﾞｰ"));
    QCOMPARE(sources->topLevelItem(1)->text(0), QStringLiteral("クラブ局"));
    QCOMPARE(sources->topLevelItem(1)->text(1), QStringLiteral("PostgreSQL Unicode"));
    QCOMPARE(sources->topLevelItem(1)->text(2), QStringLiteral("ｼｽﾃﾑ"));
    QCOMPARE(sources->currentItem(), sources->topLevelItem(1));
    QVERIFY(Child<QRadioButton>(&dialog, "odbcDataSource")->isChecked());
    QCOMPARE(Child<QLineEdit>(&dialog, "file")->text(), QStringLiteral("/logs/a.db"));

    auto* drivers = Child<QComboBox>(&dialog, "drivers");
    QCOMPARE(drivers->count(), 2);
    QCOMPARE(drivers->itemText(0), QStringLiteral("PostgreSQL Unicode"));
    // The program serves "SQLite3" itself, and says so.
    QCOMPARE(drivers->itemText(1), QStringLiteral("SQLite3 (内蔵の SQLite ｴﾝｼﾞﾝ)"));
    QCOMPARE(drivers->currentIndex(), -1);
}

void DataSourceDlgTest::browsingGivesAnSqliteFile_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("database");
    QTest::newRow("a Japanese name gets .db")
        << QStringLiteral("ログ") << QStringLiteral("ログ.db");
    // A ";" in the path would end the value early: such a path goes in braces.
    QTest::newRow("a name that would end the value")
        << QStringLiteral("a;b") << QStringLiteral("{%1/a;b.db}");
}

void DataSourceDlgTest::browsingGivesAnSqliteFile() {
    QFETCH(QString, typed);
    QFETCH(QString, database);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString expected =
        database.contains(QLatin1String("%1")) ? database.arg(dir.path()) : dir.filePath(database);

    bool overwriteAsked = true;
    QStringList filters;
    CFileChooserScript script([&](CFileChooser& chooser) -> std::optional<QString> {
        overwriteAsked = !chooser.testOption(QFileDialog::DontConfirmOverwrite);
        filters = chooser.nameFilters();
        chooser.setDirectory(dir.path());
        return typed;
    });
    WhenShown<CDataSourceDlg>([](CDataSourceDlg* dialog) {
        QTest::mouseClick(Child<QPushButton>(dialog, "browse"), Qt::LeftButton);
        QVERIFY(Child<QRadioButton>(dialog, "sqliteFile")->isChecked());
        QTest::keyClick(Child<QLineEdit>(dialog, "file"), Qt::Key_Return);
    });
    CQtUiServices ui;
    const std::optional<std::string> chosen = ui.ChooseDataSource();
    QVERIFY(chosen.has_value());
    QVERIFY(!overwriteAsked);
    QCOMPARE(filters, QStringList({QStringLiteral("SQLite ﾃﾞｰﾀﾍﾞｰｽ *.db (*.db)"),
                                   QStringLiteral("すべてのﾌｧｲﾙ *.* (*)")}));
    QCOMPARE(QString::fromStdString(*chosen),
             QStringLiteral("ODBC;Driver={SQLite3};Database=") + expected + QStringLiteral(";"));
}

void DataSourceDlgTest::aListedDataSourceIsPickedWithTheKeyboard() {
    QStringList listed;
    WhenShown<CDataSourceDlg>([&](CDataSourceDlg* dialog) {
        auto* sources = Child<QTreeWidget>(dialog, "dataSources");
        for (int i = 0; i < sources->topLevelItemCount(); ++i)
            listed << sources->topLevelItem(i)->text(0) + QLatin1Char('|') +
                          sources->topLevelItem(i)->text(1);
        // The arrows pick a data source, Enter takes it.
        sources->setFocus();
        QTest::keyClick(sources, Qt::Key_Down);
        QTest::keyClick(sources, Qt::Key_Down);
        QVERIFY(Child<QRadioButton>(dialog, "odbcDataSource")->isChecked());
        QTest::keyClick(sources, Qt::Key_Return);
    });
    CQtUiServices ui;
    const std::optional<std::string> chosen = ui.ChooseDataSource();
    QCOMPARE(listed, QStringList({QStringLiteral("My Log|Korvane SQLite"),
                                  QStringLiteral("クラブ局|PostgreSQL Unicode")}));
    QVERIFY(chosen.has_value());
    QCOMPARE(QString::fromStdString(*chosen), QStringLiteral("ODBC;DSN=クラブ局;"));
}

void DataSourceDlgTest::aPickedDriverStartsTheConnectStringTheOperatorCompletes() {
    WhenShown<CDataSourceDlg>([](CDataSourceDlg* dialog) {
        auto* drivers = Child<QComboBox>(dialog, "drivers");
        drivers->setFocus();
        QTest::keyClick(drivers, Qt::Key_Down);  // the first driver of the list
        auto* connect = Child<QLineEdit>(dialog, "connect");
        QCOMPARE(connect->text(), QStringLiteral("ODBC;Driver={Korvane SQLite};"));
        QVERIFY(Child<QRadioButton>(dialog, "connectString")->isChecked());
        QCOMPARE(QApplication::focusWidget(), connect);
        QTest::keyClicks(connect, QStringLiteral("Database=club.db;"));
        QTest::keyClick(connect, Qt::Key_Return);
    });
    CQtUiServices ui;
    const std::optional<std::string> chosen = ui.ChooseDataSource();
    QVERIFY(chosen.has_value());
    QCOMPARE(QString::fromStdString(*chosen),
             QStringLiteral("ODBC;Driver={Korvane SQLite};Database=club.db;"));
}

void DataSourceDlgTest::okWithoutAChoiceSaysWhatIsMissingAndStaysOpen() {
    struct Case {
        CDataSourceChoice::Kind kind;
        QString message;
    } cases[] = {
        {CDataSourceChoice::sqliteFile, QStringLiteral("ﾌｧｲﾙ名を入力してください｡")},
        {CDataSourceChoice::odbcDataSource, QStringLiteral("ﾃﾞｰﾀｿｰｽを選択してください｡")},
        {CDataSourceChoice::connectString, QStringLiteral("接続文字列を入力してください｡")},
    };
    for (const Case& c : cases) {
        CDataSourceChoice choice = ChoiceWithLists();
        choice.kind = c.kind;
        CDataSourceDlg dialog(choice);
        dialog.show();
        QString message;
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            message = box->text();
            box->accept();
        });
        QTest::mouseClick(Child<QPushButton>(&dialog, "ok"), Qt::LeftButton);
        QCOMPARE(message, c.message);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
}

void DataSourceDlgTest::emptyListsOfferNothingToPick() {
    CDataSourceChoice choice;
    choice.kind = CDataSourceChoice::odbcDataSource;  // not to be had: the file stays chosen
    CDataSourceDlg dialog(choice);
    QVERIFY(!Child<QRadioButton>(&dialog, "odbcDataSource")->isEnabled());
    QVERIFY(!Child<QTreeWidget>(&dialog, "dataSources")->isEnabled());
    QVERIFY(!Child<QComboBox>(&dialog, "drivers")->isEnabled());
    QVERIFY(Child<QRadioButton>(&dialog, "connectString")->isEnabled());
}

void DataSourceDlgTest::cancelAnswersNothing() {
    WhenShown<CDataSourceDlg>([](CDataSourceDlg* dialog) {
        QTest::keyClicks(Child<QLineEdit>(dialog, "file"), QStringLiteral("/logs/x.db"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    CQtUiServices ui;
    QCOMPARE(ui.ChooseDataSource(), std::optional<std::string>());
}

void DataSourceDlgTest::aLogWithoutADataSourceAsksForOneAndThenForItsPassword() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const CGuardedEngine engine;
    CQtUiServices ui;
    RegisterPasswordDialog(ui);
    IUiServices* const previous = SetUiServices(&ui);
    const QString typed =
        QStringLiteral("ODBC;Driver=Guarded;Database=%1;UID=ja1abc;").arg(dir.filePath("club.db"));
    WhenShown<CDataSourceDlg>([&](CDataSourceDlg* dialog) {
        // Typing into the field chooses the connection string.
        QLineEdit* connect = Child<QLineEdit>(dialog, "connect");
        QTest::mouseClick(connect, Qt::LeftButton);
        QTest::keyClicks(connect, typed);
        QVERIFY(Child<QRadioButton>(dialog, "connectString")->isChecked());
        QTest::keyClick(connect, Qt::Key_Return);
    });
    QString failure;
    WhenShown<CPasswordDlg>([&](CPasswordDlg* dialog) {
        failure = Child<QPlainTextEdit>(dialog, "failure")->toPlainText();
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(kGuardedPassword));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QString question;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        question = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    CKorvaneDoc doc;
    doc.SetProgramFolder(dir.path().toStdString());
    const std::string settings = dir.filePath(QStringLiteral("log.krv")).toStdString();
    const bool opened = doc.OnOpenDocument(settings);
    SetUiServices(previous);

    QVERIFY(opened);
    QVERIFY(failure.contains(QStringLiteral("no password supplied")));
    QCOMPARE(question, QStringLiteral("テーブル NOCALL を作成しますか？"));
    QCOMPARE(engine.given, (std::vector<std::string>{"", kGuardedPassword}));
    // The log keeps what the operator typed, not what the driver completed of it.
    const std::string kept = typed.toStdString();
    QCOMPARE(doc.ConnectString(), kept);
    QVERIFY(doc.OnSaveDocument(settings));
    QCOMPARE(COrvProfile(settings).GetString("Main", "Database"), kept);
    QFile file(QString::fromStdString(settings));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(kGuardedPassword));
    doc.DeleteContents();
}

void DataSourceDlgTest::controlsFitAndShowTheJapaneseFace() {
    CDataSourceChoice choice = ChoiceWithLists();
    CDataSourceDlg dialog(choice);
    if (QFontDatabase::hasFamily(QStringLiteral("IPAPGothic"))) {
        QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
    }
    QCOMPARE(dialog.font().pointSize(), 10);
    QCOMPARE(dialog.size(), CDialogUnits(dialog.font()).Size(250, 179));
    CheckLayoutAndSave(dialog, QStringLiteral("data-source"));
}

QTEST_MAIN(DataSourceDlgTest)
#include "DataSourceDlgTest.moc"
