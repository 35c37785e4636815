// The radio through the whole path on the offscreen platform: a real rigctld of Hamlib's dummy
// radio, its dial turned over its own socket, read by the program's link every 50 ms, until the
// entry form's Freq field shows the new frequency and is painted; beside rigctld answering the
// same change over its socket alone. Then how long the GUI thread goes without running its
// events while the radio does not answer (rigctld killed, and a rigctld that takes the
// connection and never answers), beside the same timer with no radio; and how long stopping the
// link takes while it waits on such a radio.
//
//   korvane_bench_rig [runs]     (default: 50)

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "document/KorvaneDoc.h"
#include "document/RigIntake.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/QtUiServices.h"
#include "ui/form/KorvaneView.h"

extern char** environ;

namespace {

using bench::Clock;
using bench::Ms;

std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const auto candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

// A listening socket on a free port of the loopback; with listen it takes connections into its
// backlog and never answers them.
int Listener(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

class CRigctld {
public:
    CRigctld(const std::string& program, int port) {
        const std::string portText = std::to_string(port);
        const char* argv[] = {program.c_str(),  "-m",   "1", "-T", "127.0.0.1", "-t",
                              portText.c_str(), nullptr};
        // Its messages go nowhere: the bench's output is its table.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv),
                        environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CRigctld() { Kill(); }
    void Kill() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    bool Running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

// rigctld's own socket: one command, its answer.
class CControl {
public:
    // One try; a refused one waits a little, so that a caller may try again at once.
    bool Connect(int port) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
        close(m_fd);
        m_fd = -1;
        usleep(10000);
        return false;
    }
    ~CControl() {
        if (m_fd >= 0) close(m_fd);
    }
    // Sends the command and reads up to the end of its answer (a line for "f", "RPRT n" else).
    std::string Ask(const std::string& command) {
        const std::string line = command + "\n";
        if (send(m_fd, line.data(), line.size(), 0) < 0) return {};
        std::string answer;
        char buffer[256];
        while (answer.find('\n') == std::string::npos) {
            const ssize_t got = recv(m_fd, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(got));
        }
        return answer;
    }

private:
    int m_fd = -1;
};

bool ProcessUntil(const std::function<bool()>& done, int deadlineMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > deadlineMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// The longest time between two ticks of a 1 ms timer of the GUI thread over the span.
double LongestStall(int spanMs) {
    QTimer tick;
    tick.setInterval(1);
    tick.setTimerType(Qt::PreciseTimer);
    auto last = Clock::now();
    double longest = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, Ms(last));
        last = Clock::now();
    });
    tick.start();
    last = Clock::now();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < spanMs) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return std::max(longest, Ms(last));
}

CRigSettings Rigctld(int port) {
    CRigSettings settings;
    settings.enabled = true;
    settings.port = CRigSettings::rigctld;
    settings.host = "127.0.0.1";
    settings.netPort = port;
    settings.pollMs = 50;
    return settings;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const std::string rigctld = OnPath("rigctld");
    if (rigctld.empty()) {
        std::fprintf(stderr, "rigctld is not installed (libhamlib-utils)\n");
        return 1;
    }
    bench::CBenchFolder folder("korvane-rigbench");
    if (!folder.entered) return 1;

    bench::Figure change = bench::NewFigure(
        "the radio's dial turned until Freq shows it painted (rigctld, 50 ms poll)", "ms");
    change.baselineName = "rigctld alone: F and f answered over its socket";
    change.limit = 100;
    change.note =
        "each turn comes just after a poll (the run before waited for it), so the link sees it "
        "about one poll interval later: near the longest wait a turn can have";
    bench::Figure killed =
        bench::NewFigure("longest GUI stall, rigctld killed and tried again (3 s)", "ms");
    killed.baselineName = "the same 3 s without a radio";
    killed.limit = 16;
    bench::Figure mute =
        bench::NewFigure("longest GUI stall, a rigctld that never answers (3 s)", "ms");
    mute.baselineName = killed.baselineName;
    mute.limit = 16;
    bench::Figure stop =
        bench::NewFigure("the link stopped while it waits on a radio that never answers", "ms");
    stop.limit = 300;

    CQtUiServices qtUi;
    {
        CKorvaneDoc doc;
        CKorvaneView form(doc);
        doc.AddView(&form);
        if (!doc.OnNewDocument()) return 1;
        SetUiServices(&qtUi);
        form.resize(form.sizeHint() + QSize(300, 60));
        form.show();
        auto* freq = form.findChild<QLineEdit*>(QStringLiteral("Freq"));
        if (!freq) return 1;
        doc.Rig().SetPost([](CRigLink::Work work) { UiServices().PostToGui(std::move(work)); });

        for (int r = 0; r < 3; ++r) killed.baseline.Add(LongestStall(3000));
        mute.baseline = killed.baseline;

        int port = 0;
        const int probe = Listener(port);
        close(probe);
        CRigctld daemon(rigctld, port);
        CControl control;
        const bool up =
            daemon.Running() && ProcessUntil([&] { return control.Connect(port); }, 5000);
        change.checked = up;
        if (up) {
            doc.Rig().UseSettings(Rigctld(port));
            change.checked = ProcessUntil([&] { return doc.Rig().IsAnswering(); }, 5000);
            for (int r = 0; r < runs && change.checked; ++r) {
                const long long hz = 14000000 + 1000LL * (r + 1);
                const QString shown = QString::fromStdString(RigFrequencyText(hz));
                const auto start = Clock::now();
                change.checked = control.Ask("F " + std::to_string(hz)).rfind("RPRT 0", 0) == 0 &&
                                 ProcessUntil([&] { return freq->text() == shown; }, 2000);
                freq->repaint();
                change.measured.Add(Ms(start));
                // The same change as rigctld alone answers it.
                const auto bare = Clock::now();
                control.Ask("F " + std::to_string(hz + 500));
                change.checked = change.checked && !control.Ask("f").empty();
                change.baseline.Add(Ms(bare));
                ProcessUntil([&] { return freq->text() != shown; }, 2000);
            }
            // Killed: the link notices, says so and tries again every second.
            daemon.Kill();
            killed.measured.Add(LongestStall(3000));
            killed.checked = !doc.Rig().IsAnswering();
            killed.measured.Add(LongestStall(3000));
            killed.measured.Add(LongestStall(3000));
        }

        // A rigctld that takes the connection and never answers.
        int mutePort = 0;
        const int listener = Listener(mutePort);
        mute.checked = listener >= 0 && listen(listener, 16) == 0;
        doc.Rig().UseSettings(Rigctld(mutePort));
        for (int r = 0; r < 3; ++r) mute.measured.Add(LongestStall(3000));
        mute.checked = mute.checked && !doc.Rig().IsAnswering();
        for (int r = 0; r < 10; ++r) {
            doc.Rig().UseSettings(Rigctld(mutePort));
            // Well inside its exchange with the silent port.
            LongestStall(150);
            const auto start = Clock::now();
            doc.Rig().Stop();
            stop.measured.Add(Ms(start));
        }
        if (listener >= 0) close(listener);
        doc.RemoveView(&form);
        doc.DeleteContents();
        SetUiServices(&folder.ui);
    }

    const std::vector<bench::Figure> figures{change, killed, mute, stop};
    bench::PrintTable("The radio through rigctld, " + std::to_string(runs) + " runs", figures);
    return bench::AllMet(figures) ? 0 : 1;
}
