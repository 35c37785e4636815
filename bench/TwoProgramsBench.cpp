// Two programs on one log: two processes each saving 1,000 QSOs as fast as they can through
// the document's StoreQso, against one process saving 2,000. Every save must be stored and no
// number given twice.
//
//   korvane_bench_two_programs [rows]     (rows already in the log; default: 0)

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "document/KorvaneDoc.h"

namespace {

using bench::Clock;
using bench::Fmt;
using bench::kCall;
using bench::Ms;
using bench::Row;

// What one saving process reports back through its pipe.
struct SaverResult {
    int saved = 0;
    int failed = 0;
    double longestMs = 0;  // the longest single StoreQso, waits for the other's lock included
};

// A process of its own (forked before this one opens any connection) that opens the log like the
// program, waits until go is closed, saves count generated QSOs through StoreQso and writes its
// result into report.
pid_t StartSaver(const std::string& settings, int count, std::uint32_t seed, int go[2],
                 int report[2]) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    close(go[1]);
    close(report[0]);
    SaverResult result;
    {
        CKorvaneDoc doc;
        if (!doc.OnOpenDocument(settings)) _exit(3);
        char ignored;
        while (read(go[0], &ignored, 1) > 0) {
        }
        CLogGenerator generator(seed);
        for (int i = 0; i < count; ++i) {
            CQsoRecord record = generator.Next();
            const auto start = Clock::now();
            if (doc.StoreQso(record) == 0)
                ++result.saved;
            else
                ++result.failed;
            result.longestMs = std::max(result.longestMs, Ms(start));
        }
        doc.DeleteContents();
    }
    const bool written = write(report[1], &result, sizeof result) == sizeof result;
    _exit(written ? 0 : 4);
}

struct RunResult {
    double ms = 0;
    SaverResult total;
    bool ended = true;  // every process ended of itself
};

// Saves counts[i] QSOs in process i, all set going at once; the time from go to the last end.
RunResult RunSavers(const std::string& settings, const std::vector<int>& counts) {
    int go[2];
    int report[2];
    if (pipe(go) != 0 || pipe(report) != 0) std::exit(1);
    std::vector<pid_t> savers;
    for (std::size_t i = 0; i < counts.size(); ++i)
        savers.push_back(
            StartSaver(settings, counts[i], 1000 + static_cast<std::uint32_t>(i), go, report));
    close(go[0]);
    close(report[1]);
    // Every process opens its log before it is set going.
    usleep(500000);
    RunResult run;
    const auto start = Clock::now();
    close(go[1]);
    for (std::size_t i = 0; i < savers.size(); ++i) {
        SaverResult one;
        if (read(report[0], &one, sizeof one) != sizeof one) {
            run.ended = false;
            continue;
        }
        run.total.saved += one.saved;
        run.total.failed += one.failed;
        run.total.longestMs = std::max(run.total.longestMs, one.longestMs);
    }
    run.ms = Ms(start);
    close(report[0]);
    for (const pid_t pid : savers) {
        int status = 0;
        waitpid(pid, &status, 0);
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
    CKorvaneSet log(&db);
    log.Open(CRecordset::forwardOnly, CKorvaneSet::SelectAllStatement(kCall) + " ORDER BY [NO]",
             CRecordset::readOnly);
    Numbers numbers;
    std::int32_t previous = 0;
    for (; !log.IsEOF(); log.MoveNext()) {
        if (numbers.rows > 0 && log.m_record.NO == previous) ++numbers.twice;
        previous = log.m_record.NO;
        ++numbers.rows;
    }
    return numbers;
}

// Back to the rows the log started with.
void DropSavedRows(const std::string& connect, long rows) {
    CDatabase db;
    db.OpenEx(connect);
    db.ExecuteSQL("DELETE FROM [" + std::string(kCall) + "] WHERE [NO] > " + std::to_string(rows));
    db.ExecuteSQL("PRAGMA wal_checkpoint(TRUNCATE)");
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 0;
    const int each = 1000;
    bench::CBenchFolder folder("korvane-twobench");
    if (!folder.entered) return 1;
    const std::string& connect = folder.connect;

    CLogGenerator generator;
    std::fprintf(stderr, "filling a log of %ld rows...\n", n);
    bench::FillLog(connect, n, generator);
    const std::string settings = bench::MakeBenchLogSettings();
    if (settings.empty()) return 1;

    std::vector<Row> out;
    std::fprintf(stderr, "one program saving %d QSOs...\n", 2 * each);
    const RunResult one = RunSavers(settings, {2 * each});
    const Numbers oneNumbers = CountNumbers(connect);
    DropSavedRows(connect, n);

    std::fprintf(stderr, "two programs saving %d QSOs each...\n", each);
    const RunResult two = RunSavers(settings, {each, each});
    const Numbers twoNumbers = CountNumbers(connect);

    const bool oneRight = one.ended && one.total.saved == 2 * each && oneNumbers.twice == 0 &&
                          oneNumbers.rows == n + 2 * each;
    out.push_back({"one program: StoreQso of 2,000 new rows",
                   Fmt("%.0f ms (%.2f ms each)", one.ms, one.ms / (2 * each)), "all stored",
                   oneRight});
    out.push_back({"two programs at once: StoreQso of 1,000 rows each",
                   Fmt("%.0f ms (%.2fx one)", two.ms, two.ms / one.ms), "<= 2x one program",
                   two.ms <= 2 * one.ms});
    out.push_back({"  saves failed", Fmt("%.0f of %.0f", two.total.failed, 2 * each), "0",
                   two.ended && two.total.failed == 0 && two.total.saved == 2 * each});
    out.push_back({"  numbers given twice",
                   Fmt("%.0f (%.0f rows)", static_cast<double>(twoNumbers.twice),
                       static_cast<double>(twoNumbers.rows)),
                   "0", twoNumbers.twice == 0 && twoNumbers.rows == n + 2 * each});
    out.push_back({"  longest StoreQso, the other's saves waited for",
                   Fmt("%.0f ms (one program: %.0f ms)", two.total.longestMs, one.total.longestMs),
                   "<= 250 ms (busy timeout 3 s)", two.total.longestMs <= 250});

    std::printf("\n%ld rows in the log before\n| %-56s | %-28s | %-30s | %-4s |\n", n, "Figure",
                "Measured", "Goal", "Met");
    std::printf("|%s|%s|%s|%s|\n", std::string(58, '-').c_str(), std::string(30, '-').c_str(),
                std::string(32, '-').c_str(), std::string(6, '-').c_str());
    for (const Row& r : out)
        std::printf("| %-56s | %-28s | %-30s | %-4s |\n", r.figure.c_str(), r.measured.c_str(),
                    r.goal.c_str(), r.met ? "yes" : "NO");
    return 0;
}
