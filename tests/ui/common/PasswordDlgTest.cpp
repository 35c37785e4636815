#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "document/DialogModels.h"
#include "support/QtTestSupport.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/PasswordDlg.h"
#include "ui/common/QtUiServices.h"

namespace {

template <class Widget>
Widget* Child(QWidget* dialog, const char* name) {
    return dialog->findChild<Widget*>(QString::fromLatin1(name));
}

CPasswordModel Asking() {
    CPasswordModel model;
    model.dataSource = "ODBC;Driver={PostgreSQL Unicode};Server=127.0.0.1;UID=ja1abc;";
    model.user = "ja1abc";
    model.failure = "FATAL:  password authentication failed for user \"ja1abc\"";
    return model;
}

}  // namespace

// The question the program asks when the driver refuses a connection for its password.
class PasswordDlgTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void showsWhoIsAskedAndTakesTheHiddenPassword();
    void cancelLeavesTheModel();
    void controlsFitAndShowTheJapaneseFace();

private:
    CQtUiServices m_ui;
};

void PasswordDlgTest::initTestCase() {
    RegisterFontSubstitutions();
    RegisterPasswordDialog(m_ui);
}

void PasswordDlgTest::showsWhoIsAskedAndTakesTheHiddenPassword() {
    CPasswordModel model = Asking();
    QString title, dataSource, user, failure;
    QStringList labels;
    bool hidden = false;
    bool readOnly = false;
    WhenShown<CPasswordDlg>([&](CPasswordDlg* dialog) {
        title = dialog->windowTitle();
        for (QLabel* label : dialog->findChildren<QLabel*>()) labels << label->text();
        dataSource = Child<QLineEdit>(dialog, "dataSource")->text();
        readOnly = Child<QLineEdit>(dialog, "dataSource")->isReadOnly() &&
                   Child<QLineEdit>(dialog, "user")->isReadOnly();
        user = Child<QLineEdit>(dialog, "user")->text();
        failure = Child<QPlainTextEdit>(dialog, "failure")->toPlainText();
        auto* password = Child<QLineEdit>(dialog, "password");
        hidden = password->echoMode() == QLineEdit::Password;
        // The password box has the focus: the operator just types and presses Enter.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("s3c;r}et"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(m_ui.ShowDialog(model), IDOK);
    QCOMPARE(title, QStringLiteral("ﾊﾟｽﾜｰﾄﾞの入力"));
    QCOMPARE(labels, QStringList({QStringLiteral("ﾃﾞｰﾀｿｰｽ"), QStringLiteral("ﾕｰｻﾞｰ名"),
                                  QStringLiteral("ﾊﾟｽﾜｰﾄﾞ(&P)")}));
    QCOMPARE(dataSource, QString::fromStdString(Asking().dataSource));
    QCOMPARE(user, QStringLiteral("ja1abc"));
    QCOMPARE(failure, QString::fromStdString(Asking().failure));
    QVERIFY(hidden);
    QVERIFY(readOnly);
    QCOMPARE(model.password, std::string("s3c;r}et"));
}

void PasswordDlgTest::cancelLeavesTheModel() {
    CPasswordModel model = Asking();
    model.password = "before";
    WhenShown<CPasswordDlg>([](CPasswordDlg* dialog) {
        QTest::keyClicks(Child<QLineEdit>(dialog, "password"), QStringLiteral("typed"));
        QTest::mouseClick(Child<QPushButton>(dialog, "cancel"), Qt::LeftButton);
    });
    QCOMPARE(m_ui.ShowDialog(model), IDCANCEL);
    QCOMPARE(model.password, std::string("before"));
}

void PasswordDlgTest::controlsFitAndShowTheJapaneseFace() {
    CPasswordModel model = Asking();
    CPasswordDlg dialog(model);
    if (QFontDatabase::hasFamily(QStringLiteral("IPAPGothic"))) {
        QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
    }
    QCOMPARE(dialog.font().pointSize(), 10);
    // 200 x 111 dialog units, wider by what the data source needs to show whole.
    const QSize units = CDialogUnits(dialog.font()).Size(200, 111);
    QCOMPARE(dialog.height(), units.height());
    QVERIFY(dialog.width() > units.width());
    CheckLayoutAndSave(dialog, QStringLiteral("password"));
}

QTEST_MAIN(PasswordDlgTest)
#include "PasswordDlgTest.moc"
