// The ADIF export of a log of a million QSOs: the whole log, a year of it and ten thousand rows
// selected in the log list, each written to an ADI file as the export dialog runs it, beside bare
// SQLite reading the same rows in the same order and writing the same bytes in the same run.
// Then the longest stretch without a progress call (how long 中断 can go unanswered) and how
// soon an abort returns.
//
//   korvane_bench_adif_export [log rows] [runs]      (default: 1000000 5)
//
// Exits 1 when a check fails (a missed goal is a NO in the table, not a failure of the run).

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "LogGenerator.h"
#include "export/LogExport.h"
#include "import/AdifReader.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/Database.h"

namespace {

using bench::CGapMeter;
using bench::Clock;
using bench::kCall;
using bench::Ms;
using bench::SqliteConnect;

constexpr const char* kTimestamp = "20261220 120000";

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The export as the dialog runs it, on a connection of its own: the time from the start to
// the file in its place goes into time, the longest gap between progress calls into gap.
// Answers the QSOs written.
int TimedExport(const std::string& connect, const CLogExportScope& scope,
                const std::filesystem::path& out, bench::CSamples& time, bench::CSamples* gap) {
    CDatabase db;
    db.OpenEx(connect);
    const auto start = Clock::now();
    CGapMeter meter;
    const CImportRun::ProgressFn progress = [&](const CImportProgress&) { meter.Tick(); };
    CImportRun run(progress, nullptr);
    const CLogExportResult result = ExportLog(db, kCall, scope, out.string(), run, kTimestamp);
    time.Add(Ms(start));
    if (gap) gap->Add(meter.Longest());
    return result.written;
}

// The rows of the log list selected and exported: the log recordset in the list's order,
// newest first, the positions looked up and the rows written.
int TimedSelectionExport(const std::string& connect, const std::vector<long>& positions,
                         const std::filesystem::path& out, bench::CSamples& time) {
    CDatabase db;
    db.OpenEx(connect);
    CKorvaneSet log(&db);
    log.m_strSort = "[DATE] DESC";
    log.OpenLog(kCall);
    const auto start = Clock::now();
    const CImportRun::ProgressFn progress;
    CImportRun run(progress, nullptr);
    const CLogExportScope scope = SelectedRowsScope(log, positions, run);
    const CLogExportResult result = ExportLog(db, kCall, scope, out.string(), run, kTimestamp);
    time.Add(Ms(start));
    return result.written;
}

// How soon the export returns once the operator's Yes to the abort question set the flag,
// halfway through the log; the file must not be there afterwards.
bool TimedAbort(const std::string& connect, long rows, const std::filesystem::path& out,
                bench::CSamples& figure) {
    CDatabase db;
    db.OpenEx(connect);
    bool abort = false;
    Clock::time_point set;
    const CImportRun::ProgressFn progress = [&](const CImportProgress& p) {
        if (abort || p.index < rows / 2) return;
        abort = true;
        set = Clock::now();
    };
    CImportRun run(progress, &abort);
    const CLogExportResult result =
        ExportLog(db, kCall, CLogExportScope::WholeLog(), out.string(), run, kTimestamp);
    figure.Add(Ms(set));
    return result.aborted && result.written == 0 && !std::filesystem::exists(out) &&
           !std::filesystem::exists(out.string() + ".korvane-part");
}

// Bare SQLite: the rows of the statement read in its order, every column as text, and the bytes
// given written to a file in pieces of about a record each, as the export writes them.
void BareExport(const std::filesystem::path& file, const std::string& where,
                const std::string& bytes, long records, const std::filesystem::path& out,
                bench::CSamples& figure) {
    bench::CBareDb bare(file.string());
    sqlite3_stmt* read =
        bare.Prepare("SELECT * FROM " + bare.Table() + where + " ORDER BY [DATE], [NO]");
    const auto start = Clock::now();
    std::FILE* target = std::fopen(out.string().c_str(), "wb");
    if (target == nullptr) std::exit(2);
    std::vector<char> buffer(1 << 20);
    std::setvbuf(target, buffer.data(), _IOFBF, buffer.size());
    const std::size_t piece = records > 0 ? bytes.size() / static_cast<std::size_t>(records) : 0;
    std::size_t at = 0;
    std::size_t seen = 0;
    int rc;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        for (int c = 0; c < 17; ++c) {
            const unsigned char* text = sqlite3_column_text(read, c);
            if (text) seen += static_cast<std::size_t>(sqlite3_column_bytes(read, c));
        }
        const std::size_t n = std::min(piece, bytes.size() - at);
        std::fwrite(bytes.data() + at, 1, n, target);
        at += n;
    }
    bare.Check(rc);
    std::fwrite(bytes.data() + at, 1, bytes.size() - at, target);
    std::fclose(target);
    figure.Add(Ms(start));
    if (seen == 0) std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    const long logRows = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    bench::CBenchFolder folder("korvane-bench-adif-export");
    const std::filesystem::path file = folder.path / "log.db";
    const std::string connect = SqliteConnect(file);
    const std::filesystem::path out = folder.path / "export.adi";
    const std::filesystem::path bareOut = folder.path / "bare.adi";

    // The log, filled as bare SQLite inserts the rows the program stores.
    CLogGenerator generator(logRows);
    {
        bench::CBareDb bare(file.string());
        bare.CreateLogTable();
        bare.Exec("BEGIN IMMEDIATE");
        for (long i = 1; i <= logRows; ++i)
            bare.InsertQso(generator.Next(), static_cast<std::int32_t>(i));
        bare.Exec("COMMIT");
    }

    // A year from the middle of the twenty years.
    const COrvDateTime yearFrom(2016, 1, 1);
    const COrvDateTime yearTo(2017, 1, 1);
    const CImportDateRange year =
        CImportDateRange::Parse(yearFrom.Format("%Y-%m-%d %H:%M"), yearTo.Format("%Y-%m-%d %H:%M"));
    const std::string yearWhere = " WHERE [DATE]>='" + yearFrom.Format("%Y-%m-%d %H:%M:%S") +
                                  "' AND [DATE]<'" + yearTo.Format("%Y-%m-%d %H:%M:%S") + "'";
    // Ten thousand rows spread over the list, as Ctrl+click and Shift+click pick them.
    std::vector<long> positions;
    for (long p = 1; p <= logRows && positions.size() < 10000; p += std::max(1L, logRows / 10000))
        positions.push_back(p);

    bench::Figure whole =
        bench::NewFigure("ADIF export, whole log of " + std::to_string(logRows) + " QSOs", "ms");
    whole.baselineName = "bare SQLite read + write of the same bytes";
    whole.limit = 5000;
    whole.ratioLimit = 1.5;
    bench::Figure ofYear = bench::NewFigure("ADIF export, one year of the log", "ms");
    ofYear.baselineName = "bare SQLite read + write of the same bytes";
    bench::Figure selected = bench::NewFigure(
        "ADIF export, " + std::to_string(positions.size()) + " rows selected in the log list",
        "ms");
    bench::Figure gap =
        bench::NewFigure("longest stretch without a progress call, whole log", "ms");
    gap.limit = 50;
    bench::Figure aborted =
        bench::NewFigure("abort halfway: until the export returns, no file left", "ms");
    aborted.limit = 100;

    long wholeCount = 0;
    long yearCount = 0;
    long selectedCount = 0;
    std::string wholeBytes;
    std::string yearBytes;
    for (int r = 0; r < runs; ++r) {
        wholeCount =
            TimedExport(connect, CLogExportScope::WholeLog(), out, whole.measured, &gap.measured);
        if (r == 0) wholeBytes = ReadAll(out);
        BareExport(file, "", wholeBytes, wholeCount, bareOut, whole.baseline);

        yearCount =
            TimedExport(connect, CLogExportScope::Dates(year), out, ofYear.measured, nullptr);
        if (r == 0) yearBytes = ReadAll(out);
        BareExport(file, yearWhere, yearBytes, yearCount, bareOut, ofYear.baseline);

        selectedCount = TimedSelectionExport(connect, positions, out, selected.measured);
        aborted.checked =
            TimedAbort(connect, logRows, folder.path / "aborted.adi", aborted.measured) &&
            aborted.checked;
    }

    // The file holds every QSO of the log, each one record.
    const CAdifFile read = AdifParse(wholeBytes, "export.adi", AdifFormat::adi);
    whole.checked = wholeCount == logRows && static_cast<long>(read.records.size()) == logRows &&
                    std::all_of(read.records.begin(), read.records.end(),
                                [](const CAdifRecord& record) { return record.problem.empty(); });
    selected.checked = selectedCount == static_cast<long>(positions.size());
    ofYear.checked = yearCount > 0 && yearCount < logRows;
    gap.note =
        "from the second run on, each run replaces the file of the one before: the flush of the "
        "new file (sent to the disk as it grows) and the removal of the old one, a few hundred "
        "MB, come after the last progress call, once every QSO is written and 中断 no longer "
        "applies";
    // The file's checksum, to compare the bytes of two builds' exports of the same log.
    std::uint64_t checksum = 14695981039346656037ull;  // FNV-1a
    for (const char byte : wholeBytes) {
        checksum ^= static_cast<unsigned char>(byte);
        checksum *= 1099511628211ull;
    }
    whole.note =
        bench::Fmt("%.0f MB written; %.0f QSOs in the year",
                   static_cast<double>(wholeBytes.size()) / 1e6, static_cast<double>(yearCount)) +
        "; FNV-1a of the file " + [checksum] {
            char text[20];
            std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(checksum));
            return std::string(text);
        }();

    const std::vector<bench::Figure> figures = {whole, ofYear, selected, gap, aborted};
    bench::PrintTable("ADIF export (" + std::to_string(logRows) + " QSOs)", figures);
    return bench::ChecksHold(figures) ? 0 : 1;
}
