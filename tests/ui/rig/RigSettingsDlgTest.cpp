// The radio's settings dialog as the operator meets it, from the 環境設定 menu: what it shows of
// the settings, searching Hamlib's models, the choice of port, what OK keeps in Korvane.ini and
// starts, a value that cannot be used, and its keys.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "document/RigIntake.h"
#include "document/RigSettingsModel.h"
#include "rig/HamlibRig.h"
#include "support/LogWindow.h"
#include "support/QtTestSupport.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/rig/RigSettingsDlg.h"
#include "util/OrvProfile.h"

namespace {

using Answer = std::function<void(CRigSettingsDlg*)>;

template <class Widget>
Widget* Child(QWidget* dialog, const char* name) {
    auto* widget = dialog->findChild<Widget*>(QString::fromUtf8(name));
    if (!widget) qWarning("no control %s", name);
    return widget;
}

void Click(QWidget* dialog, const char* name) {
    QTest::mouseClick(Child<QAbstractButton>(dialog, name), Qt::LeftButton);
}

QStringList Rows(QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
}

}  // namespace

class RigSettingsDlgTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CLogWindow> m_log;

    CLogWindow& Log() { return *m_log; }
    bool Settings(const Answer& answer) {
        WhenShown<CRigSettingsDlg>(answer);
        return Log().ChooseMenuCommand(ID_RIG_SETTINGS);
    }

private slots:
    void init() {
        m_log = std::make_unique<CLogWindow>();
        QVERIFY(m_log->ready);
    }
    void cleanup() { m_log.reset(); }

    void theMenuItemStandsInTheOptionsMenu();
    void theDialogOpensOffWithTheDefaults();
    void aSearchNarrowsTheModelsAndOkKeepsTheChoiceInKorvaneIni();
    void rigctldIsChosenByHostAndPort();
    void aPortThatCannotBeIsRefusedAndTheDialogStays();
    void accessKeysReachTheControls();
    void controlsFitAndShowTheJapaneseFace();
};

void RigSettingsDlgTest::theMenuItemStandsInTheOptionsMenu() {
    QAction* action = Log().MenuAction(ID_RIG_SETTINGS);
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("無線機の設定(&R)..."));
}

void RigSettingsDlgTest::theDialogOpensOffWithTheDefaults() {
    QVERIFY(Settings([](CRigSettingsDlg* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("無線機の設定"));
        QVERIFY(!Child<QCheckBox>(dialog, "enabled")->isChecked());
        QVERIFY(Child<QRadioButton>(dialog, "serial")->isChecked());
        QCOMPARE(Child<QLabel>(dialog, "chosenModel")->text(),
                 QStringLiteral("選択中: Hamlib Dummy (1)"));
        QCOMPARE(Child<QLineEdit>(dialog, "device")->text(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(Child<QComboBox>(dialog, "speed")->currentText(), QStringLiteral("9600"));
        QCOMPARE(Child<QLineEdit>(dialog, "pollMs")->text(), QStringLiteral("500"));
        QVERIFY(!Child<QCheckBox>(dialog, "tuneOnEnter")->isChecked());
        // rigctld's host and port are for the other kind of port.
        QVERIFY(!Child<QLineEdit>(dialog, "host")->isEnabled());
        QVERIFY(!Child<QLineEdit>(dialog, "netPort")->isEnabled());
        QVERIFY(dialog->Models()->count() > 100);
        Click(dialog, "cancel");
    }));
    QVERIFY(!Log().Doc().Rig().IsRunning());
}

void RigSettingsDlgTest::aSearchNarrowsTheModelsAndOkKeepsTheChoiceInKorvaneIni() {
    QVERIFY(Settings([](CRigSettingsDlg* dialog) {
        auto* search = Child<QLineEdit>(dialog, "modelSearch");
        search->setFocus();
        QTest::keyClicks(search, "yaesu ft-991");
        const QStringList rows = Rows(dialog->Models());
        QVERIFY(!rows.isEmpty());
        for (const QString& row : rows) QVERIFY2(row.contains("FT-991"), qPrintable(row));
        dialog->Models()->setCurrentRow(0);
        QVERIFY(Child<QLabel>(dialog, "chosenModel")->text().contains(QStringLiteral("FT-991")));
        // The choice stays while another search hides it.
        search->clear();
        QTest::keyClicks(search, "icom");
        QVERIFY(Child<QLabel>(dialog, "chosenModel")->text().contains(QStringLiteral("FT-991")));
        Child<QCheckBox>(dialog, "enabled")->setChecked(true);
        Child<QLineEdit>(dialog, "device")->setText(QStringLiteral("/dev/ttyACM0"));
        Child<QComboBox>(dialog, "speed")->setCurrentText(QStringLiteral("38400"));
        Child<QLineEdit>(dialog, "pollMs")->setText(QStringLiteral("250"));
        Click(dialog, "ok");
    }));
    const CRigSettings& kept = Log().Doc().Rig().Settings();
    QVERIFY(kept.enabled);
    const CRigModel* model = FindRigModel(kept.model);
    QVERIFY(model);
    QVERIFY(QString::fromStdString(model->name).contains(QStringLiteral("FT-991")));
    QCOMPARE(kept.device, std::string("/dev/ttyACM0"));
    QCOMPARE(kept.speed, 38400);
    QCOMPARE(kept.pollMs, 250);
    const COrvProfile profile("Korvane.ini");
    QCOMPARE(ReadRigSettings(profile), kept);
    QVERIFY(Log().Doc().Rig().IsRunning());
    // A radio that is not there: said in the status bar, no box.
    QTRY_COMPARE_WITH_TIMEOUT(Log().Frame()->RigPane()->text(), QStringLiteral("無線機 応答なし"),
                              kDialogDeadlineMs);
    QVERIFY(!QApplication::activeModalWidget());
}

void RigSettingsDlgTest::rigctldIsChosenByHostAndPort() {
    QVERIFY(Settings([](CRigSettingsDlg* dialog) {
        Child<QCheckBox>(dialog, "enabled")->setChecked(true);
        Click(dialog, "rigctld");
        QVERIFY(Child<QLineEdit>(dialog, "host")->isEnabled());
        QVERIFY(!Child<QLineEdit>(dialog, "device")->isEnabled());
        QVERIFY(!dialog->Models()->isEnabled());
        Child<QLineEdit>(dialog, "host")->setText(QStringLiteral("127.0.0.1"));
        Child<QLineEdit>(dialog, "netPort")->setText(QStringLiteral("4599"));
        Click(dialog, "ok");
    }));
    const CRigSettings& kept = Log().Doc().Rig().Settings();
    QCOMPARE(kept.port, CRigSettings::rigctld);
    QCOMPARE(kept.OpenPath(), std::string("127.0.0.1:4599"));
    QCOMPARE(kept.OpenModel(), 2);
}

void RigSettingsDlgTest::aPortThatCannotBeIsRefusedAndTheDialogStays() {
    QString said;
    QVERIFY(Settings([&said](CRigSettingsDlg* dialog) {
        Child<QCheckBox>(dialog, "enabled")->setChecked(true);
        Click(dialog, "rigctld");
        Child<QLineEdit>(dialog, "netPort")->clear();
        WhenShown<QMessageBox>([&said](QMessageBox* box) {
            said = box->text();
            box->accept();
        });
        Click(dialog, "ok");
        QTRY_VERIFY_WITH_TIMEOUT(!said.isEmpty(), kDialogDeadlineMs);
        QVERIFY(dialog->isVisible());
        Click(dialog, "cancel");
    }));
    QCOMPARE(said, QStringLiteral("rigctld のﾎﾟｰﾄは 1 から 65535 までの数です｡"));
    QVERIFY(!Log().Doc().Rig().Settings().enabled);
    QVERIFY(!Log().Doc().Rig().IsRunning());
}

void RigSettingsDlgTest::accessKeysReachTheControls() {
    QVERIFY(Settings([](CRigSettingsDlg* dialog) {
        const struct {
            Qt::Key key;
            const char* control;
        } keys[] = {{Qt::Key_M, "modelSearch"}, {Qt::Key_V, "device"},  {Qt::Key_B, "speed"},
                    {Qt::Key_I, "pollMs"},      {Qt::Key_U, "enabled"}, {Qt::Key_T, "tuneOnEnter"},
                    {Qt::Key_D, "rigctld"},     {Qt::Key_H, "host"},    {Qt::Key_P, "netPort"}};
        for (const auto& k : keys) {
            QTest::keyClick(QApplication::focusWidget(), k.key, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromUtf8(k.control));
            // A radio button's key chooses it too, which opens rigctld's host and port.
            if (k.key == Qt::Key_D)
                QTRY_VERIFY(Child<QRadioButton>(dialog, "rigctld")->isChecked());
        }
        Click(dialog, "cancel");
    }));
}

void RigSettingsDlgTest::controlsFitAndShowTheJapaneseFace() {
    CRigSettingsModel model;
    CRigSettingsDlg dialog(model, Log().Frame());
    QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
    CheckLayoutAndSave(dialog, QStringLiteral("rig-settings"));
}

QTEST_MAIN(RigSettingsDlgTest)
#include "RigSettingsDlgTest.moc"
