// A shared log on PostgreSQL through ODBC, each figure beside the same work on the built-in
// SQLite in the same run: opening a log, StoreQso of a new row, the look-ups of Enter in Call,
// and the QSO import into an empty log.
//
//   korvane_bench_postgres [rows] [runs]     (default: 100000 5)
//
// KORVANE_PG_CONNECT names the server's database (scripts/pg-test-server start prints it); the
// benchmark works in a schema of its own there and drops it at the end. Exits 1 when a check
// fails, 2 when there is no server.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "LogGenerator.h"
#include "document/KorvaneDoc.h"
#include "form/QsoStatus.h"
#include "import/QsoImport.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/ConnectString.h"
#include "toolkit/db/Database.h"
#include "util/Exception.h"

namespace {

using bench::Clock;
using bench::kCall;
using bench::Ms;
using bench::NewFigure;

constexpr const char* kNewestFirst = "[DATE] DESC";
constexpr const char* kImportTable = "IMPORTED";

// One engine the figures are taken on: its log (settings file and connection string) filled
// with the same generated rows.
struct CEngineLog {
    std::string connect;
    std::string settings;  // the log's settings file
};

CEngineLog MakeLog(bench::CBenchFolder& folder, const std::string& connect, long rows,
                   const char* settingsName) {
    CEngineLog log{connect, {}};
    CLogGenerator generator(rows);
    bench::FillLog(connect, rows, generator);
    folder.ui.connect = connect;  // the welcome dialog's answer for the new log's settings
    const std::string made = bench::MakeBenchLogSettings();
    if (made.empty()) return log;
    log.settings = folder.File(settingsName);
    std::rename(made.c_str(), log.settings.c_str());
    return log;
}

// Quiet calls of the generated log, typed as Enter in Call sees them.
std::vector<CQsoRecord> TypedCalls(long rows) {
    CLogGenerator generator(rows);
    for (long i = 0; i < rows; ++i) generator.Next();  // the calls the log holds, counted
    std::vector<CQsoRecord> typed;
    for (const std::string& call : generator.QuietCalls(20)) {
        CQsoRecord r;
        r.CALL = call;
        r.FREQ = "7.050";
        r.MODE = "A1";
        typed.push_back(r);
    }
    return typed;
}

// Enter in Call: every automatic search of the log, then the status of the code.
void EnterInCall(CKorvaneDoc& doc, CQsoRecord typed) {
    for (int c = 0; c < CKorvaneDoc::kSearches; ++c) doc.RunSearch(c, typed);
    typed.CODE = "1001";
    ComputeQsoStatus(*doc.GetDatabase(), kCall, typed);
}

// The import into a table made anew, inside a transaction committed afterwards as 完了 does.
double TimedImport(const std::string& connect, std::vector<CQsoRecord>& rows, bool& checked) {
    CDatabase db;
    db.OpenEx(connect);
    try {
        db.ExecuteSQL("DROP TABLE [" + std::string(kImportTable) + "]");
    } catch (const CException&) {
        // Not there yet.
    }
    db.ExecuteSQL(CKorvaneSet::CreateTableStatement(kImportTable));
    CKorvaneSet log(&db);
    log.OpenLog(kImportTable);
    CQsoImportItems items;
    items.count = static_cast<int>(rows.size());
    items.record = [&rows](int item) { return &rows[static_cast<std::size_t>(item)]; };
    const auto start = Clock::now();
    CDbTransaction transaction(db);
    const CQsoImportResult result = CQsoImport(log, kImportTable).Run(items, false);
    transaction.Commit();
    const double ms = Ms(start);
    if (result.imported != static_cast<int>(rows.size())) checked = false;
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::max(1000L, std::atol(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const char* server = std::getenv("KORVANE_PG_CONNECT");
    if (server == nullptr || *server == '\0') {
        std::fprintf(stderr, "KORVANE_PG_CONNECT names no server: run scripts/pg-test-server\n");
        return 2;
    }
    bench::CBenchFolder folder("korvane-pgbench");
    if (!folder.entered) return 1;

    const std::string schema = "korvane_bench_" + std::to_string(::getpid());
    const std::string pgConnect = bench::PostgresBenchSchema(server, schema, folder);
    if (pgConnect.empty()) return 1;

    std::fprintf(stderr, "filling the logs of %ld QSOs...\n", rows);
    const CEngineLog postgres = MakeLog(folder, pgConnect, rows, "POSTGRES.krv");
    const CEngineLog sqlite = MakeLog(folder, folder.connect, rows, "SQLITE.krv");
    if (postgres.settings.empty() || sqlite.settings.empty()) return 1;

    const std::string count = bench::Number(static_cast<double>(rows), "");
    const std::string builtIn = "the same on the built-in SQLite";
    std::vector<bench::Figure> figures;

    bench::Figure open = NewFigure("open a log of " + count + " QSOs on PostgreSQL", "ms");
    open.baselineName = builtIn;
    open.limit = 1000;
    bench::Figure store = NewFigure("StoreQso of a new row on PostgreSQL", "ms");
    store.baselineName = builtIn;
    store.limit = 300;
    bench::Figure enter =
        NewFigure("Enter in Call on PostgreSQL: the automatic searches and the status", "ms");
    enter.baselineName = builtIn;
    enter.limit = 20;

    const std::vector<CQsoRecord> typed = TypedCalls(rows);
    if (typed.empty()) return 1;
    CLogGenerator generator(rows, 99);
    for (int run = 0; run < runs; ++run) {
        for (const CEngineLog* log : {&postgres, &sqlite}) {
            const bool onPostgres = log == &postgres;
            CKorvaneDoc doc;
            doc.SetLogOrder(kNewestFirst);
            auto start = Clock::now();
            if (!doc.OnOpenDocument(log->settings)) open.checked = false;
            (onPostgres ? open.measured : open.baseline).Add(Ms(start));
            const long before = doc.RowCount();
            if (before < rows) open.checked = false;

            start = Clock::now();
            for (const CQsoRecord& t : typed) EnterInCall(doc, t);
            (onPostgres ? enter.measured : enter.baseline)
                .Add(Ms(start) / static_cast<double>(typed.size()));

            CQsoRecord record = generator.Next();
            doc.GoToWorkSlot(1);
            start = Clock::now();
            const int failed = doc.StoreQso(record);
            (onPostgres ? store.measured : store.baseline).Add(Ms(start));
            if (failed != 0 || doc.RowCount() != before + 1) store.checked = false;
            doc.DeleteContents();
        }
    }
    open.note = "a new document each run: settings, connect, the log's keys newest first";
    enter.note = "per call, 20 quiet calls a run; the log's own searches, then the status of 1001";
    figures.push_back(open);
    figures.push_back(store);
    figures.push_back(enter);

    bench::Figure import =
        NewFigure("import " + count + " QSOs into an empty log on PostgreSQL", "ms");
    import.baselineName = builtIn;
    import.ratioLimit = 3;
    {
        CLogGenerator source(rows, 7);
        std::vector<CQsoRecord> qsos;
        for (long i = 0; i < rows; ++i) qsos.push_back(source.Next());
        for (int run = 0; run < std::min(runs, 3); ++run) {
            import.measured.Add(TimedImport(pgConnect, qsos, import.checked));
            import.baseline.Add(TimedImport(folder.connect, qsos, import.checked));
        }
    }
    import.note = "the import of the QSO dialogs, duplicate check off, one transaction";
    figures.push_back(import);

    bench::PrintTable("A shared log on PostgreSQL", figures);
    try {
        CDatabase admin;
        admin.OpenEx(server);
        admin.ExecuteSQL("DROP SCHEMA [" + schema + "] CASCADE");
    } catch (const CException&) {
        // The server goes with its data when the caller stops it.
    }
    return bench::ChecksHold(figures) ? 0 : 1;
}
