#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "document/KorvaneDoc.h"
#include "support/QtTestSupport.h"
#include "ui/app/WelcomeDlg.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/QtUiServices.h"

namespace {

// Types text the way an operator does, one key per character; Japanese included, which
// QTest::keyClicks cannot send.
void Type(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

QLineEdit* Edit(QWidget* dialog, const char* name) {
    return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
}

QPushButton* Button(QWidget* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

void WriteFile(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("[ODBC]\r\nDRIVER=SQLite3\r\n"), qint64(24));
}

}  // namespace

class WelcomeDlgTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void showsTheTextsAndTheModel();
    void callSignIsShownAndReturnedInUpperCase_data();
    void callSignIsShownAndReturnedInUpperCase();
    void japaneseDataSourceIsReturnedAsTyped();
    void browseKeepsTheCallSignAndSetsTheFileDsn_data();
    void browseKeepsTheCallSignAndSetsTheFileDsn();
    void browseRefusesAFileThatIsNotThere();
    void browseCancelledChangesNothing();
    void cancelAnswersIdCancelAndLeavesTheModel();
    void anotherModelUnderTheNameIsCancelled();
    void controlsFitAndShowTheJapaneseFace();

private:
    CQtUiServices m_ui;
};

void WelcomeDlgTest::initTestCase() {
    RegisterFontSubstitutions();
    RegisterWelcomeDialog(m_ui);
}

void WelcomeDlgTest::showsTheTextsAndTheModel() {
    CWelcomeModel model;
    model.callSign = "JA1ABC";
    model.dataSource = CWelcomeModel::DefaultConnectString("ログ");
    CWelcomeDlg dialog(model);

    QCOMPARE(dialog.windowTitle(), QStringLiteral("KRVﾛｸﾞへようこそ"));
    QStringList labels;
    for (QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
    QCOMPARE(labels, QStringList({QStringLiteral("ｺｰﾙｻｲﾝを入力してください｡"),
                                  QStringLiteral("ｺｰﾙｻｲﾝ"), QStringLiteral("ﾃﾞｰﾀｿｰｽ名")}));
    QStringList buttons;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) buttons << button->text();
    QCOMPARE(buttons,
             QStringList({QStringLiteral("参照"), QStringLiteral("OK"), QStringLiteral("ｷｬﾝｾﾙ")}));
    QVERIFY(Button(&dialog, "ok")->isDefault());
    QVERIFY(!Button(&dialog, "browse")->isDefault());

    QCOMPARE(Edit(&dialog, "callSign")->text(), QStringLiteral("JA1ABC"));
    QCOMPARE(Edit(&dialog, "dataSource")->text(), QString::fromStdString(model.dataSource));
}

void WelcomeDlgTest::callSignIsShownAndReturnedInUpperCase_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("caretToStartFirst");
    QTest::addColumn<QString>("shown");

    QTest::newRow("lower case call sign") << "ja1abc" << false << "JA1ABC";
    QTest::newRow("portable suffix and digits stay") << "7k1xyz/1" << false << "7K1XYZ/1";
    QTest::newRow("mixed case") << "Jr2Qwe" << false << "JR2QWE";
    // The caret must stay where the operator types, not jump to the end after each letter.
    QTest::newRow("typed in front of what is there") << "ab" << true << "ABJA1";
}

void WelcomeDlgTest::callSignIsShownAndReturnedInUpperCase() {
    QFETCH(QString, typed);
    QFETCH(bool, caretToStartFirst);
    QFETCH(QString, shown);

    CWelcomeModel model;
    if (caretToStartFirst) model.callSign = "JA1";
    QString seen;
    bool handled = false;
    WhenShown<CWelcomeDlg>([&](CWelcomeDlg* dialog) {
        handled = true;
        QLineEdit* callSign = Edit(dialog, "callSign");
        callSign->setFocus();
        if (caretToStartFirst) callSign->home(false);
        QTest::keyClicks(callSign, typed);
        seen = callSign->text();
        QTest::mouseClick(Button(dialog, "ok"), Qt::LeftButton);
    });
    QCOMPARE(m_ui.ShowDialog(model), IDOK);
    QVERIFY(handled);
    QCOMPARE(seen, shown);
    QCOMPARE(QString::fromStdString(model.callSign), shown);
}

void WelcomeDlgTest::japaneseDataSourceIsReturnedAsTyped() {
    CWelcomeModel model;
    model.dataSource = "ODBC;";
    const QString typed = QStringLiteral("DSN=ﾛｸﾞ用データ;uid=ja1abc");
    bool handled = false;
    WhenShown<CWelcomeDlg>([&](CWelcomeDlg* dialog) {
        handled = true;
        QLineEdit* dataSource = Edit(dialog, "dataSource");
        dataSource->setFocus();
        dataSource->end(false);
        Type(dataSource, typed);
        QTest::keyClick(dataSource, Qt::Key_Return);  // the default button
    });
    QCOMPARE(m_ui.ShowDialog(model), IDOK);
    QVERIFY(handled);
    // Not upper-cased: only the call sign is.
    QCOMPARE(QString::fromStdString(model.dataSource), QStringLiteral("ODBC;") + typed);
    QCOMPARE(QString::fromStdString(model.callSign), QString());
}

void WelcomeDlgTest::browseKeepsTheCallSignAndSetsTheFileDsn_data() {
    QTest::addColumn<QString>("onDisk");
    QTest::addColumn<QString>("selected");

    QTest::newRow("the whole file name") << "ログ.dsn"
                                         << "ログ.dsn";
    QTest::newRow("a name without extension gets .DSN") << "ログ.DSN"
                                                        << "ログ";
}

void WelcomeDlgTest::browseKeepsTheCallSignAndSetsTheFileDsn() {
    QFETCH(QString, onDisk);
    QFETCH(QString, selected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString dsnPath = QDir(dir.path()).absoluteFilePath(onDisk);
    WriteFile(dsnPath);

    CWelcomeModel model;
    model.dataSource = CWelcomeModel::DefaultConnectString(dir.path().toStdString());
    CWelcomeDlg dialog(model);
    dialog.show();
    QTest::keyClicks(Edit(&dialog, "callSign"), QStringLiteral("jh1xyz"));

    QStringList filters;
    QString suffix;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    bool asksToOverwrite = true;
    CFileChooserScript script([&](CFileChooser& files) -> std::optional<QString> {
        filters = files.nameFilters();
        suffix = files.defaultSuffix();
        mode = files.acceptMode();
        asksToOverwrite = !files.testOption(QFileDialog::DontConfirmOverwrite);
        files.setDirectory(dir.path());
        return selected;
    });
    QTest::mouseClick(Button(&dialog, "browse"), Qt::LeftButton);

    QCOMPARE(filters, QStringList({QStringLiteral("DSN Files (*.dsn)")}));
    QCOMPARE(suffix, QStringLiteral("DSN"));
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QVERIFY(!asksToOverwrite);
    const QString expected = QStringLiteral("ODBC;FILEDSN=") + dsnPath;
    QCOMPARE(Edit(&dialog, "dataSource")->text(), expected);
    // The chosen file's folder shows whole, without scrolling the field.
    QCOMPARE(TextCutIn(Edit(&dialog, "dataSource")), QString());
    QCOMPARE(Edit(&dialog, "callSign")->text(), QStringLiteral("JH1XYZ"));
    // Browsing alone hands nothing over; OK does.
    QCOMPARE(QString::fromStdString(model.callSign), QString());

    QTest::mouseClick(Button(&dialog, "ok"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(QString::fromStdString(model.callSign), QStringLiteral("JH1XYZ"));
    QCOMPARE(QString::fromStdString(model.dataSource), expected);
}

void WelcomeDlgTest::browseRefusesAFileThatIsNotThere() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CWelcomeModel model;
    model.dataSource = "ODBC;DSN=Korvane";
    CWelcomeDlg dialog(model);
    dialog.show();

    QString message;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    // The refused name is asked for again, as the open chooser would; the second answer cancels.
    int asked = 0;
    CFileChooserScript script([&](CFileChooser& files) -> std::optional<QString> {
        files.setDirectory(dir.path());
        if (asked++ == 0) return QStringLiteral("無い.dsn");
        return std::nullopt;
    });
    QTest::mouseClick(Button(&dialog, "browse"), Qt::LeftButton);

    QCOMPARE(message, QStringLiteral(
                          "無い.dsn\nファイルが見つかりません。\nファイル名を確認してください。"));
    QCOMPARE(script.Asked(), 2);
    QCOMPARE(Edit(&dialog, "dataSource")->text(), QStringLiteral("ODBC;DSN=Korvane"));
}

void WelcomeDlgTest::browseCancelledChangesNothing() {
    CWelcomeModel model;
    model.callSign = "JA1ABC";
    model.dataSource = "ODBC;DSN=Korvane";
    CWelcomeDlg dialog(model);
    dialog.show();
    CFileChooserScript script([](CFileChooser&) { return std::optional<QString>(); });
    QTest::mouseClick(Button(&dialog, "browse"), Qt::LeftButton);
    QCOMPARE(script.Asked(), 1);
    QCOMPARE(Edit(&dialog, "callSign")->text(), QStringLiteral("JA1ABC"));
    QCOMPARE(Edit(&dialog, "dataSource")->text(), QStringLiteral("ODBC;DSN=Korvane"));
}

void WelcomeDlgTest::cancelAnswersIdCancelAndLeavesTheModel() {
    struct Case {
        const char* name;
        std::function<void(CWelcomeDlg*)> close;
    };
    const Case cases[] = {
        {"the cancel button",
         [](CWelcomeDlg* dialog) { QTest::mouseClick(Button(dialog, "cancel"), Qt::LeftButton); }},
        {"Escape", [](CWelcomeDlg* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        qInfo("%s", c.name);
        CWelcomeModel model;
        model.dataSource = "ODBC;DSN=Korvane";
        bool handled = false;
        WhenShown<CWelcomeDlg>([&](CWelcomeDlg* dialog) {
            handled = true;
            QTest::keyClicks(Edit(dialog, "callSign"), QStringLiteral("ja1abc"));
            Edit(dialog, "dataSource")->clear();
            c.close(dialog);
        });
        QCOMPARE(m_ui.ShowDialog(model), IDCANCEL);
        QVERIFY(handled);
        QCOMPARE(QString::fromStdString(model.callSign), QString());
        QCOMPARE(QString::fromStdString(model.dataSource), QStringLiteral("ODBC;DSN=Korvane"));
    }
}

void WelcomeDlgTest::anotherModelUnderTheNameIsCancelled() {
    class CStranger final : public CDialogModel {
    public:
        const char* Name() const override { return "Welcome"; }
    } stranger;
    QCOMPARE(m_ui.ShowDialog(stranger), IDCANCEL);
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(nullptr));
}

void WelcomeDlgTest::controlsFitAndShowTheJapaneseFace() {
    CWelcomeModel model;
    model.callSign = "JA1ABC";
    model.dataSource = CWelcomeModel::DefaultConnectString("korvane/ログ");
    CWelcomeDlg dialog(model);

    if (QFontDatabase::hasFamily(QStringLiteral("IPAPGothic"))) {
        QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
    }
    QCOMPARE(dialog.font().pointSize(), 10);
    // 187 x 78 dialog units of the dialog's font, wider by what the data source needs to show
    // whole (CheckLayoutAndSave measures it).
    const QSize units = CDialogUnits(dialog.font()).Size(187, 78);
    QCOMPARE(dialog.height(), units.height());
    QVERIFY(dialog.width() > units.width());
    CheckLayoutAndSave(dialog, QStringLiteral("welcome"));
    // The buttons keep their place at the right edge.
    QCOMPARE(dialog.width() - Button(&dialog, "cancel")->geometry().right(),
             units.width() - CDialogUnits(dialog.font()).Rect(130, 58, 50, 14).right());

    // A data source that fits leaves the dialog as its units make it.
    model.dataSource = "ODBC;DSN=Korvane";
    CWelcomeDlg shortOne(model);
    QCOMPARE(shortOne.size(), units);
}

QTEST_MAIN(WelcomeDlgTest)
#include "WelcomeDlgTest.moc"
