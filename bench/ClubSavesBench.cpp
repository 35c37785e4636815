// A club's shared log on a server: ten programs, each a process of its own that opens the log
// like the program, saving 100 QSOs each at once through StoreQso into a log of a million QSOs;
// beside one program saving its 100 alone on the same log. No save may fail, no number be given
// twice, and the longest save (waits for the others' included) stay within 250 ms.
//
//   korvane_bench_club_saves [rows] [runs]     (default: 1000000 3)
//
// On the MariaDB server KORVANE_MARIA_CONNECT names (scripts/maria-test-server) and on the
// PostgreSQL server KORVANE_PG_CONNECT names (scripts/pg-test-server), each that is set; the
// benchmark works in a database (a schema) of its own there and drops it at the end. Exits 1
// when a check fails, 2 when no server is named.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "LogGenerator.h"
#include "document/KorvaneDoc.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/ConnectString.h"
#include "toolkit/db/Database.h"
#include "util/Exception.h"
#include "util/OrvText.h"

namespace {

using bench::Clock;
using bench::kCall;
using bench::Ms;
using bench::NewFigure;

constexpr const char* kNewestFirst = "[DATE] DESC";
constexpr int kPrograms = 10;
constexpr int kSavesEach = 100;

// What one saving program reports: saves stored and failed, and its longest StoreQso.
struct SaverResult {
    int saved = 0;
    int failed = 0;
    double longestMs = 0;
};

// A QSO of the day, after every QSO in the log, the programs' saves interleaved by the minute.
CQsoRecord Today(CLogGenerator& generator, int i, int program) {
    CQsoRecord record = generator.Next();
    static const double firstDay = COrvDateTime(2026, 1, 1).GetDays();
    record.DATE = COrvDateTime(firstDay + (kPrograms * i + program) / 1440.0);
    return record;
}

// The saving program, run as this benchmark again ("save SETTINGS COUNT PROGRAM"): opens the
// log, says so with one byte on its output, waits until its input closes, saves and prints its
// result.
int SaverMain(const char* settings, int count, int program) {
    bench::CBenchUi ui;
    SetUiServices(&ui);
    CKorvaneDoc doc;
    doc.SetLogOrder(kNewestFirst);
    if (!doc.OnOpenDocument(settings)) return 3;
    if (write(STDOUT_FILENO, "R", 1) != 1) return 4;
    char ignored;
    while (read(STDIN_FILENO, &ignored, 1) > 0) {
    }
    SaverResult result;
    CLogGenerator generator(count, 5000 + static_cast<std::uint32_t>(program));
    for (int i = 0; i < count; ++i) {
        CQsoRecord record = Today(generator, i, program);
        doc.GoToWorkSlot(1);
        const auto start = Clock::now();
        if (doc.StoreQso(record) == 0)
            ++result.saved;
        else
            ++result.failed;
        result.longestMs = std::max(result.longestMs, Ms(start));
    }
    doc.DeleteContents();
    SetUiServices(nullptr);
    std::printf("%d %d %f\n", result.saved, result.failed, result.longestMs);
    return 0;
}

struct RunResult {
    SaverResult total;
    bool ended = true;  // every program opened, saved and ended of itself
};

// Starts the programs, sets them going at once when all have opened the log, and adds up
// what they report.
RunResult RunSavers(const std::string& settings, int programs) {
    struct Saver {
        pid_t pid;
        int go;
        int report;
    };
    std::vector<Saver> savers;
    for (int p = 0; p < programs; ++p) {
        int go[2];
        int report[2];
        if (pipe(go) != 0 || pipe(report) != 0) std::exit(1);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(go[0], STDIN_FILENO);
            dup2(report[1], STDOUT_FILENO);
            for (const int fd : {go[0], go[1], report[0], report[1]}) close(fd);
            for (const Saver& other : savers) {
                close(other.go);
                close(other.report);
            }
            const std::string count = std::to_string(kSavesEach);
            const std::string program = std::to_string(p);
            execl("/proc/self/exe", "benchmark", "save", settings.c_str(), count.c_str(),
                  program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(go[0]);
        close(report[1]);
        savers.push_back({pid, go[1], report[0]});
    }
    RunResult run;
    for (const Saver& saver : savers) {
        char ready = 0;
        if (read(saver.report, &ready, 1) != 1 || ready != 'R') run.ended = false;
    }
    for (const Saver& saver : savers) close(saver.go);
    for (const Saver& saver : savers) {
        std::string text;
        char buffer[256];
        for (ssize_t got; (got = read(saver.report, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        close(saver.report);
        SaverResult one;
        if (std::sscanf(text.c_str(), "%d %d %lf", &one.saved, &one.failed, &one.longestMs) != 3)
            run.ended = false;
        run.total.saved += one.saved;
        run.total.failed += one.failed;
        run.total.longestMs = std::max(run.total.longestMs, one.longestMs);
        int status = 0;
        waitpid(saver.pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) run.ended = false;
    }
    return run;
}

struct Numbers {
    long rows = 0;
    long twice = 0;  // rows whose number another row has too
};

Numbers CountNumbers(const std::string& connect) {
    CDatabase db;
    db.OpenEx(connect);
    CRecordset count(&db);
    count.Open(CRecordset::snapshot,
               "SELECT COUNT(*), COUNT(DISTINCT [NO]) FROM [" + std::string(kCall) + "]",
               CRecordset::readOnly);
    const auto number = [&count](std::size_t column) {
        const CDbValue& value = count.GetRowValues().at(column);
        if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<long>(*i);
        if (const auto* d = std::get_if<double>(&value)) return static_cast<long>(*d);
        if (const auto* s = std::get_if<std::string>(&value)) return std::atol(s->c_str());
        return -1L;
    };
    return {number(0), number(0) - number(1)};
}

void DropSavedRows(const std::string& connect, long rows) {
    CDatabase db;
    db.OpenEx(connect);
    db.ExecuteSQL("DELETE FROM [" + std::string(kCall) + "] WHERE [NO] > " + std::to_string(rows));
}

// One server: its place for the benchmark's log, how it is dropped again.
struct CServer {
    std::string name;
    std::string connect;  // of the benchmark's own database or schema
    std::string admin;    // of the server's database, to drop it
    std::string drop;
};

std::string WithSemicolon(std::string text) {
    if (!text.empty() && text.back() != ';') text += ';';
    return text;
}

std::vector<CServer> Servers(bench::CBenchFolder& folder) {
    std::vector<CServer> servers;
    const std::string own = "korvane_bench_" + std::to_string(::getpid());
    if (const char* maria = std::getenv("KORVANE_MARIA_CONNECT"); maria && *maria) {
        const std::string server = WithSemicolon(maria);
        CDatabase admin;
        admin.OpenEx(server);
        admin.ExecuteSQL("CREATE DATABASE [" + own + "] CHARACTER SET utf8mb4");
        std::string connect = "ODBC;";
        const CConnectString parsed = CConnectString::Parse(server);
        for (const auto& [key, value] : parsed.Pairs())
            if (!OrvEqualsNoCase(key, "DATABASE")) connect += key + "=" + value + ";";
        servers.push_back(
            {"MariaDB", connect + "Database=" + own + ";", server, "DROP DATABASE [" + own + "]"});
        // A log's settings keep no password: MariaDB's client finds it here.
        ::setenv("MYSQL_PWD", parsed.Get("PWD").c_str(), 1);
    }
    if (const char* pg = std::getenv("KORVANE_PG_CONNECT"); pg && *pg) {
        const std::string server = WithSemicolon(pg);
        CDatabase admin;
        admin.OpenEx(server);
        admin.ExecuteSQL("CREATE SCHEMA [" + own + "]");
        servers.push_back({"PostgreSQL", server + "ConnSettings=SET search_path TO " + own + ";",
                           server, "DROP SCHEMA [" + own + "] CASCADE"});
        const CConnectString parsed = CConnectString::Parse(server);
        const std::string passwords = folder.File("pgpass");
        if (FILE* file = std::fopen(passwords.c_str(), "w")) {
            std::fprintf(file, "%s:%s:%s:%s:%s\n", parsed.Get("Server").c_str(),
                         parsed.Get("Port").c_str(), parsed.Get("Database").c_str(),
                         parsed.Get("Uid").c_str(), parsed.Get("PWD").c_str());
            std::fclose(file);
            ::chmod(passwords.c_str(), 0600);
            ::setenv("PGPASSFILE", passwords.c_str(), 1);
        }
    }
    return servers;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "save")
        return SaverMain(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    const long rows = argc > 1 ? std::max(1000L, std::atol(argv[1])) : 1000000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    bench::CBenchFolder folder("korvane-clubbench");
    if (!folder.entered) return 1;
    const std::vector<CServer> servers = Servers(folder);
    if (servers.empty()) {
        std::fprintf(stderr,
                     "neither KORVANE_MARIA_CONNECT nor KORVANE_PG_CONNECT names a server: run "
                     "scripts/maria-test-server or scripts/pg-test-server\n");
        return 2;
    }

    const std::string count = bench::Number(static_cast<double>(rows), "");
    std::vector<bench::Figure> figures;
    for (const CServer& server : servers) {
        std::fprintf(stderr, "%s: filling a log of %ld QSOs...\n", server.name.c_str(), rows);
        const auto filling = Clock::now();
        bench::FillGeneratedLog(server.connect, rows);
        std::fprintf(stderr, "%s: filled in %.1f s\n", server.name.c_str(), Ms(filling) / 1000);
        folder.ui.connect = server.connect;
        const std::string made = bench::MakeBenchLogSettings();
        if (made.empty()) return 1;
        const std::string settings = folder.File((server.name + ".krv").c_str());
        std::rename(made.c_str(), settings.c_str());

        bench::Figure longest =
            NewFigure(server.name + ": ten programs saving 100 QSOs each at once into " + count +
                          " QSOs, the longest StoreQso",
                      "ms");
        longest.baselineName = "one program saving its 100 alone, its longest";
        longest.limit = 250;
        bench::Figure failed = NewFigure("  " + server.name + ": saves failed", "");
        bench::Figure twice = NewFigure("  " + server.name + ": numbers given twice", "");
        const int all = kPrograms * kSavesEach;
        bench::Alternate(
            runs,
            [&](int r) {
                std::fprintf(stderr, "%s run %d: one program...\n", server.name.c_str(), r + 1);
                const RunResult run = RunSavers(settings, 1);
                const Numbers numbers = CountNumbers(server.connect);
                DropSavedRows(server.connect, rows);
                longest.baseline.Add(run.total.longestMs);
                if (!run.ended || run.total.saved != kSavesEach || numbers.twice != 0 ||
                    numbers.rows != rows + kSavesEach)
                    longest.checked = false;
            },
            [&](int r) {
                std::fprintf(stderr, "%s run %d: ten programs...\n", server.name.c_str(), r + 1);
                const RunResult run = RunSavers(settings, kPrograms);
                const Numbers numbers = CountNumbers(server.connect);
                DropSavedRows(server.connect, rows);
                longest.measured.Add(run.total.longestMs);
                failed.measured.Add(run.total.failed);
                twice.measured.Add(static_cast<double>(numbers.twice));
                std::fprintf(stderr, "  saved %d failed %d longest %.1f ms, %ld rows, %ld twice\n",
                             run.total.saved, run.total.failed, run.total.longestMs, numbers.rows,
                             numbers.twice);
                if (!run.ended || run.total.failed != 0 || run.total.saved != all)
                    longest.checked = failed.checked = false;
                if (numbers.twice != 0 || numbers.rows != rows + all)
                    longest.checked = twice.checked = false;
            });
        longest.note =
            "the longest of a run's 1,000 saves, its median over the runs; the spread shows the "
            "longest of all";
        figures.push_back(longest);
        figures.push_back(failed);
        figures.push_back(twice);
        try {
            CDatabase admin;
            admin.OpenEx(server.admin);
            admin.ExecuteSQL(server.drop);
        } catch (const CException&) {
            // The server goes with its data when the caller stops it.
        }
    }
    bench::PrintTable("A club's shared log: ten programs saving at once", figures);
    return bench::ChecksHold(figures) ? 0 : 1;
}
