// The real program, started as an operator starts it, on a private X display: from process
// start until the newest QSOs are painted (the database file in the page cache and evicted from
// it), the resident memory with the log open, Enter in Call until the results are painted for
// quiet stations and for the busiest one, Ctrl+Enter and Yes until the new row tops the log list,
// and Page Down in the log list until painted. Keys and clicks go in through the XTEST extension;
// what is painted and when comes back on the program's paint report (KORVANE_PAINT_REPORT_FD).
// Each figure stands beside bare SQLite doing the same work on an equal footing.
//
//   korvane_bench_program [rows] [runs] [start]     (default: 1000000 rows, 5 runs)
//
// start: only the starts and the memory, without the keys typed afterwards.
// KORVANE_BENCH_TRACE set: every line of the paint report is copied to stderr.
//
// The program is the korvane beside the bench folder of the build (or $KORVANE_PROGRAM); Xvfb
// must be installed.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "codes/CodeFile.h"
#include "codes/CodeImport.h"
#include "util/OrvText.h"

namespace {

using bench::Clock;
using bench::Figure;
using bench::kCall;
using bench::NewFigure;

constexpr int kReportFd = 100;  // where the program writes its paint report

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

double MsSince(long long startNs, long long endNs) {
    return static_cast<double>(endNs - startNs) / 1e6;
}

// Ends the benchmark with the reason; thrown, so that the X server and the program started
// go with it.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

// ---------------------------------------------------------------------------------------------
// The log

// A CODE.TXT with every code the generator gives, so that capture finds place names.
void WriteCodeFile(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    int k = 0;
    const auto line = [&](const char* code) {
        char text[256];
        std::snprintf(text, sizeof text, "%s\t%d\t%d\tﾄｳｷｮｳﾄ\tﾁﾖﾀﾞｸ\t\t東京都\t千代田区\t\t%d\r\n",
                      code, k % 10, k % 3, k);
        out << OrvUtf8ToCp932(text);
        ++k;
    };
    char code[16];
    for (unsigned p = 1; p <= 47; ++p) {
        for (unsigned c = 1; c <= 30; ++c) {
            std::snprintf(code, sizeof code, "%02u%02u", p, c);
            line(code);
        }
        for (unsigned g = 1; g <= 20; ++g) {
            std::snprintf(code, sizeof code, "%02u%03u", p, g);
            line(code);
            for (char letter = 'A'; letter < 'A' + 6; ++letter) {
                std::snprintf(code, sizeof code, "%02u%03u%c", p, g, letter);
                line(code);
            }
        }
    }
}

void ImportCodes(const bench::CBenchFolder& folder) {
    const std::string codeFile = folder.File("CODE.TXT");
    WriteCodeFile(codeFile);
    CCodeImportOptions options;
    options.replaceDuplicates = true;
    options.firstLineIsHeader = false;
    CCodeFile file;
    file.Load(codeFile);
    CDatabase db;
    db.OpenEx(folder.connect);
    CDbTransaction transaction(db);
    CCodeImport(db).Run(file.GetRows(), options);
    transaction.Commit();
}

struct Log {
    std::filesystem::path folder;
    std::string settings;  // the .krv
    std::string database;
    long rows = 0;
    std::string newestCall;  // as the list shows it, with a portable suffix
};

Log MakeLog(bench::CBenchFolder& folder, long rows, CLogGenerator& generator) {
    Log log;
    log.folder = folder.path;
    log.database = folder.File("Korvane.db");
    log.rows = rows;
    bench::FillLog(folder.connect, rows, generator, [&](long, const CQsoRecord& r) {
        log.newestCall = r.PTBL.empty() ? r.CALL : r.CALL + "/" + r.PTBL;
    });
    log.settings = bench::MakeBenchLogSettings();
    if (log.settings.empty()) Fail("the log settings could not be made");
    ImportCodes(folder);
    return log;
}

// Drops the database file from the page cache, as after a reboot.
void Evict(const std::string& file) {
    for (const std::string& name : {file, file + "-wal", file + "-shm"}) {
        const int fd = open(name.c_str(), O_RDONLY);
        if (fd < 0) continue;
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

// Reads the whole file, so that it is in the page cache.
void Warm(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
    }
}

// ---------------------------------------------------------------------------------------------
// The X display

class CDisplay {
public:
    CDisplay() {
        int fds[2];
        if (pipe(fds) != 0) Fail("pipe");
        m_server = fork();
        if (m_server == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // killed with the benchmark, however it ends
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd waiting{fds[0], POLLIN, 0};
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        char c = 0;
        while (Clock::now() < deadline && poll(&waiting, 1, 200) >= 0) {
            if (!(waiting.revents & (POLLIN | POLLHUP))) continue;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) Fail("Xvfb did not start (is the package xvfb installed?)");
        name = ":" + number;
        m_display = XOpenDisplay(name.c_str());
        if (!m_display) Fail("cannot open display " + name);
        int event, error, major, minor;
        if (!XTestQueryExtension(m_display, &event, &error, &major, &minor))
            Fail("the X server has no XTEST");
    }
    ~CDisplay() {
        if (m_display) XCloseDisplay(m_display);
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
    }
    CDisplay(const CDisplay&) = delete;
    CDisplay& operator=(const CDisplay&) = delete;

    Display* X() const { return m_display; }

    // The mapped top-level window of a process, by the _NET_WM_PID Qt puts on its windows.
    Window WindowOf(pid_t pid) {
        const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", True);
        if (pidAtom == None) return None;
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        Window found = None;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return None;
        int largest = 0;
        for (unsigned i = 0; i < count; ++i) {
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                                   &format, &items, &after, &data) != Success)
                continue;
            const bool ours = data && items == 1 && *reinterpret_cast<long*>(data) == pid;
            if (data) XFree(data);
            XWindowAttributes attributes;
            if (!ours || !XGetWindowAttributes(m_display, children[i], &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            if (attributes.width * attributes.height > largest) {
                largest = attributes.width * attributes.height;
                found = children[i];
            }
        }
        if (children) XFree(children);
        return found;
    }

    void Focus(Window window) {
        XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }

    void Key(KeySym symbol, bool press) {
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        XTestFakeKeyEvent(m_display, code, press ? True : False, CurrentTime);
    }
    // A key pressed and let go with modifiers held, sent at once.
    void Tap(KeySym symbol, std::initializer_list<KeySym> modifiers = {}) {
        for (const KeySym m : modifiers) Key(m, true);
        Key(symbol, true);
        Key(symbol, false);
        for (const KeySym m : modifiers) Key(m, false);
        XFlush(m_display);
    }
    void Type(const std::string& text) {
        for (const char c : text) {
            const char letter[2] = {static_cast<char>(std::tolower(static_cast<unsigned char>(c))),
                                    0};
            const KeySym symbol = c == '/' ? XK_slash : XStringToKeysym(letter);
            Tap(symbol);
        }
        XSync(m_display, False);
    }
    void Click(int x, int y) {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }
    void Close(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XSync(m_display, False);
    }

    std::string name;

private:
    pid_t m_server = -1;
    Display* m_display = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The program and its paint report

struct Report {
    long long ns = 0;
    std::string what;  // "painted" or "shown"
    std::string list;
    int rows = 0;
    int top = -1;
    int current = -1;
    std::string call;
    int x = 0, y = 0, width = 0, height = 0;
};

std::optional<Report> ParseReport(const std::string& line) {
    Report r;
    char what[16] = "", list[64] = "", call[64] = "";
    const int got =
        std::sscanf(line.c_str(), "%lld %15s %63s %d %d %d %63s %d %d %d %d", &r.ns, what, list,
                    &r.rows, &r.top, &r.current, call, &r.x, &r.y, &r.width, &r.height);
    if (got < 2) return std::nullopt;
    r.what = what;
    r.list = list;
    r.call = call;
    return r;
}

bool IsLoglist(const Report& r) { return r.what == "painted" && r.list == "LoglistView"; }

class CProgram {
public:
    // Starts the program on a log; startNs is taken just before the process is made.
    CProgram(const std::string& program, const CDisplay& display, const Log& log) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) Fail("pipe");
        startNs = NowNs();
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(fds[1], kReportFd);  // dup2 clears close-on-exec on the copy
            if (chdir(log.folder.c_str()) != 0) _exit(126);
            setenv("DISPLAY", display.name.c_str(), 1);
            setenv("KORVANE_PAINT_REPORT_FD", std::to_string(kReportFd).c_str(), 1);
            unsetenv("QT_QPA_PLATFORM");
            unsetenv("WAYLAND_DISPLAY");
            setenv("XDG_RUNTIME_DIR", log.folder.c_str(), 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            // The log's folder is the program folder, never the user's own.
            execl(program.c_str(), program.c_str(), "--here", log.settings.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        m_report = fds[0];
    }
    ~CProgram() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_report >= 0) close(m_report);
    }
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    pid_t Pid() const { return m_pid; }

    // The first report line that meets the test, within the deadline; fails the bench when
    // none came, so that a run never waits for ever.
    Report WaitFor(const std::function<bool(const Report&)>& test, int deadlineMs,
                   const char* what) {
        if (auto r = Next(test, deadlineMs)) return *r;
        Fail(std::string("no report of ") + what + " within " + std::to_string(deadlineMs) + " ms");
    }

    std::optional<Report> Next(const std::function<bool(const Report&)>& test, int deadlineMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
        for (;;) {
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                const std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                if (m_trace) std::fprintf(stderr, "report: %s\n", line.c_str());
                if (auto r = ParseReport(line)) {
                    if (IsLoglist(*r)) m_lastLoglist = *r;
                    if (r->list == "searchResults") m_lastResults = *r;
                    if (test(*r)) return r;
                }
                continue;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0) return std::nullopt;
            pollfd waiting{m_report, POLLIN, 0};
            if (poll(&waiting, 1, static_cast<int>(left)) <= 0) continue;
            char chunk[4096];
            const ssize_t got = read(m_report, chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;  // the program is gone
            m_buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // Reads what comes for a while: the program settles (a clock tick, late paints).
    void Drain(int ms) {
        Next([](const Report&) { return false; }, ms);
    }

    // "VmRSS" or "VmHWM" in MB.
    double Memory(const char* key) const {
        return static_cast<double>(bench::StatusKiB(key, m_pid)) / 1024;
    }

    // Closes the window as the window manager's close button does; killed when it does not
    // end within the deadline.
    bool Close(CDisplay& display, Window window) {
        display.Close(window);
        for (int i = 0; i < 100; ++i) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            usleep(50000);
        }
        return false;
    }

    // The log list as last painted.
    const Report& LastLoglist() const { return m_lastLoglist; }
    const Report& LastResults() const { return m_lastResults; }

    long long startNs = 0;

private:
    pid_t m_pid = -1;
    int m_report = -1;
    std::string m_buffer;
    // Every report line read goes to stderr as well (KORVANE_BENCH_TRACE set).
    const bool m_trace = std::getenv("KORVANE_BENCH_TRACE") != nullptr;
    Report m_lastLoglist;
    Report m_lastResults;
};

// ---------------------------------------------------------------------------------------------
// Bare SQLite: the same work without the program, on a fresh connection with the program's
// cache settings.

sqlite3* OpenBare(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        Fail("bare open");
    sqlite3_exec(db, "PRAGMA cache_size=-32768; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL",
                 nullptr, nullptr, nullptr);
    return db;
}

struct CBareStatement {
    CBareStatement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            Fail(std::string("bare SQL: ") + sqlite3_errmsg(db));
    }
    ~CBareStatement() { sqlite3_finalize(stmt); }
    sqlite3_stmt* stmt = nullptr;
};

const std::string kTable = std::string("[") + kCall + "]";

// The rowids of a statement's rows.
std::vector<sqlite3_int64> Keys(sqlite3* db, const std::string& sql,
                                const std::string& bound = {}) {
    CBareStatement s(db, sql);
    if (!bound.empty()) sqlite3_bind_text(s.stmt, 1, bound.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<sqlite3_int64> keys;
    while (sqlite3_step(s.stmt) == SQLITE_ROW) keys.push_back(sqlite3_column_int64(s.stmt, 0));
    return keys;
}

// Every column of some rows, read by rowid as text.
std::size_t ReadRows(sqlite3* db, const std::vector<sqlite3_int64>& keys, std::size_t from,
                     std::size_t count) {
    CBareStatement s(db, "SELECT * FROM " + kTable + " WHERE rowid=?");
    std::size_t bytes = 0;
    for (std::size_t i = from; i < keys.size() && i < from + count; ++i) {
        sqlite3_bind_int64(s.stmt, 1, keys[i]);
        if (sqlite3_step(s.stmt) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(s.stmt); ++c)
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(s.stmt, c)) +
                         (sqlite3_column_text(s.stmt, c) ? 1 : 0);
        sqlite3_reset(s.stmt);
    }
    return bytes;
}

const char* const kDateOrder = " ORDER BY [DATE] DESC";

// Run as a process of its own: what a bare program does to show the newest rows of the log (the
// keyset in date order, the first page read); it then reports and waits to be told to go, so
// that its memory can be read.
int BareStartChild(const char* file) {
    sqlite3* db = OpenBare(file);
    const std::vector<sqlite3_int64> keys = Keys(db, "SELECT rowid FROM " + kTable + kDateOrder);
    ReadRows(db, keys, 0, 40);
    std::printf("%lld %zu\n", NowNs(), keys.size());
    std::fflush(stdout);
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    sqlite3_close(db);
    return 0;
}

struct BareStart {
    double ms = 0;
    double rssMb = 0;
    std::size_t rows = 0;
};

BareStart RunBareStart(const char* self, const std::string& file) {
    int out[2], in[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) Fail("pipe");
    const long long start = NowNs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(in[0], STDIN_FILENO);
        // The benchmark works in its own folder: its path as given may be relative.
        execl("/proc/self/exe", self, "--bare-start", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    close(in[0]);
    char line[128] = {};
    std::size_t got = 0;
    pollfd waiting{out[0], POLLIN, 0};
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (got < sizeof line - 1 && !std::memchr(line, '\n', got) && Clock::now() < deadline) {
        if (poll(&waiting, 1, 1000) <= 0) continue;
        const ssize_t n = read(out[0], line + got, sizeof line - 1 - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    BareStart result;
    long long doneNs = 0;
    if (std::sscanf(line, "%lld %zu", &doneNs, &result.rows) != 2) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        Fail(Clock::now() >= deadline ? "the bare start-up did not answer within 60 s"
                                      : "the bare start-up ended without an answer (status " +
                                            std::to_string(status) + ")");
    }
    result.ms = MsSince(start, doneNs);
    result.rssMb = static_cast<double>(bench::StatusKiB("VmRSS", pid)) / 1024;
    close(in[1]);
    close(out[0]);
    waitpid(pid, nullptr, 0);
    return result;
}

// Enter in Call without the program: the automatic search by call (its keyset in date order,
// its count and the page the result pane shows) and the status of the newest row's code on its
// band and mode, three look-ups as the status takes them.
double BareEnterInCall(sqlite3* db, const std::string& call) {
    const auto start = Clock::now();
    const std::vector<sqlite3_int64> keys =
        Keys(db, "SELECT rowid FROM " + kTable + " WHERE [CALL]=?" + kDateOrder, call);
    ReadRows(db, keys, 0, 12);
    std::string code, mode, band;
    {
        CBareStatement s(db, "SELECT [CODE],[MODE],[FREQ] FROM " + kTable + " WHERE rowid=?");
        sqlite3_bind_int64(s.stmt, 1, keys.empty() ? 0 : keys.front());
        if (sqlite3_step(s.stmt) == SQLITE_ROW) {
            const auto text = [&](int c) {
                const unsigned char* t = sqlite3_column_text(s.stmt, c);
                return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
            };
            code = text(0);
            mode = text(1);
            band = text(2).substr(0, text(2).find('.')) + ".%";
        }
    }
    const std::string status =
        "SELECT 1 FROM " + kTable +
        " WHERE [CODE]>=?1 AND [CODE]<?2 AND ([CODE]=?3 OR [CODE] GLOB ?3||'[A-Z]') AND "
        "[MODE]=?4 AND [FREQ] LIKE ?5";
    for (const char* more : {"", " AND NOT [QSL]='N' AND NOT [SEND]='N'",
                             " AND NOT [QSL]='N' AND NOT [SEND]='N' AND NOT [RCV]='N' AND [RCV] "
                             "IS NOT NULL AND NOT [RCV]=' '"}) {
        CBareStatement s(db, status + more + " LIMIT 1");
        const std::string upper = code, lower = code + "{";
        sqlite3_bind_text(s.stmt, 1, upper.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s.stmt, 2, lower.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s.stmt, 3, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s.stmt, 4, mode.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s.stmt, 5, band.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(s.stmt);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A save without the program: one row inserted in its own transaction, the keyset of the log
// walked again in date order and its first page read.
double BareSave(sqlite3* db, int number) {
    const auto start = Clock::now();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    {
        CBareStatement s(db, "INSERT INTO " + kTable +
                                 " ([NO],[CALL],[DATE],[HIS],[MY],[FREQ],[MODE],[CODE],[QSL]) "
                                 "VALUES (?,'JA1BARE','2026-12-20 12:00:00','59','59','7.025',"
                                 "'A1','1001','J')");
        sqlite3_bind_int(s.stmt, 1, number);
        if (sqlite3_step(s.stmt) != SQLITE_DONE) Fail("bare insert");
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const std::vector<sqlite3_int64> keys = Keys(db, "SELECT rowid FROM " + kTable + kDateOrder);
    ReadRows(db, keys, 0, 40);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Ten records on without the program: the row at its keyset position, then the searches of its
// call and the status of its code, as for Enter in Call.
double BarePage(sqlite3* db, const std::vector<sqlite3_int64>& keys, std::size_t position) {
    const auto start = Clock::now();
    std::string call;
    {
        CBareStatement s(db, "SELECT [CALL] FROM " + kTable + " WHERE rowid=?");
        sqlite3_bind_int64(s.stmt, 1, position < keys.size() ? keys[position] : 0);
        if (sqlite3_step(s.stmt) == SQLITE_ROW && sqlite3_column_text(s.stmt, 0))
            call = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
    }
    ReadRows(db, keys, position, 1);
    BareEnterInCall(db, call);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string ProgramPath(const char* self) {
    if (const char* program = std::getenv("KORVANE_PROGRAM")) return program;
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto path =
        (error ? std::filesystem::path(self) : exe).parent_path().parent_path() / "korvane";
    return path.string();
}

int Run(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--bare-start") return BareStartChild(argv[2]);
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const bool startOnly = argc > 3 && std::string(argv[3]) == "start";
    const std::string program = ProgramPath(argv[0]);
    if (access(program.c_str(), X_OK) != 0) Fail("no program at " + program);

    // The empty log first: the bench folder's constructor makes its folder the current one.
    bench::CBenchFolder emptyFolder("korvane-programbench-empty");
    CLogGenerator emptyGenerator(1);
    const Log empty = MakeLog(emptyFolder, 0, emptyGenerator);
    bench::CBenchFolder folder("korvane-programbench");
    if (!folder.entered || !emptyFolder.entered) Fail("no bench folder");
    CLogGenerator generator(n);
    std::fprintf(stderr, "filling a log of %ld rows...\n", n);
    Log log = MakeLog(folder, n, generator);

    CDisplay display;
    std::fprintf(stderr, "display %s, program %s\n", display.name.c_str(), program.c_str());

    Figure startWarm =
        NewFigure("process start until the newest rows are painted, cache warm", "ms");
    startWarm.baselineName = "process start, keyset in date order + first page";
    startWarm.limit = 400;
    startWarm.ratioLimit = 1.5;
    Figure startCold =
        NewFigure("process start until the newest rows are painted, database evicted", "ms");
    startCold.baselineName = startWarm.baselineName;
    startCold.limit = 1000;
    startCold.ratioLimit = 1.1;
    Figure rss = NewFigure("resident memory (VmRSS), log open, above the empty log", "MB");
    rss.baselineName = "bare process holding the keyset, above its empty log";
    rss.limit = 32;
    Figure hwm = NewFigure("peak resident memory (VmHWM), log open, above the empty log", "MB");
    hwm.baselineName = rss.baselineName;
    Figure quiet = NewFigure("Enter in Call until the results are painted, quiet station", "ms");
    quiet.baselineName = "keyset by call + page + 3 status look-ups";
    quiet.limit = 20;
    const std::string busiest = generator.BusiestCall();
    Figure busy = NewFigure("Enter in Call until painted, busiest station (" +
                                std::to_string(generator.Count(busiest)) + " QSOs)",
                            "ms");
    busy.baselineName = quiet.baselineName;
    busy.limit = 30;
    Figure save = NewFigure("Yes to \"保存しますか？\" until the new row tops the list", "ms");
    save.baselineName = "INSERT + keyset re-walk in date order + first page";
    save.limit = 100;
    save.ratioLimit = 1.5;
    Figure page = NewFigure("Page Down in the log list until painted", "ms");
    page.baselineName = "the row ten on by its keyset position + what Enter in Call reads";
    page.limit = 15;

    // The empty log's memory, and the bare process's on each.
    bench::CSamples emptyRss, emptyHwm;
    for (int i = 0; i < 3; ++i) {
        CProgram started(program, display, empty);
        started.WaitFor(IsLoglist, 20000, "the empty log list");
        started.Drain(500);
        emptyRss.Add(started.Memory("VmRSS"));
        emptyHwm.Add(started.Memory("VmHWM"));
    }
    const double bareEmptyRss = RunBareStart(argv[0], empty.database).rssMb;

    const std::vector<std::string> quietCalls =
        generator.QuietCalls(static_cast<std::size_t>(3 * runs));
    std::map<std::string, int> counts;
    for (const std::string& call : quietCalls) counts[call] = generator.Count(call);
    counts[busiest] = generator.Count(busiest);
    std::size_t nextQuiet = 0;
    bool checks = true;
    std::vector<int> pagePositions;  // the rows Page Down went to

    // One unmeasured start, so that the first warm figure is not the first start of the machine.
    {
        Warm(log.database);
        CProgram started(program, display, log);
        started.WaitFor(IsLoglist, 30000, "the first start");
    }
    for (int run = 0; run < 2 * runs; ++run) {
        const bool cold = run % 2 == 1;
        if (cold)
            Evict(log.database);
        else
            Warm(log.database);
        CProgram started(program, display, log);
        const Report shown = started.WaitFor(
            [&](const Report& r) { return IsLoglist(r) && r.rows == log.rows && r.top == 0; },
            30000, "the newest rows");
        (cold ? startCold : startWarm).measured.Add(MsSince(started.startNs, shown.ns));
        if (shown.call != log.newestCall) {
            std::fprintf(stderr, "top row %s, the newest QSO is %s\n", shown.call.c_str(),
                         log.newestCall.c_str());
            checks = false;
        }
        // The bare start on the same footing.
        if (cold) Evict(log.database);
        const BareStart bare = RunBareStart(argv[0], log.database);
        (cold ? startCold : startWarm).baseline.Add(bare.ms);
        if (cold) continue;

        started.Drain(500);
        rss.measured.Add(started.Memory("VmRSS") - emptyRss.Median());
        hwm.measured.Add(started.Memory("VmHWM") - emptyHwm.Median());
        rss.baseline.Add(bare.rssMb - bareEmptyRss);
        hwm.baseline.Add(bare.rssMb - bareEmptyRss);
        if (startOnly) continue;

        const Window window = display.WindowOf(started.Pid());
        if (window == None) Fail("the program's window was not found");
        display.Focus(window);
        started.Drain(200);

        // Three quiet stations and the busiest, each looked up once in this process, each then
        // saved as a new QSO.
        std::vector<std::string> plan;
        for (int i = 0; i < 3 && nextQuiet < quietCalls.size(); ++i)
            plan.push_back(quietCalls[nextQuiet++]);
        plan.insert(plan.begin() + (plan.empty() ? 0 : 1), busiest);
        for (const std::string& call : plan) {
            // A save leaves the focus in Call, its text selected, ready for the next contact.
            display.Type(call);
            started.Drain(150);
            const long long enterNs = NowNs();
            display.Tap(XK_Return);
            const auto results = started.Next(
                [&](const Report& r) {
                    return r.what == "painted" && r.list == "searchResults" &&
                           r.call.substr(0, r.call.find('/')) == call && r.rows == counts[call];
                },
                5000);
            if (!results) {
                const Report& last = started.LastResults();
                std::fprintf(stderr, "last results painted: %s, %d rows\n", last.call.c_str(),
                             last.rows);
                std::fprintf(stderr, "the results of %s (%d QSOs) were not painted\n", call.c_str(),
                             counts[call]);
                checks = false;
            } else {
                (call == busiest ? busy : quiet).measured.Add(MsSince(enterNs, results->ns));
            }
            started.Drain(150);

            display.Tap(XK_Return, {XK_Control_L});
            started.WaitFor([](const Report& r) { return r.what == "shown"; }, 5000,
                            "the save question");
            started.Drain(100);
            const long long yesNs = NowNs();
            display.Tap(XK_Return);
            const auto saved = started.Next(
                [&](const Report& r) {
                    return IsLoglist(r) && r.rows == log.rows + 1 && r.top == 0 && r.call == call;
                },
                5000);
            if (!saved) {
                std::fprintf(stderr, "the saved QSO with %s did not top the list\n", call.c_str());
                checks = false;
                break;
            }
            save.measured.Add(MsSince(yesNs, saved->ns));
            // There is no window manager to give the focus back when the question goes.
            display.Focus(window);
            ++log.rows;
            ++counts[call];
            log.newestCall = call;
            started.Drain(200);
        }

        // Page Down in the log list, which the operator clicks first: the document goes ten
        // records on, and the list's selection follows.
        const Report list = started.LastLoglist();
        display.Click(list.x + list.width / 2, list.y + 5);
        int current = started
                          .WaitFor([](const Report& r) { return IsLoglist(r) && r.current == 0; },
                                   5000, "the clicked row")
                          .current;
        started.Drain(200);
        for (int i = 0; i < 10; ++i) {
            const long long pressNs = NowNs();
            display.Tap(XK_Next);
            const auto paged = started.Next(
                [&](const Report& r) { return IsLoglist(r) && r.current != current; }, 3000);
            if (!paged) {
                std::fprintf(stderr, "Page Down did not move the log list's selection\n");
                checks = false;
                break;
            }
            page.measured.Add(MsSince(pressNs, paged->ns));
            current = paged->current;
            pagePositions.push_back(current);
            started.Drain(100);
        }
        if (!started.Close(display, window)) {
            std::fprintf(stderr, "the program did not end when its window was closed\n");
            checks = false;
        }
    }

    // The bare look-ups, saves and pages on a fresh connection with the file warm.
    Warm(log.database);
    {
        sqlite3* db = OpenBare(log.database);
        for (std::size_t i = 0; i < quietCalls.size(); ++i) {
            quiet.baseline.Add(BareEnterInCall(db, quietCalls[i]));
            if (i % 3 == 0) busy.baseline.Add(BareEnterInCall(db, busiest));
        }
        const std::vector<sqlite3_int64> keys =
            Keys(db, "SELECT rowid FROM " + kTable + kDateOrder);
        for (const int position : pagePositions)
            page.baseline.Add(BarePage(db, keys, static_cast<std::size_t>(position)));
        for (int i = 0; i < 3 * runs; ++i) save.baseline.Add(BareSave(db, 2000000 + i));
        sqlite3_close(db);
    }

    for (Figure* f : {&quiet, &busy, &save, &page, &startWarm, &startCold, &rss})
        f->checked = checks;
    hwm.note = "no goal of its own: the peak while the keyset is built, for the record";
    startCold.note = "spread from the disk; the program's files (libraries) stay cached";
    char title[160];
    std::snprintf(title, sizeof title,
                  "The program started on %ld QSOs on a private X display (%d runs warm, %d cold)",
                  n, runs, runs);
    if (startOnly) {
        bench::PrintTable(title, {startWarm, startCold, rss, hwm});
        return checks ? 0 : 2;
    }
    bench::PrintTable(title, {startWarm, startCold, rss, hwm, quiet, busy, save, page});
    if (!checks) std::printf("\nsome checks failed: see the messages above\n");
    return checks ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvane_bench_program: %s\n", e.what());
        return 1;
    }
}
