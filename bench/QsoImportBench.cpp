// The QSO import of the Turbo Hamlog and text QSO dialogs: generated QSOs added to a log through
// the log recordset inside the import frame's transaction, each figure beside bare SQLite doing
// the same work with prepared statements in the same run. Then how long each import, the code
// import too, goes without calling its progress, which is how long the dialog's 中断 button can
// go unanswered, and how soon an abort returns. Last the ADIF import: the same QSOs read from an
// ADI file and added, its duplicate check matching the call sign within ±10 minutes on the same
// band in the same mode.
//
//   korvane_bench_qso_import [rows] [log rows] [runs] [code rows]
//                                                  (default: 100000 1000000 5 10000)
//
// Exits 1 when a check fails (a missed goal is a NO in the table, not a failure of the run).

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "CodeGenerator.h"
#include "ImportFiles.h"
#include "LogGenerator.h"
#include "codes/CodeImport.h"
#include "form/Bands.h"
#include "import/AdifImport.h"
#include "import/AdifModes.h"
#include "import/AdifReader.h"
#include "import/ImportRun.h"
#include "import/QsoImport.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/Database.h"

namespace {

using bench::CGapMeter;
using bench::Clock;
using bench::kCall;
using bench::Ms;
using bench::SqliteConnect;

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

// Where the import runs: inside the dialog's transaction, committed afterwards as 完了 does or
// rolled back as ｷｬﾝｾﾙ does, or outside any, in a batch of its own that Run commits.
enum class Frame { commit, rollBack, none };

// Runs run in frame with a progress call that only measures, as both import dialogs do: answers
// what run answers; the longest gap between progress calls, run's start and end included, goes
// into gap, and the time from start to the transaction's end into time.
template <typename Run>
auto InFrame(CDatabase& db, Frame frame, Clock::time_point start, bench::CSamples& time,
             bench::CSamples& gap, Run&& run) {
    std::optional<CDbTransaction> transaction;
    if (frame != Frame::none) transaction.emplace(db);
    CGapMeter meter;
    const CImportRun::ProgressFn progress = [&](const CImportProgress&) { meter.Tick(); };
    auto result = run(progress);
    if (frame == Frame::commit) {
        // The window answers again once 完了's commit is done: the gap before it holds it.
        transaction->Commit();
        meter.Tick();
    }
    gap.Add(meter.Longest());
    transaction.reset();
    time.Add(Ms(start));
    return result;
}

// The import as the dialog runs it, with a progress call that only measures. Answers the
// result; the time from the transaction's start to its end goes into time, the longest gap
// between progress calls, Run's start and end included, into gap.
CQsoImportResult TimedImport(const std::filesystem::path& file, std::vector<CQsoRecord>& rows,
                             bool duplicateCheck, Frame frame, bench::CSamples& time,
                             bench::CSamples& gap) {
    CDatabase db;
    db.OpenEx(SqliteConnect(file));
    CKorvaneSet log(&db);
    log.OpenLog(kCall);  // the document's log recordset, open before the dialog
    return InFrame(db, frame, Clock::now(), time, gap, [&](const CQsoImport::ProgressFn& progress) {
        return CQsoImport(log, kCall).Run(Items(rows), duplicateCheck, progress);
    });
}

// The import inside the dialog's transaction, with the abort flag set in the progress call of
// the last item, as the operator's Yes to the abort question sets it: answers the result, the
// time from the flag being set until Run returned, its rollback included, in figure.
CQsoImportResult TimedAbort(const std::filesystem::path& file, std::vector<CQsoRecord>& rows,
                            bench::CSamples& figure) {
    CDatabase db;
    db.OpenEx(SqliteConnect(file));
    CKorvaneSet log(&db);
    log.OpenLog(kCall);
    CDbTransaction frame(db);
    bool abort = false;
    Clock::time_point set;
    const int last = static_cast<int>(rows.size()) - 1;
    const CQsoImport::ProgressFn progress = [&](const CImportProgress& p) {
        if (p.index != last) return;
        abort = true;
        set = Clock::now();
    };
    const CQsoImportResult result = CQsoImport(log, kCall).Run(Items(rows), true, progress, &abort);
    figure.Add(Ms(set));
    return result;
}

// The code import as its dialog runs it inside the document's transaction, committed: the
// longest gap between progress calls goes into gap.
CCodeImportResult TimedCodeImport(const std::filesystem::path& file,
                                  const std::vector<CCodeRow>& rows,
                                  const CCodeImportOptions& options, bench::CSamples& gap) {
    CDatabase db;
    db.OpenEx(SqliteConnect(file));
    CDbTransaction frame(db);
    CGapMeter meter;
    const CCodeImport::ProgressFn progress = [&](const CImportProgress&) { meter.Tick(); };
    const CCodeImportResult result = CCodeImport(db).Run(rows, options, progress);
    gap.Add(meter.Longest());
    frame.Commit();
    return result;
}

// A duplicate check as bare SQLite runs it: the condition of its look-up in the log table, and
// the texts its '?'s are bound to for a row.
struct CBareCheck {
    const char* where;
    std::vector<std::string> (*keys)(const CQsoRecord& r);
    // For a look-up that selects [FREQ] and [MODE] of the rows it finds: whether one of them is
    // the record's QSO. nullptr: any row found is.
    bool (*accept)(const CQsoRecord& r, const unsigned char* freq,
                   const unsigned char* mode) = nullptr;
};

// The check of the Turbo Hamlog and text QSO imports: the same call, date, code, frequency
// and mode.
const CBareCheck kSameQso = {
    " WHERE CALL=? AND [DATE]=? AND CODE=? AND FREQ=? AND MODE=? LIMIT 1",
    [](const CQsoRecord& r) -> std::vector<std::string> {
        return {r.CALL, r.DATE.Format("%Y-%m-%d %H:%M:%S"), r.CODE, r.FREQ, r.MODE};
    }};

// The check of the ADIF import: the call sign within ±10 minutes on the same band in the same
// mode (no frequency or no mode on either side matching any).
const CBareCheck kCallWithinWindow = {
    " WHERE CALL=? AND [DATE]>=? AND [DATE]<=?",
    [](const CQsoRecord& r) -> std::vector<std::string> {
        const double window = CAdifImport::kDefaultWindowMinutes / 1440.0;
        const double days = r.DATE.GetDays();
        return {r.CALL, COrvDateTime(days - window).Format("%Y-%m-%d %H:%M:%S"),
                COrvDateTime(days + window).Format("%Y-%m-%d %H:%M:%S")};
    },
    [](const CQsoRecord& r, const unsigned char* freq, const unsigned char* mode) {
        const auto text = [](const unsigned char* t) {
            return t ? std::string_view(reinterpret_cast<const char*>(t)) : std::string_view();
        };
        const int a = GetBandIndexOfText(r.FREQ);
        const int b = GetBandIndexOfText(text(freq));
        const std::string m = AdifModeKey(r.MODE);
        const std::string n = AdifModeKey(text(mode));
        return (a == 0 || b == 0 || a == b) && (m.empty() || n.empty() || m == n);
    }};

// Bare SQLite: a prepared INSERT of each row in one transaction, after the prepared look-up of
// the check when check is set; answers the rows inserted.
long BareImport(const std::filesystem::path& file, const std::vector<CQsoRecord>& rows,
                const CBareCheck& how, bool check, bool commit, bench::CSamples& figure) {
    bench::CBareDb bare(file.string());
    sqlite3_stmt* find =
        bare.Prepare((how.accept ? "SELECT [FREQ], [MODE] FROM " : "SELECT rowid FROM ") +
                     bare.Table() + how.where);
    const auto held = [&](const CQsoRecord& r) {
        if (!how.accept) return !bare.Keys(find, how.keys(r)).empty();
        bench::CBareDb::Reset(find);
        const std::vector<std::string> binds = how.keys(r);
        for (std::size_t b = 0; b < binds.size(); ++b)
            bare.BindText(find, static_cast<int>(b) + 1, binds[b]);
        while (sqlite3_step(find) == SQLITE_ROW)
            if (how.accept(r, sqlite3_column_text(find, 0), sqlite3_column_text(find, 1)))
                return true;
        return false;
    };
    const auto start = Clock::now();
    bare.Exec("BEGIN IMMEDIATE");
    std::int32_t next = bare.NextNumber();
    long inserted = 0;
    for (const CQsoRecord& r : rows) {
        if (check && held(r)) continue;
        bare.InsertQso(r, next++);
        ++inserted;
    }
    bare.Exec(commit ? "COMMIT" : "ROLLBACK");
    figure.Add(Ms(start));
    return inserted;
}

// The ADIF import as its dialog runs it: the file read and its records mapped (into read), then
// added with a progress call that only measures; the whole from reading the file to the end of
// the transaction into time, the longest gap between progress calls into gap.
CAdifImportResult TimedAdifImport(const std::filesystem::path& file, const std::string& adi,
                                  bool duplicateCheck, Frame frame, bench::CSamples& time,
                                  bench::CSamples* read, bench::CSamples& gap) {
    CDatabase db;
    db.OpenEx(SqliteConnect(file));
    CKorvaneSet log(&db);
    log.OpenLog(kCall);
    const auto start = Clock::now();
    std::vector<CAdifImportRow> rows = AdifImportRows(AdifReadFile(adi), "bench.adi");
    if (read) read->Add(Ms(start));
    return InFrame(db, frame, start, time, gap, [&](const CAdifImport::ProgressFn& progress) {
        return CAdifImport(log, kCall, &GetBandIndexOfText)
            .Run(rows, {}, duplicateCheck, CAdifImport::kDefaultWindowMinutes, progress);
    });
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
    const int codeRows = argc > 4 ? std::atoi(argv[4]) : 10000;
    bench::CBenchFolder folder("korvane-bench-qso-import");
    const std::filesystem::path empty = folder.path / "empty.db";
    const std::filesystem::path bareEmpty = folder.path / "bare-empty.db";
    const std::filesystem::path big = folder.path / "big.db";
    const std::filesystem::path run = folder.path / "run.db";
    const std::filesystem::path codes = folder.path / "codes.db";

    // The log of logRows QSOs, and the rows to import: the QSOs that come after them. A file
    // exported again after more QSOs were made begins with the log's last QSOs: overlap holds it.
    const long overlapCount = std::min(1000L, std::min(logRows, rowCount));
    std::vector<CQsoRecord> overlap;
    CLogGenerator generator(logRows + rowCount);
    {
        bench::CBareDb bare(big.string());
        bare.CreateLogTable();
        bare.Exec("BEGIN");
        for (long i = 1; i <= logRows; ++i) {
            const CQsoRecord record = generator.Next();
            if (i > logRows - overlapCount) overlap.push_back(record);
            bare.InsertQso(record, static_cast<std::int32_t>(i));
        }
        bare.Exec("COMMIT");
        bare.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    std::vector<CQsoRecord> rows;
    rows.reserve(static_cast<std::size_t>(rowCount));
    for (long i = 0; i < rowCount; ++i) rows.push_back(generator.Next());
    const CQsoRecord oneMore = generator.Next();  // the abort's last item, never added
    overlap.insert(overlap.end(), rows.begin(), rows.end() - overlapCount);
    const std::string n = std::to_string(rowCount);
    const std::string logN = std::to_string(logRows);

    auto fresh = bench::NewFigure("Import " + n + " QSOs into an empty log, check off", "ms");
    fresh.baselineName = "prepared INSERT of each row, one transaction";
    fresh.ratioLimit = 3;
    auto again = bench::NewFigure("The same " + n + " again, check on (all skipped)", "ms");
    again.baselineName = "prepared look-up of each row";
    again.limit = 5000;
    auto large =
        bench::NewFigure("Import " + n + " new QSOs into a log of " + logN + ", check on", "ms");
    large.baselineName = "prepared look-up and INSERT of each row";
    large.limit = 10000;

    // The gaps: each the longest of its run, the figure the median over the runs.
    auto freshGap = bench::NewFigure(
        "Longest gap between progress calls: " + n + " into an empty log, check off", "ms");
    auto againGap = bench::NewFigure(
        "Longest gap between progress calls: the same " + n + " again, check on (all skipped)",
        "ms");
    auto largeGap = bench::NewFigure(
        "Longest gap between progress calls: " + n + " new into a log of " + logN + ", check on",
        "ms");
    auto overlapGap = bench::NewFigure("Longest gap between progress calls: " + n +
                                           " into a log of " + logN + ", check on, the first " +
                                           std::to_string(overlapCount) + " in the log",
                                       "ms");
    auto abortTime = bench::NewFigure("Abort set in a progress call until Run returns, " + n +
                                          " added rows rolled back (log of " + logN + ")",
                                      "ms");
    for (bench::Figure* f : {&freshGap, &againGap, &largeGap, &overlapGap, &abortTime})
        f->limit = 100;

    bench::Alternate(
        runs,
        [&](int) {
            MakeEmptyLog(empty);
            std::vector<CQsoRecord> copy = rows;
            const CQsoImportResult r =
                TimedImport(empty, copy, false, Frame::none, fresh.measured, freshGap.measured);
            fresh.checked = fresh.checked && r.imported == rowCount;
            MakeEmptyLog(bareEmpty);
            fresh.checked = fresh.checked && BareImport(bareEmpty, rows, kSameQso, false, true,
                                                        fresh.baseline) == rowCount;
        },
        [&](int) {
            std::vector<CQsoRecord> copy = rows;
            const CQsoImportResult r =
                TimedImport(empty, copy, true, Frame::rollBack, again.measured, againGap.measured);
            again.checked = again.checked && r.imported == 0 && r.duplicates == rowCount;
            again.checked = again.checked &&
                            BareImport(bareEmpty, rows, kSameQso, true, false, again.baseline) == 0;
        },
        [&](int) {
            Copy(big, run);
            std::vector<CQsoRecord> copy = rows;
            const CQsoImportResult r =
                TimedImport(run, copy, true, Frame::none, large.measured, largeGap.measured);
            large.checked =
                large.checked && r.imported == rowCount && r.added.front().number == logRows + 1;
            Copy(big, run);
            large.checked = large.checked &&
                            BareImport(run, rows, kSameQso, true, true, large.baseline) == rowCount;
        },
        [&](int) {
            Copy(big, run);
            std::vector<CQsoRecord> copy = overlap;
            bench::CSamples time;
            const CQsoImportResult r =
                TimedImport(run, copy, true, Frame::rollBack, time, overlapGap.measured);
            overlapGap.checked = overlapGap.checked && r.duplicates == overlapCount &&
                                 r.imported == rowCount - overlapCount;
        },
        [&](int) {
            Copy(big, run);
            std::vector<CQsoRecord> copy = rows;
            copy.push_back(oneMore);
            const CQsoImportResult r = TimedAbort(run, copy, abortTime.measured);
            abortTime.checked = abortTime.checked && r.aborted && r.rolledBack &&
                                r.imported == rowCount &&
                                bench::CBareDb(run.string()).NextNumber() == logRows + 1;
        });

    fresh.note =
        "each run on a new log file; both commit, the import in its own batch (no dialog's "
        "transaction around it)";
    again.note = "on the log the first figure filled; nothing to commit";
    large.note =
        "each run on a copy of the log; both commit, the import in its own batch; the log "
        "recordset is open before";
    freshGap.note = "the last gap holds the commit of the import's own batch";
    largeGap.note =
        "no record is in the log, so its rows are never read; the last gap holds the "
        "commit of the import's own batch";
    againGap.note = "holds the reading of the log's rows once 32 duplicates were found";
    overlapGap.note =
        "a file exported again after more QSOs: the reading of the whole log once 32 "
        "duplicates were found; rolled back";
    abortTime.note = "each run on a copy of the log; the flag set before the last item";

    // The code import: a new table, its search index made after the rows; then the same codes
    // again into it, each replacing its row, which reads the table's codes first.
    const std::vector<CCodeRow> codeList = bench::MakeCodes(codeRows);
    const std::string c = std::to_string(codeRows);
    auto newTable = bench::NewFigure(
        "Longest gap between progress calls: code import of " + c + " into a new table", "ms");
    auto replace = bench::NewFigure(
        "Longest gap between progress calls: the same " + c + " again, duplicates replaced", "ms");
    newTable.limit = replace.limit = 200;
    bench::Alternate(
        runs,
        [&](int) {
            Remove(codes);
            CCodeImportOptions options;
            options.firstLineIsHeader = false;
            newTable.checked =
                newTable.checked &&
                TimedCodeImport(codes, codeList, options, newTable.measured).imported == codeRows;
        },
        [&](int) {
            CCodeImportOptions options;
            options.firstLineIsHeader = false;
            options.createTable = false;
            options.replaceDuplicates = true;
            replace.checked =
                replace.checked &&
                TimedCodeImport(codes, codeList, options, replace.measured).imported == codeRows;
        });

    // The ADIF import: the same QSOs as an ADI file, read, mapped and added; the baselines
    // insert the QSOs the file's records become.
    const std::string adi = (folder.path / "qsos.adi").string();
    if (!bench::WriteFile(adi, bench::AdiFile(rows))) return 2;
    const std::string overlapAdi = (folder.path / "overlap.adi").string();
    if (!bench::WriteFile(overlapAdi, bench::AdiFile(overlap))) return 2;
    std::vector<CQsoRecord> fileQsos;
    for (const CAdifImportRow& row : AdifImportRows(AdifReadFile(adi), "bench.adi"))
        if (row.IsQso()) fileQsos.push_back(row.qso);
    auto adifRead = bench::NewFigure("ADIF: read and map an ADI file of " + n + " records", "ms");
    adifRead.note = "part of the next figure: reading the file, parsing it and making its QSOs";
    auto adifFresh = bench::NewFigure(
        "ADIF: import an ADI file of " + n + " records into an empty log, check off", "ms");
    adifFresh.baselineName = "prepared INSERT of each row, one transaction";
    adifFresh.ratioLimit = 3;
    adifFresh.note =
        "from reading the file to the commit, each run on a new log file; inside a transaction "
        "committed afterwards, as 完了 does";
    auto adifAgain =
        bench::NewFigure("ADIF: the same file again, check on (±10 min, all skipped)", "ms");
    adifAgain.baselineName = "prepared look-up of the call within ±10 min";
    adifAgain.limit = 5000;
    adifAgain.note = "on the log the previous figure filled; rolled back";
    auto adifLarge =
        bench::NewFigure("ADIF: import an ADI file of " + n + " new QSOs into a log of " + logN +
                             ", check on (±10 min)",
                         "ms");
    adifLarge.baselineName = "prepared look-up of the call within ±10 min and INSERT";
    adifLarge.limit = 10000;
    adifLarge.note =
        "from reading the file to the commit, each run on a copy of the log; inside a transaction "
        "committed afterwards, as 完了 does";
    auto adifAgainGap = bench::NewFigure(
        "ADIF: longest gap between progress calls, the same file again, check on", "ms");
    auto adifLargeGap = bench::NewFigure("ADIF: longest gap between progress calls, " + n +
                                             " new into a log of " + logN + ", check on",
                                         "ms");
    auto adifOverlapGap = bench::NewFigure("ADIF: longest gap between progress calls, " + n +
                                               " into a log of " + logN + ", check on, the first " +
                                               std::to_string(overlapCount) + " in the log",
                                           "ms");
    adifOverlapGap.note =
        "a file exported again after more QSOs: the reading of the whole log's call signs and "
        "dates once 32 were found, and their sorting; rolled back";
    adifAgainGap.limit = adifLargeGap.limit = adifOverlapGap.limit = 100;
    adifAgainGap.note = "holds the reading of the log's call signs and dates once 32 were found";
    adifLargeGap.note =
        "no record is in the log, so its rows are never read; the last gap holds the commit "
        "that 完了 makes after Run";
    bench::Alternate(
        runs,
        [&](int) {
            MakeEmptyLog(empty);
            bench::CSamples gap;
            const CAdifImportResult r = TimedAdifImport(
                empty, adi, false, Frame::commit, adifFresh.measured, &adifRead.measured, gap);
            adifFresh.checked = adifFresh.checked && r.imported == rowCount && r.refused == 0;
            MakeEmptyLog(bareEmpty);
            adifFresh.checked =
                adifFresh.checked && BareImport(bareEmpty, fileQsos, kCallWithinWindow, false, true,
                                                adifFresh.baseline) == rowCount;
        },
        [&](int) {
            const CAdifImportResult r =
                TimedAdifImport(empty, adi, true, Frame::rollBack, adifAgain.measured, nullptr,
                                adifAgainGap.measured);
            adifAgain.checked = adifAgain.checked && r.imported == 0 && r.duplicates == rowCount;
            adifAgain.checked =
                adifAgain.checked && BareImport(bareEmpty, fileQsos, kCallWithinWindow, true, false,
                                                adifAgain.baseline) == 0;
        },
        [&](int) {
            Copy(big, run);
            const CAdifImportResult r = TimedAdifImport(
                run, adi, true, Frame::commit, adifLarge.measured, nullptr, adifLargeGap.measured);
            Copy(big, run);
            const long bareAdded =
                BareImport(run, fileQsos, kCallWithinWindow, true, true, adifLarge.baseline);
            // The generated QSOs of one busy station now and then lie within ten minutes.
            adifLarge.checked = adifLarge.checked && r.imported + r.duplicates == rowCount &&
                                r.imported == bareAdded && r.duplicates < rowCount / 100 &&
                                r.added.front().number == logRows + 1;
        },
        [&](int) {
            Copy(big, run);
            bench::CSamples time;
            const CAdifImportResult r = TimedAdifImport(run, overlapAdi, true, Frame::rollBack,
                                                        time, nullptr, adifOverlapGap.measured);
            adifOverlapGap.checked = adifOverlapGap.checked &&
                                     r.imported + r.duplicates == rowCount &&
                                     r.duplicates >= overlapCount;
        });

    // What the ADIF dialog asks of the log when it opens, for its preset of the modes' spelling.
    auto adifSpelling = bench::NewFigure(
        "ADIF: the spelling of the modes of a log of " + logN + " (one grouped query)", "ms");
    adifSpelling.limit = 500;
    adifSpelling.note =
        "SELECT [MODE], COUNT(*) ... GROUP BY [MODE] over the whole table, as the dialog opens";
    for (int i = 0; i < runs; ++i) {
        CDatabase db;
        db.OpenEx(SqliteConnect(big));
        const auto start = Clock::now();
        const CModeSpellingCount count = AdifCountLogSpelling(db, kCall);
        adifSpelling.measured.Add(Ms(start));
        adifSpelling.checked = adifSpelling.checked && count.adif + count.designator > 0;
    }

    const std::vector<bench::Figure> figures = {fresh,    again,    large,      freshGap,
                                                againGap, largeGap, overlapGap, abortTime};
    bench::PrintTable("QSO import: the Turbo Hamlog and text QSO dialogs' import loop", figures);
    const std::vector<bench::Figure> codeFigures = {newTable, replace};
    bench::PrintTable("Code import: the CODE.TXT dialog's import loop", codeFigures);
    const std::vector<bench::Figure> adifFigures = {adifRead,       adifFresh,    adifAgain,
                                                    adifLarge,      adifAgainGap, adifLargeGap,
                                                    adifOverlapGap, adifSpelling};
    bench::PrintTable("ADIF import: an ADI file read and its QSOs added by the ADIF dialog's loop",
                      adifFigures);
    return bench::ChecksHold(figures) && bench::ChecksHold(codeFigures) &&
                   bench::ChecksHold(adifFigures)
               ? 0
               : 1;
}
