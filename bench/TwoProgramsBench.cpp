// Two programs on one log: two processes each saving 1,000 QSOs (100 on a log of 100,000 rows
// or more) as fast as they can through the document's StoreQso, against one process saving
// twice as many, and that against one bare SQLite process doing a bare INSERT and re-walk of
// the rowids for each. Every save must be stored and
// no number given twice. Each is run three times over; the medians are printed.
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
#include "BenchTable.h"
#include "document/KorvaneDoc.h"

namespace {

using bench::Clock;
using bench::kCall;
using bench::Ms;
using bench::NewFigure;

// The order the log list gives every log it opens.
constexpr const char* kNewestFirst = "[DATE] DESC";

// What one saving process reports back through its pipe.
struct SaverResult {
    int saved = 0;
    int failed = 0;
    double longestMs = 0;  // the longest single StoreQso, waits for the other's lock included
};

// A QSO of the day, after every QSO in the log: the generator's log ends with 2025, and the
// programs' saves take turns by the minute.
CQsoRecord Today(CLogGenerator& generator, int i, std::uint32_t seed) {
    CQsoRecord record = generator.Next();
    static const double firstDay = COrvDateTime(2026, 1, 1).GetDays();
    record.DATE = COrvDateTime(firstDay + (2.0 * i + seed % 2) / 1440.0);
    return record;
}

// A process of its own (forked before this one opens any connection) that opens the log like the
// program, waits until go is closed, saves count generated QSOs through StoreQso and writes its
// result into report.
pid_t StartSaver(const std::string& settings, const std::string& bareFile, int count,
                 std::uint32_t seed, int go[2], int report[2]) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    close(go[1]);
    close(report[0]);
    SaverResult result;
    if (!bareFile.empty()) {
        bench::CBareDb bare(bareFile);
        bare.DateWalk();
        char ignored;
        while (read(go[0], &ignored, 1) > 0) {
        }
        CLogGenerator generator(count, seed);
        for (int i = 0; i < count; ++i) {
            const CQsoRecord record = Today(generator, i, seed);
            const auto start = Clock::now();
            bare.SaveAndWalk(record);
            ++result.saved;
            result.longestMs = std::max(result.longestMs, Ms(start));
        }
    } else {
        CKorvaneDoc doc;
        doc.SetLogOrder(kNewestFirst);
        if (!doc.OnOpenDocument(settings)) _exit(3);
        char ignored;
        while (read(go[0], &ignored, 1) > 0) {
        }
        CLogGenerator generator(count, seed);
        for (int i = 0; i < count; ++i) {
            CQsoRecord record = Today(generator, i, seed);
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
// With a bare file, the processes are bare SQLite on it instead of the program.
RunResult RunSavers(const std::string& settings, const std::vector<int>& counts,
                    const std::string& bareFile = {}) {
    int go[2];
    int report[2];
    if (pipe(go) != 0 || pipe(report) != 0) std::exit(1);
    std::vector<pid_t> savers;
    for (std::size_t i = 0; i < counts.size(); ++i)
        savers.push_back(StartSaver(settings, bareFile, counts[i],
                                    1000 + static_cast<std::uint32_t>(i), go, report));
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
    // Every save of a bare re-walk, and of two programs, reads every key of the log again.
    const int each = n >= 100000 ? 100 : 1000;
    const std::string eachText = std::to_string(each);
    const std::string bothText = std::to_string(2 * each);
    bench::CBenchFolder folder("korvane-twobench");
    if (!folder.entered) return 1;
    const std::string& connect = folder.connect;

    CLogGenerator generator;
    std::fprintf(stderr, "filling a log of %ld rows...\n", n);
    bench::FillLog(connect, n, generator);
    const std::string settings = bench::MakeBenchLogSettings();
    if (settings.empty()) return 1;

    const std::string bareFile = folder.File("Korvane.db");
    const int runs = 3;
    bench::Figure one = NewFigure("one program: StoreQso of " + bothText + " new rows", "ms");
    one.baselineName =
        "bare: INSERT in a transaction + rowid walk by [DATE] DESC, " + bothText + " times";
    one.ratioLimit = 1.5;
    bench::Figure two =
        NewFigure("two programs at once: StoreQso of " + eachText + " rows each", "ms");
    two.baselineName = "one program saving " + bothText + " (above), not bare";
    two.note =
        "a save of one program alone puts its new row in its place among the keys; with "
        "two, every save finds the log changed by the other and reads all its keys again "
        "(on a large log about a bare re-walk each), so on a large log this ratio is to a "
        "baseline that no longer re-walks";
    two.ratioLimit = 2.0;
    bench::Figure failed = NewFigure("  saves failed, two programs", "");
    bench::Figure twice = NewFigure("  numbers given twice, two programs", "");
    bench::Figure longest = NewFigure("  longest StoreQso, the other's saves waited for", "ms");
    longest.baselineName = "one program's longest StoreQso";
    longest.limit = 250;
    bench::Alternate(
        runs,
        [&](int r) {
            std::fprintf(stderr, "run %d: bare SQLite saving %d QSOs...\n", r + 1, 2 * each);
            const RunResult run = RunSavers(settings, {2 * each}, bareFile);
            const Numbers numbers = CountNumbers(connect);
            DropSavedRows(connect, n);
            one.baseline.Add(run.ms);
            if (!run.ended || run.total.saved != 2 * each || numbers.twice != 0 ||
                numbers.rows != n + 2 * each)
                one.checked = false;
        },
        [&](int r) {
            std::fprintf(stderr, "run %d: one program saving %d QSOs...\n", r + 1, 2 * each);
            const RunResult run = RunSavers(settings, {2 * each});
            const Numbers numbers = CountNumbers(connect);
            DropSavedRows(connect, n);
            one.measured.Add(run.ms);
            two.baseline.Add(run.ms);
            longest.baseline.Add(run.total.longestMs);
            if (!run.ended || run.total.saved != 2 * each || numbers.twice != 0 ||
                numbers.rows != n + 2 * each)
                one.checked = false;
        },
        [&](int r) {
            std::fprintf(stderr, "run %d: two programs saving %d QSOs each...\n", r + 1, each);
            const RunResult run = RunSavers(settings, {each, each});
            const Numbers numbers = CountNumbers(connect);
            DropSavedRows(connect, n);
            two.measured.Add(run.ms);
            longest.measured.Add(run.total.longestMs);
            failed.measured.Add(run.total.failed);
            twice.measured.Add(static_cast<double>(numbers.twice));
            if (!run.ended || run.total.failed != 0 || run.total.saved != 2 * each)
                two.checked = failed.checked = false;
            if (numbers.twice != 0 || numbers.rows != n + 2 * each)
                two.checked = twice.checked = false;
        });
    longest.note =
        "the longest of a run's saves, its median over the runs; the busy timeout is 3 s";
    const std::vector<bench::Figure> figures = {one, two, failed, twice, longest};
    bench::PrintTable("Two programs, " + std::to_string(n) + " rows in the log before", figures);
    return bench::ChecksHold(figures) ? 0 : 1;
}
