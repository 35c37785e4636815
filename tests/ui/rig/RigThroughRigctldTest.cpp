// The radio as the operator meets it in the running program: a real rigctld of Hamlib's dummy
// radio on a free port, turned with rigctl; its frequency and mode reach the form on the main
// window through the whole program (Korvane.ini, the link's thread, the posts, the document),
// the status bar says when it stops answering, once, and the program takes it up again when it
// comes back. What the operator types meanwhile keeps its place and its text.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QtTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/RigIntake.h"
#include "rig/RigSettings.h"
#include "support/ChildProcess.h"
#include "support/LogWindow.h"
#include "support/TempDir.h"
#include "ui/common/QtUiServices.h"

namespace {

constexpr int kWaitMs = 10000;

// The program of that name on PATH; empty when there is none.
std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

// A port no one listens on: bound by the test and let go.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

}  // namespace

class RigThroughRigctldTest : public QObject {
    Q_OBJECT

private:
    CTempDir m_files;
    std::string m_rigctld;
    std::string m_rigctl;
    int m_port = 0;
    std::unique_ptr<CChildProcess> m_daemon;
    std::unique_ptr<CLogWindow> m_log;
    QStringList m_statusTexts;

    std::string Address() const { return "localhost:" + std::to_string(m_port); }
    void StartRigctld() {
        m_daemon = std::make_unique<CChildProcess>(
            std::vector<std::string>{m_rigctld, "-m", "1", "-T", "127.0.0.1", "-t",
                                     std::to_string(m_port)},
            m_files.File("rigctld.txt"));
    }
    // rigctl's answer to the command, once it ended well; none when it did not.
    std::optional<std::string> Rigctl(const std::vector<std::string>& command) {
        std::vector<std::string> args{m_rigctl, "-m", "2", "-r", Address()};
        args.insert(args.end(), command.begin(), command.end());
        CChildProcess rigctl(args, m_files.File("rigctl.txt"));
        rigctl.CloseInput();
        const std::optional<int> status =
            rigctl.WaitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(10));
        if (status != 0) return std::nullopt;
        return rigctl.Output();
    }
    QLineEdit* Field(const char* name) { return m_log->Field(name); }
    QString RigPane() { return m_log->Frame()->RigPane()->text(); }
    int Said(const QString& start) {
        int n = 0;
        for (const QString& text : m_statusTexts) n += text.startsWith(start) ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void theRadiosFrequencyAndModeReachTheForm();
    void whatTheOperatorTypesKeepsItsPlaceWhileReadingsArrive();
    void aRigctldThatGoesIsSaidOnceAndTakenUpWhenItComesBack();
    void enterInFreqTunesTheRadio();
};

void RigThroughRigctldTest::initTestCase() {
    m_rigctld = OnPath("rigctld");
    m_rigctl = OnPath("rigctl");
    if (m_rigctld.empty() || m_rigctl.empty()) QSKIP("rigctld and rigctl are not installed");
    m_port = FreePort();
    QVERIFY(m_port != 0);
    StartRigctld();
    // Up once rigctl reaches it.
    QTRY_VERIFY_WITH_TIMEOUT(Rigctl({"f"}).has_value(), kWaitMs);
    QVERIFY(Rigctl({"F", "7041000"}).has_value());
    QVERIFY(Rigctl({"M", "CW", "500"}).has_value());

    m_log = std::make_unique<CLogWindow>(1000, 740, [this](COrvProfile& profile) {
        CRigSettings settings;
        settings.enabled = true;
        settings.port = CRigSettings::rigctld;
        settings.host = "localhost";
        settings.netPort = m_port;
        settings.pollMs = 50;
        settings.tuneOnEnter = true;
        WriteRigSettings(profile, settings);
    });
    QVERIFY(m_log->ready);
    connect(&m_log->App().Ui(), &CQtUiServices::statusTextChanged, this,
            [this](const QString& text) { m_statusTexts << text; });
    QTRY_COMPARE_WITH_TIMEOUT(Field("Freq")->text(), QStringLiteral("7.041"), kWaitMs);
    QCOMPARE(Field("Mode")->text(), QStringLiteral("A1"));
}

void RigThroughRigctldTest::cleanupTestCase() {
    m_log.reset();
    m_daemon.reset();
}

void RigThroughRigctldTest::theRadiosFrequencyAndModeReachTheForm() {
    QVERIFY(Rigctl({"F", "14074000"}).has_value());
    QVERIFY(Rigctl({"M", "USB", "2400"}).has_value());
    QTRY_COMPARE_WITH_TIMEOUT(Field("Freq")->text(), QStringLiteral("14.074"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Field("Mode")->text(), QStringLiteral("A3J"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(RigPane(), QStringLiteral("14.074 MHz USB"), kWaitMs);
    QVERIFY(m_log->Frame()->RigPane()->isVisible());
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(m_log->Frame()->grab().save(QDir(folder).filePath(QStringLiteral("main-rig.png"))));
    }
    // A data mode: the log's data mode.
    QVERIFY(Rigctl({"M", "PKTUSB", "2400"}).has_value());
    QTRY_COMPARE_WITH_TIMEOUT(Field("Mode")->text(), QStringLiteral("FT8"), kWaitMs);
    QVERIFY(Rigctl({"M", "RTTY", "500"}).has_value());
    QTRY_COMPARE_WITH_TIMEOUT(Field("Mode")->text(), QStringLiteral("RTTY"), kWaitMs);
}

void RigThroughRigctldTest::whatTheOperatorTypesKeepsItsPlaceWhileReadingsArrive() {
    QLineEdit* call = Field("Call");
    call->setFocus();
    QTRY_VERIFY(call->hasFocus());
    QTest::keyClicks(call, "ja2xy");
    call->setCursorPosition(2);
    QVERIFY(Rigctl({"F", "21074000"}).has_value());
    QTRY_COMPARE_WITH_TIMEOUT(Field("Freq")->text(), QStringLiteral("21.074"), kWaitMs);
    QVERIFY(Rigctl({"F", "21076000"}).has_value());
    QTRY_COMPARE_WITH_TIMEOUT(Field("Freq")->text(), QStringLiteral("21.076"), kWaitMs);
    QVERIFY(call->hasFocus());
    QCOMPARE(call->text(), QStringLiteral("JA2XY"));
    QCOMPARE(call->cursorPosition(), 2);
    QTest::keyClicks(call, "z");
    QCOMPARE(call->text(), QStringLiteral("JAZ2XY"));
    // What the operator typed into Freq holds against the radio.
    QLineEdit* freq = Field("Freq");
    freq->setFocus();
    freq->selectAll();
    QTest::keyClicks(freq, "21.080");
    QVERIFY(Rigctl({"F", "28074000"}).has_value());
    QTRY_COMPARE_WITH_TIMEOUT(RigPane(), QStringLiteral("28.074 MHz RTTY"), kWaitMs);
    QCOMPARE(freq->text(), QStringLiteral("21.080"));
}

void RigThroughRigctldTest::aRigctldThatGoesIsSaidOnceAndTakenUpWhenItComesBack() {
    m_statusTexts.clear();
    m_daemon.reset();  // killed
    QTRY_COMPARE_WITH_TIMEOUT(RigPane(), QStringLiteral("無線機 応答なし"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Said(QStringLiteral("無線機が応答しません｡")), 1, kWaitMs);
    QVERIFY(m_log->Frame()->statusBar()->currentMessage().startsWith(
        QStringLiteral("無線機が応答しません｡")));
    // Tried again for a while in the background: said no more, and no box asked anything.
    QTest::qWait(2500);
    QCOMPARE(Said(QStringLiteral("無線機が応答しません｡")), 1);
    QVERIFY(!QApplication::activeModalWidget());

    StartRigctld();
    QTRY_VERIFY_WITH_TIMEOUT(Rigctl({"f"}).has_value(), kWaitMs);
    QVERIFY(Rigctl({"F", "7041000"}).has_value());
    QTRY_COMPARE_WITH_TIMEOUT(RigPane().left(10), QStringLiteral("7.041 MHz "), kWaitMs);
    QCOMPARE(Said(QStringLiteral("無線機が再び応答しています｡")), 1);
}

void RigThroughRigctldTest::enterInFreqTunesTheRadio() {
    QLineEdit* freq = Field("Freq");
    freq->setFocus();
    QTRY_VERIFY(freq->hasFocus());
    freq->selectAll();
    QTest::keyClicks(freq, "18.100");
    QTest::keyClick(freq, Qt::Key_Return);
    // On to Mode, as Enter goes; the radio is there.
    QTRY_VERIFY(Field("Mode")->hasFocus());
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(Rigctl({"f"}).value_or("")).trimmed(),
                              QStringLiteral("18100000"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(RigPane().left(11), QStringLiteral("18.100 MHz "), kWaitMs);
}

QTEST_MAIN(RigThroughRigctldTest)
#include "RigThroughRigctldTest.moc"
