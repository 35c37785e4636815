// The log document on a large log: opening, saving, moving, the look-up of Enter in Call,
// deleting, and the code import, each figure beside bare SQLite doing the same work in the same
// run.
//
//   korvane_bench_document [rows]     (default: 1000000)
//
// The bare side works on a copy of the log made before the document opens it, and is given the
// same saves and deletes, so that both files keep the same rows in the same order and neither
// side's page cache holds what the other has just read. Exits 1 when a check fails.

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "codes/CodeFile.h"
#include "codes/CodeImport.h"
#include "codes/CodeSet.h"
#include "codes/PlaceName.h"
#include "document/KorvaneDoc.h"
#include "form/Bands.h"
#include "form/QsoStatus.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvText.h"

namespace {

using bench::BareSearch;
using bench::BareStatement;
using bench::CBareDb;
using bench::Clock;
using bench::kCall;
using bench::Ms;
using bench::NewFigure;

// The order the log list gives every log it opens, so that the document reads its keys in it.
constexpr const char* kNewestFirst = "[DATE] DESC";

// A CODE.TXT of n lines: code, then nine fields of readings and place names.
void WriteCodeFile(const std::string& path, int n) {
    // Binary mode keeps the CR LF line ends and the CP932 bytes just as they are formatted below.
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < n; ++i) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "%06d\t%d\t%d\tﾄｳｷｮｳﾄ\tﾁﾖﾀﾞｸ\t\t東京都\t千代田区\t\t%d\r\n", 100000 + i,
                      i % 10, i % 3, i);
        out << OrvUtf8ToCp932(line);
    }
}

// Whether a row meets the condition, as the status queries ask it.
bool BareHasRow(CBareDb& bare, const std::string& condition) {
    // The condition goes into the SQL text as it stands, so it must be a complete WHERE
    // expression. Only whether ReadColumns answers more than zero matters here; the values read
    // are not used.
    sqlite3_stmt* stmt =
        bare.Prepare(BareStatement("SELECT * FROM " + bare.Table() + " WHERE " + condition));
    const bool found = bare.ReadColumns(stmt) > 0;
    sqlite3_finalize(stmt);
    bare.Forget(stmt);
    return found;
}

// Column indexes of the QSO table.
enum : int { colCODE = 9 };

// Enter in Call in bare SQLite: the QSO search by call, its first hit's code taken, the place
// name of that code, the code search, and the status queries. Answers the status and the code
// taken.
struct BareEnterResult {
    // Hits of search 0 alone, held against the generator's own count of the call.
    long hits = 0;
    // The code typed or captured; empty when neither gave one.
    std::string code;
    // Stays at first unless a row meets the code, mode and band condition.
    QsoStatus status = QsoStatus::first;
};
// The document lends only its search conditions; the rows come from the bare connection. The
// record is taken by value because a captured code is written into it: later searches expand with
// that code and the status condition is built from it, while the caller's record stays as typed.
BareEnterResult BareEnterInCall(CKorvaneDoc& doc, CBareDb& bare, CQsoRecord typed) {
    BareEnterResult result;
    for (int c = 0; c < CKorvaneDoc::kSearches; ++c) {
        const CSearchCondition& search = doc.Search(c);
        if (search.autoSearch == 0 || search.sql.empty()) continue;
        const std::optional<std::string> sql = search.Expand(typed, kCall);
        // No SQL comes back for a search that cannot be expanded from this record; it is passed
        // over like one that is not automatic.
        if (!sql) continue;
        const long hits = BareSearch(bare, *sql);
        if (c == 0) result.hits = hits;
        // A capture happens only while the code is still empty, so the first capturing search
        // whose hit has a code wins and later ones cannot replace it.
        if (search.capture == 1 && hits > 0 && typed.CODE.empty() && !bare.Value(colCODE).empty()) {
            typed.CODE = bare.Value(colCODE);
            // The place name is read for its cost alone, to match the look-up the program makes on
            // a capture; nothing keeps the result.
            sqlite3_stmt* place = bare.Prepare(
                "SELECT * FROM [" + std::string(CCodeSet::kDefaultTable) + "] WHERE [CODE]=?");
            bare.BindText(place, 1, typed.CODE);
            bare.ReadColumns(place);
            sqlite3_finalize(place);
            bare.Forget(place);
        }
    }
    result.code = typed.CODE;
    // One condition grows step by step, and the first query without a row ends the climb. With a
    // matching row that has QSL 'Y', SEND 'Y' and RCV 'N', the first two queries find it and the
    // third does not, so the answer is worked. Each added clause applies to the same row as those
    // before it: a QSL in one row and a RCV in another do not add up to confirmed.
    std::string condition = QsoStatusCondition(typed.CODE, typed.MODE, GetBandPattern(typed.FREQ));
    if (!BareHasRow(bare, condition)) return result;
    result.status = QsoStatus::qso;
    // In SQL a comparison with NULL is neither true nor false, so a row whose QSL or SEND is NULL
    // does not pass this clause either.
    condition += " and (NOT QSL='N') and (NOT SEND='N')";
    if (!BareHasRow(bare, condition)) return result;
    result.status = QsoStatus::worked;
    condition += " and (NOT RCV='N') and (NOT RCV is NULL) and (NOT RCV=' ')";
    if (BareHasRow(bare, condition)) result.status = QsoStatus::confirmed;
    return result;
}

// The code table made afresh from a CODE.TXT in bare SQLite: the file read and split, the
// table dropped and made, its rows inserted and its indexes made, in one transaction.
long BareCodeImport(CBareDb& bare, const std::string& file, const std::string& columns) {
    // Binary again, so the carriage returns arrive as written; the line loop below strips them.
    std::ifstream in(file, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = OrvCp932ToUtf8(whole.str());
    const std::string table = "[" + std::string(CCodeSet::kDefaultTable) + "]";
    // The write lock is taken at the start, and the drop, the inserts and both indexes reach the
    // file in a single commit. Without the transaction each insert would be a commit of its own
    // and the baseline would measure that instead.
    bare.Exec("BEGIN IMMEDIATE");
    bare.Exec("DROP TABLE IF EXISTS " + table);
    bare.Exec("CREATE TABLE " + table + " ( " + columns + " )");
    // This index exists before the rows and is kept up by every insert, while CODEINDEX is built
    // once over the full table at the end.
    bare.Exec("CREATE INDEX IF NOT EXISTS [CODE_CODE] ON " + table + "([CODE])");
    sqlite3_stmt* insert = bare.Prepare("INSERT INTO " + table +
                                        " ([CODE],[AREA],[TYPE],[KEN],[SI],[TYOU],[YOMI],[DEL],"
                                        "[POSE],[POSN]) VALUES (?,?,?,?,?,?,?,?,?,?)");
    long rows = 0;
    std::size_t at = 0;
    std::vector<std::string> fields;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without a newline runs to the end of the text; at then lies past the end and
        // the loop stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are neither inserted nor counted.
        if (line.empty()) continue;
        fields.clear();
        std::size_t from = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', from);
            // For the last field tab is npos, and substr cuts the huge length down to the rest of
            // the line. "a<tab>b" gives "a", then "b"; a tab at the very end gives one more, empty
            // field.
            fields.push_back(line.substr(from, tab - from));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        // Short lines are filled up with empty fields and surplus fields dropped, so the binding
        // below can index 0 to 9 without looking.
        fields.resize(10);
        CBareDb::Reset(insert);
        for (int i = 0; i < 10; ++i) {
            const std::string& value = fields[static_cast<std::size_t>(i)];
            // Field i binds to parameter i + 1: field 1 is AREA, an integer, and fields 8 and 9
            // are POSE and POSN, doubles. An empty one of these goes through BindText like the
            // text fields, so it does not turn into a 0.
            if (i == 1 && !value.empty())
                sqlite3_bind_int(insert, 2, std::atoi(value.c_str()));
            else if (i >= 8 && !value.empty())
                sqlite3_bind_double(insert, i + 1, std::atof(value.c_str()));
            else
                bare.BindText(insert, i + 1, value);
        }
        bare.Check(sqlite3_step(insert));
        ++rows;
    }
    sqlite3_finalize(insert);
    bare.Forget(insert);
    bare.Exec("CREATE INDEX [CODEINDEX] ON " + table + "([AREA], [TYPE], [YOMI])");
    bare.Exec("COMMIT");
    return rows;
}

// Answers -1 when the query gives no row, a value no row count can equal, so a failed query shows
// as a mismatch.
long CountOf(CBareDb& bare, const std::string& sql) {
    sqlite3_stmt* stmt = bare.Prepare(sql);
    const long count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    bare.Forget(stmt);
    return count;
}

// Scattered positions of a log of rows: count of them, evenly spaced, starting at first.
std::vector<long> Scattered(long rows, long count, long first) {
    // Positions count from 1 and come out ascending without repeats. For 1,000 rows, a count of
    // 100 and first 3, the step is 10 and the positions are 3, 13, up to 993. A log with fewer
    // rows than count gets step 1 and fewer positions than asked for, so callers must use the size
    // of the result.
    std::vector<long> positions;
    const long step = std::max(1L, rows / count);
    for (long p = first; p <= rows && static_cast<long>(positions.size()) < count; p += step)
        positions.push_back(p);
    return positions;
}

// The bare side of DeleteRows: one DELETE of the positions' rowids in a transaction, and the
// rowids in date order read again.
std::vector<sqlite3_int64> BareDelete(CBareDb& bare, const std::vector<sqlite3_int64>& keys,
                                      const std::vector<long>& positions) {
    // Positions count from 1 and keys from 0, hence p - 1. With keys 9, 4, 7 and positions 1 and 3
    // the list is "9,7". The keys must come from the walk the positions refer to; after any insert
    // or delete they would name other rows.
    std::string list;
    for (const long p : positions)
        list += (list.empty() ? "" : ",") + std::to_string(keys[static_cast<std::size_t>(p - 1)]);
    bare.Exec("BEGIN IMMEDIATE");
    bare.Exec("DELETE FROM " + bare.Table() + " WHERE rowid IN (" + list + ")");
    bare.Exec("COMMIT");
    return bare.DateWalk();
}

// Whether the document's positions name the rows the bare walk has at them.
bool SameRows(CKorvaneDoc& doc, const std::vector<sqlite3_int64>& keys,
              const std::vector<long>& positions) {
    // Equal counts are required first, which also keeps the index into keys within range for every
    // position up to RowCount.
    if (doc.RowCount() != static_cast<long>(keys.size())) return false;
    for (const long p : positions) {
        const CDbBookmark row = doc.GetLogSet()->GetBookmarkAt(p);
        if (!row.valid || row.value != keys[static_cast<std::size_t>(p - 1)]) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    bench::CBenchFolder folder("korvane-docbench");
    if (!folder.entered) return 1;
    const std::string& connect = folder.connect;

    CLogGenerator generator(n);
    std::fprintf(stderr, "filling a log of %ld rows...\n", n);
    bench::FillLog(connect, n, generator);
    const std::string path = bench::MakeBenchLogSettings();
    if (path.empty()) return 1;
    const std::string bareFile = folder.File("bare.db");
    // A copy of the file keeps each row's rowid, which is what lets a key from the bare side be
    // compared with a bookmark of the document later. It has to be taken after the log is filled
    // and before a document opens it.
    std::filesystem::copy_file(folder.File("Korvane.db"), bareFile);

    std::vector<bench::Figure> figures;
    // The time goals are set only from 500,000 rows; below that limit is 0, which Figure takes as
    // no goal. The checks count at any size.
    const bool large = n >= 500000;

    // Opening the log, each run a new document on a new connection.
    {
        bench::Figure f =
            NewFigure("open a log (settings, connect, table, searches, MoveTo N+1)", "ms");
        f.baselineName = "bare: connect + rowid walk by [DATE] DESC";
        f.limit = large ? 1000 : 0;
        bench::Alternate(
            7,
            [&](int) {
                // Making the document and setting its order stay outside the clock, as do the row
                // count check and closing it. The order must be set before the document opens.
                CKorvaneDoc opened;
                opened.SetLogOrder(kNewestFirst);
                const auto start = Clock::now();
                if (!opened.OnOpenDocument(path)) f.checked = false;
                f.measured.Add(Ms(start));
                if (opened.RowCount() != n) f.checked = false;
                opened.DeleteContents();
            },
            [&](int) {
                // Connecting is part of this figure, so the connection is made after the clock
                // starts; it closes at the end of the step, after the time is taken.
                const auto start = Clock::now();
                CBareDb bare(bareFile);
                const long count = static_cast<long>(bare.DateWalk().size());
                f.baseline.Add(Ms(start));
                if (count != n) f.checked = false;
            });
        figures.push_back(f);
    }

    CKorvaneDoc doc;
    doc.SetLogOrder(kNewestFirst);
    if (!doc.OnOpenDocument(path)) return 1;
    CBareDb bare(bareFile);
    // keys[p - 1] is the rowid of the row at position p, newest first. Every change to the log
    // makes the list stale, so it is read again after the saves and after each delete.
    std::vector<sqlite3_int64> keys = bare.DateWalk();

    // What a save does, the same new row on both sides.
    {
        bench::Figure f = NewFigure("StoreQso of a new row", "ms");
        f.baselineName = "bare: INSERT in a transaction + rowid walk by [DATE] DESC";
        f.limit = large ? 100 : 0;
        // This goal holds at any size: with a bare median of 20 ms the program's median may reach
        // 30 ms.
        f.ratioLimit = 1.5;
        // Shared by the three steps of a run: the first draws the row, the next two store it, one
        // on each side. expected rises once a run and both sides must arrive at it.
        CQsoRecord r;
        long expected = doc.RowCount();
        bench::Alternate(
            9,
            [&](int) {
                r = generator.Next();
                ++expected;
                doc.GoToWorkSlot(1);
            },
            [&](int) {
                // StoreQso works on its own copy, so whatever it does to the record, the bare side
                // inserts the row as drawn.
                CQsoRecord record = r;
                const auto start = Clock::now();
                const int failed = doc.StoreQso(record);
                f.measured.Add(Ms(start));
                if (failed != 0 || doc.RowCount() != expected) f.checked = false;
            },
            [&](int) {
                const auto start = Clock::now();
                const long count = bare.SaveAndWalk(r);
                f.baseline.Add(Ms(start));
                if (count != expected) f.checked = false;
            });
        f.note =
            "both connections warm: each has read the log before. The program reads the "
            "keys again only when something besides its own save changed the log; here it "
            "puts the new row in its place among the keys, found by a binary search in the order";
        figures.push_back(f);
    }
    // The saves added rows, so the keys from before no longer line up with the document's
    // positions. The moves below would otherwise send the bare side to other rows.
    keys = bare.DateWalk();

    // Moving to stored rows: the row, the automatic searches, the hints.
    {
        bench::Figure f = NewFigure("MoveTo a random stored row", "ms");
        f.baselineName = "bare: the row by rowid + the automatic searches' statements";
        f.limit = large ? 5 : 0;
        const long rows = doc.RowCount();
        // One set of positions serves both sides of a run and is drawn outside the clock.
        std::vector<long> positions(100);
        bench::Alternate(
            7,
            [&](int) {
                for (long& p : positions)
                    p = 1 + static_cast<long>(generator.Pick(static_cast<std::size_t>(rows)));
            },
            [&](int) {
                const auto start = Clock::now();
                for (const long p : positions) doc.MoveTo(p);
                // The figure is the mean of one move: 250 ms for the hundred is entered as 2.5 ms.
                f.measured.Add(Ms(start) / static_cast<double>(positions.size()));
                // Looks only at where the last move ended, since checking inside the loop would
                // add to the time.
                if (doc.Slot(0).NO == 0) f.checked = false;
            },
            [&](int) {
                const auto start = Clock::now();
                for (const long p : positions)
                    if (!bench::BareMove(doc, bare, keys[static_cast<std::size_t>(p - 1)]))
                        f.checked = false;
                f.baseline.Add(Ms(start) / static_cast<double>(positions.size()));
            });
        f.note = "100 moves a run; each move's searches find the rows of the call just moved to";
        figures.push_back(f);
    }

    // The code import, each run making the code table afresh.
    {
        bench::Figure f = NewFigure("import CODE.TXT of 10,000 lines, duplicates replaced", "ms");
        f.baselineName = "bare: read, DROP/CREATE, 10,000 INSERTs, indexes, one transaction";
        f.limit = large ? 1000 : 0;
        const std::string codeFile = folder.File("CODE.TXT");
        WriteCodeFile(codeFile, 10000);
        // The column definitions come from the document's own code set, so the bare table is made
        // with the same columns.
        const std::string columns = CCodeSet(doc.GetDatabase()).GetTableColumns();
        bench::Alternate(
            7,
            [&](int) {
                CCodeImportOptions options;
                options.replaceDuplicates = true;
                // The generated file starts with data; taken for a header, its first line would be
                // missing from the count of 10,000.
                options.firstLineIsHeader = false;
                const auto start = Clock::now();
                // Loading and splitting the file are timed, as on the bare side, and so is the
                // commit.
                CCodeFile file;
                file.Load(codeFile);
                CDbTransaction transaction(*doc.GetDatabase());
                const CCodeImportResult result =
                    CCodeImport(*doc.GetDatabase()).Run(file.GetRows(), options);
                transaction.Commit();
                f.measured.Add(Ms(start));
                if (result.imported != 10000) f.checked = false;
            },
            [&](int) {
                const auto start = Clock::now();
                const long rows = BareCodeImport(bare, codeFile, columns);
                f.baseline.Add(Ms(start));
                if (rows != 10000) f.checked = false;
            });
        figures.push_back(f);
    }

    // Enter in Call: every automatic condition with capture, then the status of its code. Each
    // run on a new document and a new bare connection, for quiet calls and then the busiest.
    {
        bench::Figure quiet =
            NewFigure("Enter in Call: searches, capture, status; quiet calls", "ms");
        bench::Figure busy = NewFigure("Enter in Call for the busiest call", "ms");
        for (bench::Figure* f : {&quiet, &busy}) {
            f->baselineName = "bare: the same statements (GLOB for LIKE), first hits read";
            f->limit = large ? 10 : 0;
        }
        const int runs = 7;
        const int perRun = 100;
        const std::vector<std::string> calls = generator.QuietCalls(runs * perRun);
        const std::string& busiest = generator.BusiestCall();
        static constexpr const char* kFreqs[] = {"7.025", "14.050", "21.200", "50.300", "144.500"};
        static constexpr const char* kModes[] = {"A1", "A3J", "FT8"};
        // Band and mode follow from the index alone, so both sides type the same record. Index 7
        // gives 21.200 (7 % 5 is 2) and A3J (7 % 3 is 1); all fifteen pairs come round every 15
        // calls.
        auto typedFor = [&](const std::string& call, std::size_t i) {
            CQsoRecord typed;
            typed.CALL = call;
            typed.FREQ = kFreqs[i % std::size(kFreqs)];
            typed.MODE = kModes[i % std::size(kModes)];
            return typed;
        };
        // One place for each quiet call and a last one, at calls.size(), for the busiest call,
        // which every run overwrites.
        std::vector<BareEnterResult> expected(calls.size() + 1);
        std::vector<QsoStatus> statuses(calls.size() + 1);
        std::vector<std::string> codes(calls.size() + 1);
        // The record is a copy that passes through the searches in order, so a code captured by
        // one is there for the next and for the status. The results go into the slot to be
        // compared after the bare side has run.
        auto programEnter = [&](CKorvaneDoc& d, CQsoRecord typed, std::size_t slot) {
            for (int c = 0; c < CKorvaneDoc::kSearches; ++c) {
                d.RunSearch(c, typed);
                d.Search(c).Capture(typed, [&](std::string_view code) {
                    return LookupPlaceName(*d.GetDatabase(), code);
                });
            }
            statuses[slot] = ComputeQsoStatus(*d.GetDatabase(), kCall, typed);
            codes[slot] = typed.CODE;
        };
        bench::Alternate(
            runs,
            [&](int r) {
                // Opened before the clock starts, so the look-ups are measured without the cost of
                // opening.
                CKorvaneDoc fresh;
                fresh.SetLogOrder(kNewestFirst);
                if (!fresh.OnOpenDocument(path)) quiet.checked = false;
                const std::size_t first = std::size_t(r) * perRun;
                // Run 2 takes calls 200 to 299. A small log may have fewer quiet calls than the
                // runs want: with 250, run 2 stops at 250, and run 3 starts at 300, beyond last,
                // does no look-up and adds no sample.
                const std::size_t last = std::min(calls.size(), first + perRun);
                auto start = Clock::now();
                for (std::size_t i = first; i < last; ++i)
                    programEnter(fresh, typedFor(calls[i], i), i);
                if (last > first) quiet.measured.Add(Ms(start) / static_cast<double>(last - first));
                start = Clock::now();
                programEnter(fresh, typedFor(busiest, std::size_t(r)), calls.size());
                busy.measured.Add(Ms(start));
                fresh.DeleteContents();
            },
            [&](int r) {
                CBareDb fresh(bareFile);
                // Walked before the clock starts, as the document reads its keys in this order
                // when it opens.
                fresh.DateWalk();
                const std::size_t first = std::size_t(r) * perRun;
                const std::size_t last = std::min(calls.size(), first + perRun);
                auto start = Clock::now();
                // doc is the long-lived document and serves only for its search conditions; the
                // fresh one of this run is closed by now.
                for (std::size_t i = first; i < last; ++i)
                    expected[i] = BareEnterInCall(doc, fresh, typedFor(calls[i], i));
                if (last > first) quiet.baseline.Add(Ms(start) / static_cast<double>(last - first));
                start = Clock::now();
                expected[calls.size()] =
                    BareEnterInCall(doc, fresh, typedFor(busiest, std::size_t(r)));
                busy.baseline.Add(Ms(start));
                // The program's results are the bare ones: the code taken and the status.
                for (std::size_t i = first; i < last; ++i)
                    if (codes[i] != expected[i].code || statuses[i] != expected[i].status ||
                        expected[i].hits != generator.Count(calls[i]))
                        quiet.checked = false;
                // The last slot holds the busiest call of this run. The comparison needs the
                // program's step of the same run to have filled codes and statuses first.
                if (codes.back() != expected.back().code ||
                    statuses.back() != expected.back().status ||
                    expected.back().hits != generator.Count(busiest))
                    busy.checked = false;
            });
        quiet.note = bench::Fmt("%.0f calls a run, after the log was opened afresh", perRun);
        busy.note = busiest + ", " + std::to_string(generator.Count(busiest)) +
                    " QSOs; one look-up a run, after that run's quiet calls";
        figures.push_back(quiet);
        figures.push_back(busy);
    }

    // Deleting scattered rows, the same rows on both sides.
    for (const long many : {100L, 20000L}) {
        bench::Figure f = NewFigure(
            bench::Fmt("DeleteRows of %.0f scattered rows", static_cast<double>(many)), "ms");
        f.baselineName = "bare: DELETE ... WHERE rowid IN (...) + rowid walk by [DATE] DESC";
        f.limit = large ? 1000 : 0;
        std::vector<long> positions;
        bench::Alternate(
            5,
            [&](int r) {
                // Worked out afresh each run, since the deletes before it shortened the log and
                // renumbered its rows. The start moves on by one a run. Before anything is
                // deleted, both sides must agree on which rows these positions name.
                positions = Scattered(doc.RowCount(), many, 1 + r);
                if (!SameRows(doc, keys, positions)) f.checked = false;
            },
            [&](int) {
                const long before = doc.RowCount();
                const auto start = Clock::now();
                doc.DeleteRows(positions);
                f.measured.Add(Ms(start));
                // Measured against the positions actually found, not against many, because a small
                // log yields fewer.
                if (doc.RowCount() != before - static_cast<long>(positions.size()))
                    f.checked = false;
            },
            [&](int) {
                const auto start = Clock::now();
                // BareDelete turns positions into rowids with the keys from before the delete, and
                // its new walk replaces them only once it returns, ready for the next run.
                keys = BareDelete(bare, keys, positions);
                f.baseline.Add(Ms(start));
                if (static_cast<long>(keys.size()) != doc.RowCount()) f.checked = false;
            });
        if (many > 1000)
            f.note =
                "as slow as the bare DELETE: the rows lie scattered, so each touches its own "
                "page of the table and of the indexes on call and date and on code, some "
                "60,000 pages that the DELETE changes (about half the time) and the commit "
                "writes to the write-ahead log (the other half)";
        figures.push_back(f);
    }

    // A last count over the whole table on the bare side, made while the document is still open. A
    // difference is charged to the last figure, the large delete, though an earlier step may have
    // caused it.
    if (CountOf(bare, "SELECT count(*) FROM " + bare.Table()) != doc.RowCount())
        figures.back().checked = false;
    doc.DeleteContents();
    bench::PrintTable("Document, " + std::to_string(n) + " rows" +
                          (large ? "" : " (the goals are for 1,000,000)"),
                      figures);
    return bench::ChecksHold(figures) ? 0 : 1;
}
