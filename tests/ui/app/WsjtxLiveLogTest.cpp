// QSOs from WSJT-X reaching the running program while the operator types one: WSJT-X's
// stand-in is a process of its own sending over UDP; each QSO stands at the top of the log list
// once, and the form keeps its slot, text, focus and edit throughout, also while a hundred QSOs
// come within a second.

#include <QApplication>
#include <QLineEdit>
#include <QtTest>
#include <chrono>
#include <memory>
#include <string>

#include "document/WsjtxIntake.h"
#include "support/ChildProcess.h"
#include "support/ProgramOnLog.h"
#include "support/QtTestSupport.h"
#include "support/WsjtxWriter.h"
#include "toolkit/docview/CommandIds.h"
#include "ui/form/KorvaneView.h"

class WsjtxLiveLogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CProgramOnLog> m_program;
    int m_port = 0;

    CProgramOnLog& Program() { return *m_program; }
    CEntryForm& Form() { return dynamic_cast<CKorvaneView*>(Program().Form())->Form(); }
    std::unique_ptr<CChildProcess> Send(const QStringList& what) {
        std::vector<std::string> args{KORVANE_WSJTX_SEND_PROGRAM, std::to_string(m_port)};
        for (const QString& w : what) args.push_back(w.toStdString());
        auto sender = std::make_unique<CChildProcess>(args, Program().Folder() + "/sender.txt");
        sender->CloseInput();
        return sender;
    }

private slots:
    void init() {
        m_program = std::make_unique<CProgramOnLog>(std::vector<CQsoRecord>{
            MakeTestQso("JA2AAA", 1, "A1"), MakeTestQso("JA3BBB", 1, "A3J")});
        QVERIFY(m_program->Started());
        m_port = WsjtxFreePort();
        CWsjtxSettings settings;
        settings.enabled = true;
        settings.endpoint.port = m_port;
        Program().Doc().Wsjtx().Apply(settings);
        QVERIFY(Program().Doc().Wsjtx().Listening());
    }
    void cleanup() { m_program.reset(); }

    void theQsoStandsAtTheTopWhileTheTypedOneStays() {
        Program().Frame()->Action(ID_NEW_A + 1)->trigger();  // work slot 2
        QLineEdit* call = Program().Field("Call");
        call->setFocus();
        QTest::keyClicks(call, QStringLiteral("JA8WRK"));
        QLineEdit* name = Program().Field("Name");
        name->setFocus();
        for (const QChar ch : QStringLiteral("花子"))
            QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        name->setCursorPosition(1);
        const int slot = Program().Doc().CurrentSlot();

        std::unique_ptr<CChildProcess> sender = Send({QStringLiteral("pair")});
        QTRY_COMPARE_WITH_TIMEOUT(Program().Doc().Wsjtx().Repeats(), 1L, kDialogDeadlineMs);
        QCOMPARE(sender->WaitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(10)),
                 std::optional<int>(0));
        // One row, at the top of the list, with the name QSO Logged gave it.
        QCOMPARE(Program().Doc().RowCount(), 3L);
        QTRY_COMPARE(Program().LogCalls().value(0), QStringLiteral("JA1XYZ"));
        QCOMPARE(Program().LogCalls().size(), 3);
        QCOMPARE(Program().Column(Program().Frame()->Panes().loglist, 2).value(0),
                 QStringLiteral("太郎"));

        QCOMPARE(Program().Doc().CurrentSlot(), slot);
        QCOMPARE(call->text(), QStringLiteral("JA8WRK"));
        QCOMPARE(name->text(), QStringLiteral("花子"));
        QCOMPARE(QApplication::focusWidget(), name);
        QCOMPARE(name->cursorPosition(), 1);
        QVERIFY(Form().IsModified());
    }

    void typingGoesOnWhileAHundredQsosCome() {
        QLineEdit* call = Program().Field("Call");
        call->setFocus();
        QTest::keyClicks(call, QStringLiteral("JA8"));
        std::unique_ptr<CChildProcess> sender =
            Send({QStringLiteral("burst"), QStringLiteral("100")});
        // Each key goes where the operator typed it, whatever arrives between two keys.
        QString typed = QStringLiteral("JA8");
        QElapsedTimer clock;
        clock.start();
        int next = 0;
        while (Program().Doc().Wsjtx().Stored() < 100 && clock.elapsed() < 30000) {
            const QChar key = QLatin1Char(static_cast<char>('A' + next++ % 26));
            if (typed.size() < 12) {
                QTest::keyClick(call, key.toLatin1());
                typed += key;
            }
            QTest::qWait(5);
        }
        QCOMPARE(Program().Doc().Wsjtx().Stored(), 100L);
        QTRY_COMPARE_WITH_TIMEOUT(Program().Doc().Wsjtx().Repeats(), 100L, kDialogDeadlineMs);
        QCOMPARE(Program().Doc().RowCount(), 102L);
        QCOMPARE(call->text(), typed);
        QCOMPARE(QApplication::focusWidget(), call);
        QCOMPARE(Program().Doc().CurrentSlot(), 1);
        QVERIFY(Form().IsModified());
        // The newest of them stands at the top.
        QTRY_COMPARE(Program().LogCalls().value(0), QStringLiteral("JA1B99"));
        QCOMPARE(sender->WaitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(10)),
                 std::optional<int>(0));
    }
};

QTEST_MAIN(WsjtxLiveLogTest)
#include "WsjtxLiveLogTest.moc"
