// The log document on a large log: saving, moving, the look-up of Enter in Call, deleting,
// opening, and the code import.
//
//   korvane_bench_document [rows]     (default: 1000000)

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "codes/CodeFile.h"
#include "codes/CodeImport.h"
#include "codes/PlaceName.h"
#include "document/KorvaneDoc.h"
#include "form/Bands.h"
#include "form/QsoStatus.h"
#include "util/OrvText.h"

namespace {

using bench::Clock;
using bench::FillLog;
using bench::Fmt;
using bench::kCall;
using bench::Ms;
using bench::Row;

// A CODE.TXT of n lines: code, then nine fields of readings and place names.
void WriteCodeFile(const std::string& path, int n) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < n; ++i) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "%06d\t%d\t%d\tﾄｳｷｮｳﾄ\tﾁﾖﾀﾞｸ\t\t東京都\t千代田区\t\t%d\r\n", 100000 + i,
                      i % 10, i % 3, i);
        out << OrvUtf8ToCp932(line);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    bench::CBenchFolder folder("korvane-docbench");
    if (!folder.entered) return 1;
    const std::string& connect = folder.connect;

    CLogGenerator generator;
    std::fprintf(stderr, "filling a log of %ld rows...\n", n);
    FillLog(connect, n, generator);

    std::vector<Row> out;
    const std::string path = bench::MakeBenchLogSettings();
    if (path.empty()) return 1;

    // Opening the log.
    CKorvaneDoc doc;
    auto start = Clock::now();
    if (!doc.OnOpenDocument(path)) return 1;
    const double open = Ms(start);
    out.push_back({"open a log (settings, connect, table, searches, MoveTo N+1)",
                   Fmt("%.0f ms", open), "<= 1 s", open <= 1000});

    // What a save does, against the store's own add-requery-count.
    double store = 1e9;
    for (int i = 0; i < 5; ++i) {
        CQsoRecord& slot = doc.CurrentRecord();
        slot.CopyFrom(generator.Next());
        start = Clock::now();
        doc.StoreQso(slot);
        store = std::min(store, Ms(start));
    }
    double bare = 1e9;
    for (int i = 0; i < 5; ++i) {
        CKorvaneSet* log = doc.GetLogSet();
        start = Clock::now();
        {
            CDbTransaction transaction(*doc.GetDatabase());
            log->AddRecord(generator.Next(), CKorvaneSet::NextNumber(*doc.GetDatabase(), kCall));
            transaction.Commit();
        }
        log->Requery();
        log->CountRows();
        bare = std::min(bare, Ms(start));
    }
    out.push_back({"StoreQso of a new row", Fmt("%.0f ms (%.2fx store)", store, store / bare),
                   "<= 0.5 s, 1.5x add+requery+count", store <= 500 && store / bare <= 1.5});
    out.push_back({"  add one row, requery, CountRows (baseline)", Fmt("%.0f ms", bare), "", true});

    // Moving to stored rows: load, the automatic searches, the hints.
    const long rows = doc.RowCount();
    const int moves = 200;
    start = Clock::now();
    for (int i = 0; i < moves; ++i)
        doc.MoveTo(1 + static_cast<long>(generator.Pick(static_cast<std::size_t>(rows))));
    const double move = Ms(start) / moves;
    out.push_back({"MoveTo a random stored row", Fmt("%.2f ms each", move), "<= 5 ms", move <= 5});

    // The code import.
    const std::string codeFile = folder.File("CODE.TXT");
    WriteCodeFile(codeFile, 10000);
    double import = 0;
    {
        CCodeImportOptions options;
        options.replaceDuplicates = true;
        options.firstLineIsHeader = false;
        start = Clock::now();
        CCodeFile file;
        file.Load(codeFile);
        CDbTransaction transaction(*doc.GetDatabase());
        CCodeImport(*doc.GetDatabase()).Run(file.GetRows(), options);
        transaction.Commit();
        import = Ms(start);
    }
    out.push_back({"import CODE.TXT of 10,000 lines, duplicates replaced", Fmt("%.0f ms", import),
                   "<= 1 s", import <= 1000});

    // Enter in Call for a known station: every automatic condition with capture, then the
    // status of its code.
    const int lookups = 200;
    double lookupTotal = 0;
    for (int i = 0; i < lookups; ++i) {
        doc.MoveTo(1 + static_cast<long>(generator.Pick(static_cast<std::size_t>(rows))));
        CQsoRecord typed;
        typed.CALL = doc.Slot(0).CALL;
        typed.FREQ = doc.Slot(0).FREQ;
        typed.MODE = doc.Slot(0).MODE;
        start = Clock::now();
        for (int c = 0; c < CKorvaneDoc::kSearches; ++c) {
            doc.RunSearch(c, typed);
            doc.Search(c).Capture(typed, [&](std::string_view code) {
                return LookupPlaceName(*doc.GetDatabase(), code);
            });
        }
        ComputeQsoStatus(*doc.GetDatabase(), kCall, typed);
        lookupTotal += Ms(start);
    }
    const double lookup = lookupTotal / lookups;
    out.push_back({"Enter in Call: automatic searches, capture, status",
                   Fmt("%.2f ms each", lookup), "<= 10 ms", lookup <= 10});

    // Deleting 100 scattered rows.
    std::vector<long> positions;
    for (long p = 1; p <= doc.RowCount() && positions.size() < 100; p += doc.RowCount() / 100)
        positions.push_back(p);
    start = Clock::now();
    doc.DeleteRows(positions);
    const double del = Ms(start);
    out.push_back({"DeleteRows of 100 scattered rows", Fmt("%.0f ms", del), "<= 1 s", del <= 1000});

    // Deleting 20,000 scattered rows, as an operator who selected a month of a contest would,
    // against one bare DELETE of as many other scattered rows with the requery and count after
    // it.
    const long many = 20000;
    positions.clear();
    for (long p = 1; p <= doc.RowCount() && static_cast<long>(positions.size()) < many;
         p += doc.RowCount() / many)
        positions.push_back(p);
    const std::size_t deleting = positions.size();
    start = Clock::now();
    doc.DeleteRows(positions);
    const double delMany = Ms(start);

    CKorvaneSet* log = doc.GetLogSet();
    std::string keys;
    for (long p = 2; p <= doc.RowCount() && p / (doc.RowCount() / many) < many;
         p += doc.RowCount() / many) {
        log->SetAbsolutePosition(p);
        keys += (keys.empty() ? "" : ",") + std::to_string(log->GetBookmark().value);
    }
    start = Clock::now();
    {
        CDbTransaction transaction(*doc.GetDatabase());
        doc.GetDatabase()->ExecuteSQL(std::string("DELETE FROM [") + kCall + "] WHERE rowid IN (" +
                                      keys + ")");
        transaction.Commit();
    }
    log->Requery();
    log->CountRows();
    const double bareDelete = Ms(start);
    out.push_back({Fmt("DeleteRows of %.0f scattered rows", static_cast<double>(deleting)),
                   Fmt("%.0f ms (%.2fx bare)", delMany, delMany / bareDelete), "<= 1 s",
                   delMany <= 1000});
    out.push_back({"  one DELETE ... IN, requery, CountRows (baseline)", Fmt("%.0f ms", bareDelete),
                   "", true});

    doc.DeleteContents();
    std::printf("\n%ld rows\n| %-56s | %-24s | %-34s | %-4s |\n", rows, "Figure", "Measured",
                "Goal", "Met");
    std::printf("|%s|%s|%s|%s|\n", std::string(58, '-').c_str(), std::string(26, '-').c_str(),
                std::string(36, '-').c_str(), std::string(6, '-').c_str());
    for (const Row& r : out)
        std::printf("| %-56s | %-24s | %-34s | %-4s |\n", r.figure.c_str(), r.measured.c_str(),
                    r.goal.c_str(), r.met ? "yes" : "NO");
    return 0;
}
