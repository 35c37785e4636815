// The live logging's two dialogs in the running program, reached from 環境設定 the operator's
// way: the settings, typed and kept in "Korvane.ini", and the QSOs that could not be stored,
// stored again with 再試行.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "document/WsjtxIntake.h"
#include "document/WsjtxModels.h"
#include "support/FaultyEngine.h"
#include "support/ImportDialogs.h"
#include "support/LogWindow.h"
#include "support/QtTestSupport.h"
#include "support/WsjtxWriter.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/wsjtx/WsjtxSettingsDlg.h"
#include "util/OrvProfile.h"

namespace {

using import_test::Child;
using import_test::Click;

CWsjtxMessage Message(const CWsjtxBytes& datagram) { return *WsjtxReadMessage(datagram).message; }

// Tab to the control, as the operator reaches it.
void TabTo(QWidget* target) {
    for (int i = 0; i < 12 && QApplication::focusWidget() != target; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), target);
}

void Retype(QLineEdit* edit, const QString& text) {
    TabTo(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

}  // namespace

class WsjtxSettingsDlgTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CFaultyEngine> m_engine;
    std::unique_ptr<CLogWindow> m_log;
    CLogWindow& Log() { return *m_log; }

private slots:
    void init() {
        m_engine = std::make_unique<CFaultyEngine>();
        m_log = std::make_unique<CLogWindow>();
        QVERIFY(m_log->ready);
    }
    void cleanup() {
        m_log.reset();
        m_engine.reset();
    }

    void theSettingsTypedAreKeptAndListenedOn() {
        QVERIFY(!Log().Doc().Wsjtx().Listening());  // off on a first start
        const int port = WsjtxFreePort();
        QVERIFY(import_test::FromMenu<CWsjtxSettingsDlg>(
            Log(), ID_WSJTX_SETTINGS, [port](CWsjtxSettingsDlg* dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("WSJT-X 連携の設定"));
                auto* enabled = Child<QCheckBox>(dialog, "enabled");
                QCOMPARE(QApplication::focusWidget(), enabled);
                QVERIFY(!enabled->isChecked());
                QTest::keyClick(enabled, Qt::Key_Space);
                QCOMPARE(Child<QLineEdit>(dialog, "address")->text(), QStringLiteral("127.0.0.1"));
                QCOMPARE(Child<QLineEdit>(dialog, "port")->text(), QStringLiteral("2237"));
                Retype(Child<QLineEdit>(dialog, "port"), QString::number(port));
                TabTo(Child<QCheckBox>(dialog, "lookUp"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }));
        QVERIFY(Log().Doc().Wsjtx().Listening());
        const COrvProfile profile(Log().LogPath().substr(0, Log().LogPath().rfind('/')) +
                                  "/Korvane.ini");
        QCOMPARE(profile.GetInt("WSJT-X", "Enabled", 0), 1);
        QCOMPARE(profile.GetInt("WSJT-X", "Port", 0), port);
        QCOMPARE(profile.GetInt("WSJT-X", "LookUpStatusCall", 0), 1);
        QCOMPARE(profile.GetString("WSJT-X", "Address", ""), std::string("127.0.0.1"));

        // What WSJT-X sends there is logged.
        QVERIFY(WsjtxSendDatagram(WsjtxQsoLogged(CWsjtxTestQso()), port));
        QTRY_COMPARE_WITH_TIMEOUT(Log().Doc().RowCount(), 1L, kDialogDeadlineMs);
    }

    void aPortThatCannotBeSaysSoAndTheDialogStaysOpen() {
        auto said = std::make_shared<QString>();
        QVERIFY(import_test::FromMenu<CWsjtxSettingsDlg>(
            Log(), ID_WSJTX_SETTINGS, [said](CWsjtxSettingsDlg* dialog) {
                Retype(Child<QLineEdit>(dialog, "group"), QStringLiteral("192.168.1.1"));
                *said = import_test::MessageOf(dialog, "ok");
                QVERIFY(dialog->isVisible());
                Click(dialog, "cancel");
            }));
        QCOMPARE(*said,
                 QStringLiteral("ﾏﾙﾁｷｬｽﾄ ｸﾞﾙｰﾌﾟは 224.0.0.0 から 239.255.255.255 までのｱﾄﾞﾚｽで"
                                "指定してください。"));
        QVERIFY(!Log().Doc().Wsjtx().Settings().enabled);
    }

    void aQsoThatCouldNotBeStoredIsListedAndStoredWithRetry() {
        m_engine->Fail(DbCall::insert, 1, DB_ERROR_ENGINE_FAILURE, "ディスクがいっぱいです。");
        CWsjtxTestQso qso;
        qso.name = "太郎";
        Log().Doc().Wsjtx().Take(Message(WsjtxQsoLogged(qso)));
        QCOMPARE(Log().Doc().RowCount(), 0L);
        QVERIFY(import_test::FromMenu<CWsjtxPendingDlg>(
            Log(), ID_WSJTX_PENDING, [](CWsjtxPendingDlg* dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("WSJT-X の未保存 QSO"));
                auto* list = Child<QListWidget>(dialog, "list");
                QCOMPARE(list->count(), 1);
                QVERIFY(list->item(0)->text().startsWith(
                    QStringLiteral("2024-05-01 19:30 JA1XYZ 14.0755 FT8: ")));
                QVERIFY(list->item(0)->text().contains(QStringLiteral("ディスクがいっぱいです。")));
                QCOMPARE(Child<QLabel>(dialog, "count")->text(),
                         QStringLiteral("未保存の QSO: 1 件"));
                // Enter is 再試行.
                QTest::keyClick(list, Qt::Key_Return);
                QCOMPARE(list->count(), 0);
                QCOMPARE(Child<QLabel>(dialog, "count")->text(),
                         QStringLiteral("未保存の QSO はありません｡"));
                Click(dialog, "close");
            }));
        QCOMPARE(Log().Doc().RowCount(), 1L);
        QVERIFY(Log().Doc().Wsjtx().Pending().empty());
    }

    void controlsFitAndShowTheJapaneseFace() {
        CWsjtxSettingsModel settings;
        settings.settings.endpoint.multicastGroup = "239.255.0.1";
        CWsjtxSettingsDlg dialog(settings, Log().Frame());
        QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));
        CheckLayoutAndSave(dialog, QStringLiteral("wsjtx-settings"));
        if (QTest::currentTestFailed()) return;
        CWsjtxPendingModel pending(Log().Doc().Wsjtx());
        CWsjtxPendingDlg list(pending, Log().Frame());
        CheckLayoutAndSave(list, QStringLiteral("wsjtx-pending"));
    }
};

QTEST_MAIN(WsjtxSettingsDlgTest)
#include "WsjtxSettingsDlgTest.moc"
