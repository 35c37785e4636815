// The QSO import of the Turbo Hamlog and text QSO dialogs: generated QSOs added to a log through
// the log recordset inside the import frame's transaction, each figure beside bare SQLite doing
// the same work with prepared statements in the same run.
//
//   korvane_bench_qso_import [rows] [log rows] [runs]     (default: 100000 1000000 5)
//
// Exits 1 when a check fails (a missed goal is a NO in the table, not a failure of the run).

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "LogGenerator.h"
#include "import/QsoImport.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/Database.h"

namespace {

using bench::Clock;
using bench::kCall;
using bench::Ms;

std::string Connect(const std::filesystem::path& file) {
    return "ODBC;Driver={SQLite3};Database=" + file.string() + ";";
}

void Remove(const std::filesystem::path& file) {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(file.string() + suffix, ignored);
}

// A fresh database file holding the empty log table with its indexes.
void MakeEmptyLog(const std::filesystem::path& file) {
    Remove(file);
    bench::CBareDb bare(file.string());
    bare.CreateLogTable();
}

CQsoImportItems Items(std::vector<CQsoRecord>& rows) {
    CQsoImportItems items;
    items.count = static_cast<int>(rows.size());
    items.isSelected = [](int) { return true; };  // as a list with every item selected asks
    items.record = [&rows](int item) { return &rows[static_cast<std::size_t>(item)]; };
    return items;
}

// The import as the dialog runs it inside the document's transaction, committed as 完了 does
// (commit false: rolled back, nothing being added). Answers the result, the time in figure.
CQsoImportResult TimedImport(const std::filesystem::path& file, std::vector<CQsoRecord>& rows,
                             bool duplicateCheck, bool commit, bench::CSamples& figure) {
    CDatabase db;
    db.OpenEx(Connect(file));
    CKorvaneSet log(&db);
    log.OpenLog(kCall);  // the document's log recordset, open before the dialog
    const auto start = Clock::now();
    CDbTransaction frame(db);
    const CQsoImportResult result = CQsoImport(log, kCall).Run(Items(rows), duplicateCheck);
    if (commit) frame.Commit();
    figure.Add(Ms(start));
    return result;
}

// Bare SQLite: a prepared INSERT of each row in one transaction, after a prepared look-up of
// the same row when check is set; answers the rows inserted.
long BareImport(const std::filesystem::path& file, const std::vector<CQsoRecord>& rows, bool check,
                bool commit, bench::CSamples& figure) {
    bench::CBareDb bare(file.string());
    sqlite3_stmt* find =
        bare.Prepare("SELECT rowid FROM " + bare.Table() +
                     " WHERE CALL=? AND [DATE]=? AND CODE=? AND FREQ=? AND MODE=? LIMIT 1");
    const auto start = Clock::now();
    bare.Exec("BEGIN IMMEDIATE");
    std::int32_t next = bare.NextNumber();
    long inserted = 0;
    for (const CQsoRecord& r : rows) {
        if (check) {
            const auto keys = bare.Keys(
                find, {r.CALL, r.DATE.Format("%Y-%m-%d %H:%M:%S"), r.CODE, r.FREQ, r.MODE});
            if (!keys.empty()) continue;
        }
        bare.InsertQso(r, next++);
        ++inserted;
    }
    bare.Exec(commit ? "COMMIT" : "ROLLBACK");
    figure.Add(Ms(start));
    return inserted;
}

void Copy(const std::filesystem::path& from, const std::filesystem::path& to) {
    Remove(to);
    std::filesystem::copy_file(from, to);
}

}  // namespace

int main(int argc, char** argv) {
    const long rowCount = argc > 1 ? std::atol(argv[1]) : 100000;
    const long logRows = argc > 2 ? std::atol(argv[2]) : 1000000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    bench::CBenchFolder folder("korvane-bench-qso-import");
    const std::filesystem::path empty = folder.path / "empty.db";
    const std::filesystem::path bareEmpty = folder.path / "bare-empty.db";
    const std::filesystem::path big = folder.path / "big.db";
    const std::filesystem::path run = folder.path / "run.db";

    // The log of logRows QSOs, and the rows to import: the QSOs that come after them.
    CLogGenerator generator(logRows + rowCount);
    {
        bench::CBareDb bare(big.string());
        bare.CreateLogTable();
        bare.Exec("BEGIN");
        for (long i = 1; i <= logRows; ++i)
            bare.InsertQso(generator.Next(), static_cast<std::int32_t>(i));
        bare.Exec("COMMIT");
        bare.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    std::vector<CQsoRecord> rows;
    rows.reserve(static_cast<std::size_t>(rowCount));
    for (long i = 0; i < rowCount; ++i) rows.push_back(generator.Next());
    const std::string n = std::to_string(rowCount);

    auto fresh = bench::NewFigure("Import " + n + " QSOs into an empty log, check off", "ms");
    fresh.baselineName = "prepared INSERT of each row, one transaction";
    fresh.ratioLimit = 3;
    auto again = bench::NewFigure("The same " + n + " again, check on (all skipped)", "ms");
    again.baselineName = "prepared look-up of each row";
    again.limit = 5000;
    auto large = bench::NewFigure(
        "Import " + n + " new QSOs into a log of " + std::to_string(logRows) + ", check on", "ms");
    large.baselineName = "prepared look-up and INSERT of each row";
    large.limit = 10000;

    bench::Alternate(
        runs,
        [&](int) {
            MakeEmptyLog(empty);
            std::vector<CQsoRecord> copy = rows;
            const CQsoImportResult r = TimedImport(empty, copy, false, true, fresh.measured);
            fresh.checked = fresh.checked && r.imported == rowCount;
            MakeEmptyLog(bareEmpty);
            fresh.checked = fresh.checked &&
                            BareImport(bareEmpty, rows, false, true, fresh.baseline) == rowCount;
        },
        [&](int) {
            std::vector<CQsoRecord> copy = rows;
            const CQsoImportResult r = TimedImport(empty, copy, true, false, again.measured);
            again.checked = again.checked && r.imported == 0 && r.duplicates == rowCount;
            again.checked =
                again.checked && BareImport(bareEmpty, rows, true, false, again.baseline) == 0;
        },
        [&](int) {
            Copy(big, run);
            std::vector<CQsoRecord> copy = rows;
            const CQsoImportResult r = TimedImport(run, copy, true, true, large.measured);
            large.checked =
                large.checked && r.imported == rowCount && r.added.front().number == logRows + 1;
            Copy(big, run);
            large.checked =
                large.checked && BareImport(run, rows, true, true, large.baseline) == rowCount;
        });

    fresh.note = "each run on a new log file; both commit";
    again.note = "on the log the first figure filled; nothing to commit";
    large.note = "each run on a copy of the log; both commit; the log recordset is open before";
    const std::vector<bench::Figure> figures = {fresh, again, large};
    bench::PrintTable("QSO import: the Turbo Hamlog and text QSO dialogs' import loop", figures);
    return bench::ChecksHold(figures) ? 0 : 1;
}
