// The QSO store on large logs, each figure beside bare SQLite doing the same work in the same
// run on a connection set up as the program's own.
//
//   korvane_bench_store [rows ...]     (default: 100000 1000000)
//
// The log and its bare copy are two files with the same rows, so that neither side's page cache
// holds pages the other has just read. Exits 1 when a check fails (a missed goal is a NO in the
// table, not a failure of the run).

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchSupport.h"
#include "BenchTable.h"
#include "LogGenerator.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/dialect/AccessSql.h"

namespace {

using bench::CBareDb;
using bench::Clock;
using bench::kCall;
using bench::Ms;
using bench::SqliteConnect;

void RemoveDb(const std::string& file) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
}

std::string SortedLog() { return CKorvaneSet::SelectAllStatement(kCall); }

// Run in a child process, so that nothing measured before counts: the memory of the log
// recordset open on the empty table and then on the full one, every 997th row visited.
int MemoryChild(const std::string& file) {
    CDatabase db;
    db.OpenEx(SqliteConnect(file));
    try {
        db.ExecuteSQL(CKorvaneSet::CreateTableStatement("EMPTY"));
    } catch (const CDBException&) {
        // made by the run before
    }
    long emptyRss = 0;
    {
        CKorvaneSet empty(&db);
        empty.m_strSort = "[DATE] DESC";
        empty.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement("EMPTY"),
                   CRecordset::useBookmarks);
        empty.CountRows();
        emptyRss = bench::RssKiB();
    }
    CKorvaneSet log(&db);
    log.m_strSort = "[DATE] DESC";
    log.Open(CRecordset::dynaset, SortedLog(), CRecordset::useBookmarks);
    CQsoRecord r;
    for (long i = 1; i <= log.CountRows(); i += 997) {
        log.SetAbsolutePosition(i);
        log.GetCurrentRecord(r);
    }
    const long fullRss = bench::RssKiB();
    std::printf("%ld\n", fullRss - emptyRss);
    return 0;
}

// The program's look-up of a station: the statement of the QSO search, opened and counted.
long ProgramLookup(CDatabase& db, const std::string& call) {
    CKorvaneSet hits(&db);
    hits.Open(CRecordset::dynaset,
              CKorvaneSet::SelectAllStatement(kCall) + " WHERE [CALL]=" + SqlQuoteText(call) +
                  " ORDER BY [DATE] DESC",
              CRecordset::useBookmarks);
    return hits.CountRows();
}

// The same in bare SQLite: the rowids in date order, and the first row read as the open does.
struct CBareLookup {
    explicit CBareLookup(const std::string& file)
        : bare(file),
          byCall(bare.Prepare("SELECT rowid FROM " + bare.Table() +
                              " WHERE [CALL]=? ORDER BY [DATE] DESC")) {}
    CBareDb bare;
    sqlite3_stmt* byCall;
};
long BareLookup(CBareLookup& lookup, const std::string& call) {
    CBareDb& bare = lookup.bare;
    const auto keys = bare.Keys(lookup.byCall, {call});
    if (!keys.empty()) bare.ReadRow(keys.front());
    return static_cast<long>(keys.size());
}

bool RunSize(long n, const std::filesystem::path& folder) {
    const bool large = n >= 500000;
    CLogGenerator generator(n);
    std::vector<CQsoRecord> rows;
    rows.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) rows.push_back(generator.Next());

    const std::string bareFile = (folder / "bare.db").string();
    const std::string logFile = (folder / "log.db").string();
    std::vector<bench::Figure> figures;

    // Adding every row in one transaction, each run into a new file.
    {
        bench::Figure f =
            bench::NewFigure("add all rows through CKorvaneSet in one transaction", "s");
        f.baselineName = "bare: one prepared INSERT a row, same table and indexes";
        f.ratioLimit = 1.5;
        bench::Alternate(
            large ? 5 : 7,
            [&](int) {
                RemoveDb(bareFile);
                CBareDb bare(bareFile);
                bare.CreateLogTable();
                const auto start = Clock::now();
                bare.Exec("BEGIN IMMEDIATE");
                std::int32_t no = 1;
                for (const CQsoRecord& r : rows) bare.InsertQso(r, no++);
                bare.Exec("COMMIT");
                f.baseline.Add(Ms(start) / 1000);
            },
            [&](int) {
                RemoveDb(logFile);
                CDatabase db;
                db.OpenEx(SqliteConnect(logFile));
                db.ExecuteSQL(CKorvaneSet::CreateTableStatement(kCall));
                CKorvaneSet::EnsureIndexes(db, kCall);
                CKorvaneSet log(&db);
                log.Open(CRecordset::dynaset, SortedLog(), CRecordset::useBookmarks);
                const auto start = Clock::now();
                CDbTransaction transaction(db);
                std::int32_t no = CKorvaneSet::NextNumber(db, kCall);
                for (const CQsoRecord& r : rows) log.AddRecord(r, no++);
                transaction.Commit();
                f.measured.Add(Ms(start) / 1000);
            });
        figures.push_back(f);
    }

    // Opening the log sorted by date and counting it, each run on a new connection.
    {
        bench::Figure f =
            bench::NewFigure("open \"SELECT * FROM [t]\" by [DATE] DESC + CountRows", "ms");
        f.baselineName = "bare: rowid walk by [DATE] DESC into a vector, first row read";
        f.limit = large ? 500 : 0;
        f.ratioLimit = 1.5;
        bench::Alternate(
            large ? 9 : 11,
            [&](int) {
                CDatabase db;
                db.OpenEx(SqliteConnect(logFile));
                CKorvaneSet log(&db);
                log.m_strSort = "[DATE] DESC";
                const auto start = Clock::now();
                log.Open(CRecordset::dynaset, SortedLog(), CRecordset::useBookmarks);
                const long count = log.CountRows();
                f.measured.Add(Ms(start));
                if (count != n) f.checked = false;
            },
            [&](int) {
                CBareDb bare(bareFile);
                const auto start = Clock::now();
                const auto keys = bare.DateWalk();
                if (!keys.empty()) bare.ReadRow(keys.front());
                f.baseline.Add(Ms(start));
                if (static_cast<long>(keys.size()) != n) f.checked = false;
            });
        f.note =
            "both on a new connection each run: the page cache of SQLite empty, the file in "
            "the system's cache";
        figures.push_back(f);
    }

    // From here on one connection each, kept open.
    CDatabase db;
    db.OpenEx(SqliteConnect(logFile));
    CKorvaneSet log(&db);
    log.m_strSort = "[DATE] DESC";
    log.Open(CRecordset::dynaset, SortedLog(), CRecordset::useBookmarks);
    log.CountRows();
    CBareDb bare(bareFile);
    std::vector<sqlite3_int64> keys = bare.DateWalk();

    // Random rows, as a scrolled list visits them: the same positions on both sides.
    {
        bench::Figure f = bench::NewFigure("move to a random row + GetCurrentRecord", "us");
        f.baselineName =
            "bare: SELECT * ... WHERE rowid=? of that position's key, one read transaction";
        f.note = "the program too holds one read transaction over its visits";
        f.limit = 20;
        const int moves = 100000;
        std::vector<long> positions(moves);
        CQsoRecord record;
        bench::Alternate(
            7,
            [&](int) {
                for (long& p : positions)
                    p = 1 + static_cast<long>(generator.Pick(static_cast<std::size_t>(n)));
            },
            [&](int) {
                const auto start = Clock::now();
                for (const long p : positions) {
                    log.SetAbsolutePosition(p);
                    log.GetCurrentRecord(record);
                }
                f.measured.Add(Ms(start) * 1000 / moves);
            },
            [&](int) {
                std::size_t bytes = 0;
                const auto start = Clock::now();
                bare.Exec("BEGIN");
                for (const long p : positions) bytes += bare.ReadRow(keys[std::size_t(p - 1)]);
                bare.Exec("COMMIT");
                f.baseline.Add(Ms(start) * 1000 / moves);
                if (bytes == 0) f.checked = false;
            });
        // Both sides stand on the same rows: the program's position is the bare walk's.
        for (long p = 1; p <= n; p += 997) {
            log.SetAbsolutePosition(p);
            if (log.GetBookmark().value != keys[std::size_t(p - 1)]) f.checked = false;
        }
        figures.push_back(f);
    }

    // What every save does; the same new row on both sides.
    {
        bench::Figure f = bench::NewFigure("add one row, requery, CountRows", "ms");
        f.baselineName = "bare: INSERT in a transaction + rowid walk by [DATE] DESC";
        f.ratioLimit = 1.5;
        CQsoRecord r;
        long expected = n;
        bench::Alternate(
            9, [&](int) { r = generator.Next(), ++expected; },
            [&](int) {
                const auto start = Clock::now();
                {
                    CDbTransaction transaction(db);
                    log.AddRecord(r, CKorvaneSet::NextNumber(db, kCall));
                    transaction.Commit();
                }
                log.Requery();
                const long count = log.CountRows();
                f.measured.Add(Ms(start));
                if (count != expected) f.checked = false;
            },
            [&](int) {
                const auto start = Clock::now();
                const long count = bare.SaveAndWalk(r);
                f.baseline.Add(Ms(start));
                if (count != expected) f.checked = false;
            });
        f.note =
            "both connections warm from the moves before. After only its own insert the "
            "recordset puts the new key in its place, found by a binary search in the order, "
            "instead of reading every key again";
        figures.push_back(f);
    }
    log.Close();

    // Looking a station up, each run on new connections that have looked up nothing yet.
    {
        bench::Figure quiet = bench::NewFigure(
            "\"WHERE [CALL]=... ORDER BY [DATE] DESC\" open + count, quiet calls", "us");
        bench::Figure busy = bench::NewFigure("the same for the busiest call", "us");
        for (bench::Figure* f : {&quiet, &busy}) {
            f->baselineName = "bare: rowids of [CALL]=? by [DATE] DESC, first row read";
            f->limit = 2000;
        }
        const int runs = 7;
        const int perRun = 200;
        const std::vector<std::string> calls = generator.QuietCalls(runs * perRun);
        const std::string& busiest = generator.BusiestCall();
        long quietRows = 0;
        auto run = [&](auto lookup, auto& handle, bench::CSamples& quietSamples,
                       bench::CSamples& busySamples, int r) {
            const std::size_t first = std::size_t(r) * perRun;
            const std::size_t last = std::min(calls.size(), first + perRun);
            auto start = Clock::now();
            for (std::size_t i = first; i < last; ++i) {
                const long found = lookup(handle, calls[i]);
                if (found != generator.Count(calls[i])) quiet.checked = false;
                quietRows += found;
            }
            if (last > first)
                quietSamples.Add(Ms(start) * 1000 / static_cast<double>(last - first));
            // After the quiet calls, the index's upper pages are in the cache as in use; the
            // busiest call's own rows are not.
            start = Clock::now();
            if (lookup(handle, busiest) != generator.Count(busiest)) busy.checked = false;
            busySamples.Add(Ms(start) * 1000);
        };
        bench::Alternate(
            runs,
            [&](int r) {
                CDatabase fresh;
                fresh.OpenEx(SqliteConnect(logFile));
                run(ProgramLookup, fresh, quiet.measured, busy.measured, r);
            },
            [&](int r) {
                CBareLookup fresh(bareFile);
                run(BareLookup, fresh, quiet.baseline, busy.baseline, r);
            });
        quiet.note = bench::Fmt("%.0f calls a run, %.1f rows each on average", perRun,
                                static_cast<double>(quietRows) / (2.0 * runs * perRun));
        busy.note = busiest + ", " + std::to_string(generator.Count(busiest)) +
                    " rows; one look-up a run, after that run's quiet calls";
        figures.push_back(quiet);
        figures.push_back(busy);
    }
    db.Close();

    {
        bench::Figure f =
            bench::NewFigure("memory with the log recordset open, above the empty log", "MB");
        f.limit = large ? 64 : 0;
        for (int i = 0; i < 5; ++i) {
            const double mb = bench::ChildKiBAsMb("--memory", logFile);
            if (mb < 0) f.checked = false;
            f.measured.Add(mb);
        }
        f.note =
            "each run a process of its own; no baseline: the keys, the page cache and the "
            "statements are the program's to hold";
        figures.push_back(f);
    }

    bench::PrintTable(
        "Store, " + std::to_string(n) + " rows" + (large ? "" : " (the goals are for 1,000,000)"),
        figures);
    RemoveDb(bareFile);
    RemoveDb(logFile);
    return bench::ChecksHold(figures);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--memory") return MemoryChild(argv[2]);

    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
    if (sizes.empty()) sizes = {100000, 1000000};

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("korvane-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    bool held = true;
    for (long n : sizes) held = RunSize(n, folder) && held;
    std::filesystem::remove_all(folder);
    return held ? 0 : 1;
}
