// A club's shared log on PostgreSQL or MariaDB: a save on a log of a million QSOs until its row
// tops the list (newest first), beside the same on the built-in SQLite; and one station importing
// 100,000 QSOs while nine others save and one opens the log again and again: the longest save
// and the longest open of the others, every save stored and no number given twice.
//
//   korvane_bench_club_log [rows] [imported] [mariadb]     (default: 1000000 100000)
//
// KORVANE_PG_CONNECT names the server's database (scripts/pg-test-server start prints it); the
// benchmark works in a schema of its own there and drops it at the end. With "mariadb", on the
// server KORVANE_MARIA_CONNECT names (scripts/maria-test-server), in a database of its own.
// Exits 1 when a check fails, 2 when there is no server.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "LogGenerator.h"
#include "document/KorvaneDoc.h"
#include "import/QsoImport.h"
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

std::string MakeSettings(bench::CBenchFolder& folder, const std::string& connect,
                         const char* name) {
    folder.ui.connect = connect;
    const std::string made = bench::MakeBenchLogSettings();
    if (made.empty()) return {};
    const std::string settings = folder.File(name);
    std::rename(made.c_str(), settings.c_str());
    return settings;
}

// A QSO after every QSO of the log (which ends with 2025), minute i of the day: it tops the list.
CQsoRecord Today(CLogGenerator& generator, int i, int station) {
    CQsoRecord record = generator.Next();
    static const double firstDay = COrvDateTime(2026, 1, 1).GetDays();
    record.DATE = COrvDateTime(firstDay + (10.0 * i + station) / 1440.0);
    record.REM1 = "station " + std::to_string(station);
    return record;
}

// A save until its row tops the list: StoreQso, then the first row of the log as the list
// shows it. False when the row is not there.
bool SaveToTop(CKorvaneDoc& doc, CQsoRecord record, double& ms) {
    const auto start = Clock::now();
    if (doc.StoreQso(record) != 0) return false;
    CKorvaneSet* log = doc.GetLogSet();
    log->SetAbsolutePosition(1);
    CQsoRecord top;
    log->GetCurrentRecord(top);
    ms = Ms(start);
    return top.CALL == record.CALL && top.REM1 == record.REM1;
}

enum class Role { saver, opener, importer };

// What a station's process reports through its pipe.
constexpr int kSaves = 100;

// Milliseconds of the monotonic clock, which every process of the machine shares.
double NowMs() {
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

struct StationResult {
    int role = 0;  // Role
    int done = 0;
    int failed = 0;
    double longestMs = 0;
    double totalMs = 0;
    double beganMs = 0, endedMs = 0;  // the importer's work, on NowMs
    double saveBegan[kSaves] = {};    // each save's start, on NowMs, and its time
    double saveMs[kSaves] = {};
};

// A process of its own, forked before this one opens any connection: opens the log (or, the
// importer, a connection of its own) like the program, waits until go is closed, does its work
// and writes its result into report.
pid_t StartStation(Role role, const std::string& settings, const std::string& connect, int station,
                   int count, int go[2], int report[2]) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    close(go[1]);
    close(report[0]);
    StationResult result;
    result.role = static_cast<int>(role);
    const auto waitForGo = [&go] {
        char ignored;
        while (read(go[0], &ignored, 1) > 0) {
        }
    };
    if (role == Role::importer) {
        CDatabase db;
        db.OpenEx(connect);
        CKorvaneSet log(&db);
        log.OpenLog(kCall);
        CLogGenerator source(count, 7);
        std::vector<CQsoRecord> rows;
        for (int i = 0; i < count; ++i) rows.push_back(source.Next());
        CQsoImportItems items;
        items.count = count;
        items.record = [&rows](int item) { return &rows[static_cast<std::size_t>(item)]; };
        waitForGo();
        usleep(200000);  // the others are saving when the import begins
        const auto start = Clock::now();
        result.beganMs = NowMs();
        try {
            // As the import dialog runs it: the document's transaction, begun with the import's
            // first write, committed at 完了.
            CDbTransaction transaction(db, CDbTransaction::onFirstWrite);
            const CQsoImportResult imported = CQsoImport(log, kCall).Run(items, false);
            transaction.Commit();
            result.done = imported.imported;
        } catch (const CException& e) {
            std::fprintf(stderr, "import failed: %s\n", e.ErrorMessage().c_str());
            result.failed = 1;
        }
        result.totalMs = result.longestMs = Ms(start);
        result.endedMs = NowMs();
    } else {
        CKorvaneDoc doc;
        doc.SetLogOrder(kNewestFirst);
        if (!doc.OnOpenDocument(settings)) _exit(3);
        waitForGo();
        CLogGenerator generator(count, 1000 + static_cast<std::uint32_t>(station));
        for (int i = 0; i < count; ++i) {
            const auto start = Clock::now();
            const double began = NowMs();
            bool ok = true;
            if (role == Role::saver) {
                CQsoRecord record = Today(generator, i, station);
                ok = doc.StoreQso(record) == 0;
            } else {
                doc.DeleteContents();
                CKorvaneDoc opened;
                opened.SetLogOrder(kNewestFirst);
                ok = opened.OnOpenDocument(settings);
                opened.DeleteContents();
            }
            const double ms = Ms(start);
            if (i < kSaves) {
                result.saveBegan[i] = began;
                result.saveMs[i] = ms;
            }
            ok ? ++result.done : ++result.failed;
            result.longestMs = std::max(result.longestMs, ms);
            result.totalMs += ms;
            usleep(40000);  // a station saves now and then, not all the time
        }
        doc.DeleteContents();
    }
    const bool written = write(report[1], &result, sizeof result) == sizeof result;
    _exit(written ? 0 : 4);
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::max(1000L, std::atol(argv[1])) : 1000000;
    const int imported = argc > 2 ? std::max(100, std::atoi(argv[2])) : 100000;
    const bool maria = argc > 3 && std::string(argv[3]) == "mariadb";
    const char* variable = maria ? "KORVANE_MARIA_CONNECT" : "KORVANE_PG_CONNECT";
    const std::string serverName = maria ? "MariaDB" : "PostgreSQL";
    const char* server = std::getenv(variable);
    if (server == nullptr || *server == '\0') {
        std::fprintf(stderr, "%s names no server\n", variable);
        return 2;
    }
    bench::CBenchFolder folder("korvane-clubbench");
    if (!folder.entered) return 1;

    const std::string schema = "korvane_club_" + std::to_string(::getpid());
    std::string serverConnect;
    std::string drop;
    if (maria) {
        std::string admin = server;
        if (!admin.empty() && admin.back() != ';') admin += ';';
        try {
            CDatabase db;
            db.OpenEx(admin);
            db.ExecuteSQL("CREATE DATABASE [" + schema + "] CHARACTER SET utf8mb4");
        } catch (const CException& e) {
            std::fprintf(stderr, "%s\n", e.ErrorMessage().c_str());
            return 1;
        }
        const CConnectString parsed = CConnectString::Parse(admin);
        serverConnect = "ODBC;";
        for (const auto& [key, value] : parsed.Pairs())
            if (!OrvEqualsNoCase(key, "DATABASE")) serverConnect += key + "=" + value + ";";
        serverConnect += "Database=" + schema + ";";
        // A log's settings keep no password: MariaDB's client finds it here.
        ::setenv("MYSQL_PWD", parsed.Get("PWD").c_str(), 1);
        drop = "DROP DATABASE [" + schema + "]";
    } else {
        serverConnect = bench::PostgresBenchSchema(server, schema, folder);
        drop = "DROP SCHEMA [" + schema + "] CASCADE";
    }
    if (serverConnect.empty()) return 1;

    std::fprintf(stderr, "filling the logs of %ld QSOs...\n", rows);
    bench::FillGeneratedLog(serverConnect, rows);
    bench::FillGeneratedLog(folder.connect, rows);
    const std::string postgres = MakeSettings(folder, serverConnect, "POSTGRES.krv");
    const std::string sqlite = MakeSettings(folder, folder.connect, "SQLITE.krv");
    if (postgres.empty() || sqlite.empty()) return 1;
    const std::string count = bench::Number(static_cast<double>(rows), "");
    std::vector<bench::Figure> figures;

    bench::Figure save = NewFigure(
        "a save until its row tops the list, log of " + count + " QSOs on " + serverName, "ms");
    save.baselineName = "the same on the built-in SQLite";
    save.limit = 100;
    for (const std::string* settings : {&postgres, &sqlite}) {
        CKorvaneDoc doc;
        doc.SetLogOrder(kNewestFirst);
        if (!doc.OnOpenDocument(*settings)) return 1;
        CLogGenerator generator(rows, 99);
        for (int i = 0; i < 30; ++i) {
            double ms = 0;
            if (!SaveToTop(doc, Today(generator, i, 0), ms)) save.checked = false;
            if (i >= 5) (settings == &postgres ? save.measured : save.baseline).Add(ms);
        }
        doc.DeleteContents();
    }
    save.note = "StoreQso and the list's first row; 25 saves after 5 to warm up";
    figures.push_back(save);

    // One station imports while nine save and one opens the log again and again.
    std::fprintf(stderr, "importing %d QSOs while nine stations save...\n", imported);
    int go[2];
    int report[2];
    if (pipe(go) != 0 || pipe(report) != 0) return 1;
    constexpr int kSavers = 9;
    std::vector<pid_t> stations;
    stations.push_back(
        StartStation(Role::importer, postgres, serverConnect, 0, imported, go, report));
    for (int s = 1; s <= kSavers; ++s)
        stations.push_back(
            StartStation(Role::saver, postgres, serverConnect, s, kSaves, go, report));
    stations.push_back(StartStation(Role::opener, postgres, serverConnect, 10, 20, go, report));
    close(go[0]);
    close(report[1]);
    usleep(2000000);  // every station has opened its log
    close(go[1]);
    std::vector<StationResult> results;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        StationResult one;
        if (read(report[0], &one, sizeof one) == sizeof one) results.push_back(one);
    }
    bool ended = true;
    for (const pid_t pid : stations) {
        int status = 0;
        waitpid(pid, &status, 0);
        ended = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    StationResult import, saves, opens;
    for (const StationResult& r : results)
        if (r.role == static_cast<int>(Role::importer)) import = r;
    // The saves made while the import ran (begun and ended before its commit), and the first of
    // each station that ended after it (which reads the keys of the log again, the imported
    // rows among them): a save that waited for the import would be the one or the other.
    const double importEnded = import.endedMs;
    double longestDuring = 0, longestAfter = 0;
    int during = 0;
    for (const StationResult& r : results) {
        if (r.role != static_cast<int>(Role::saver)) continue;
        bool firstAfter = true;
        for (int i = 0; i < std::min(r.done + r.failed, kSaves); ++i) {
            if (r.saveBegan[i] + r.saveMs[i] < importEnded) {
                longestDuring = std::max(longestDuring, r.saveMs[i]);
                ++during;
            } else if (firstAfter) {
                longestAfter = std::max(longestAfter, r.saveMs[i]);
                firstAfter = false;
            }
        }
    }
    import = StationResult();
    for (const StationResult& r : results) {
        StationResult& into = r.role == static_cast<int>(Role::importer) ? import
                              : r.role == static_cast<int>(Role::opener) ? opens
                                                                         : saves;
        into.done += r.done;
        into.failed += r.failed;
        into.longestMs = std::max(into.longestMs, r.longestMs);
        into.totalMs += r.totalMs;
    }
    // Every number once.
    bool unique = true;
    {
        CDatabase db;
        db.OpenEx(serverConnect);
        CKorvaneSet log(&db);
        log.Open(CRecordset::forwardOnly, CKorvaneSet::SelectAllStatement(kCall),
                 CRecordset::readOnly);
        std::set<int> numbers;
        for (; !log.IsEOF(); log.MoveNext())
            unique = numbers.insert(log.m_record.NO).second && unique;
    }
    const bool allStored = ended && results.size() == stations.size() && saves.failed == 0 &&
                           saves.done == kSavers * kSaves && import.done == imported;

    bench::Figure longestSave = NewFigure("the longest save of nine stations while one imports " +
                                              bench::Number(imported, "") + " QSOs",
                                          "ms");
    longestSave.measured.Add(longestDuring);
    longestSave.limit = 250;
    longestSave.checked = allStored && unique && during > 0;
    longestSave.note =
        bench::Fmt("%.0f saves stored, %.0f failed, ", saves.done, saves.failed) +
        bench::Fmt("%.0f of them while the import ran (%.0f ms); ", during, import.totalMs) +
        (unique ? "no number twice" : "A NUMBER GIVEN TWICE");
    figures.push_back(longestSave);
    bench::Figure catchUp =
        NewFigure("each station's first save that ended after the import", "ms");
    catchUp.measured.Add(longestAfter);
    catchUp.note = "the longest; it reads the keys of the log again, the imported rows among them";
    figures.push_back(catchUp);
    // An open of a log of a million QSOs reads its keys, which takes its time whoever imports:
    // what the import adds is the open's time beyond that of the opens after it.
    bench::CSamples alone;
    double longestOpenDuring = 0;
    for (const StationResult& r : results) {
        if (r.role != static_cast<int>(Role::opener)) continue;
        for (int i = 0; i < std::min(r.done + r.failed, kSaves); ++i) {
            if (r.saveBegan[i] < importEnded)
                longestOpenDuring = std::max(longestOpenDuring, r.saveMs[i]);
            else
                alone.Add(r.saveMs[i]);
        }
    }
    bench::Figure longestOpen =
        NewFigure("the longest open of the log while the import ran, beyond an open alone", "ms");
    longestOpen.measured.Add(alone.Empty() ? longestOpenDuring
                                           : std::max(0.0, longestOpenDuring - alone.Median()));
    longestOpen.limit = 250;
    longestOpen.checked = opens.failed == 0 && longestOpenDuring > 0 && !alone.Empty();
    longestOpen.note = bench::Fmt("the longest %.0f ms, an open after the import %.0f ms (median)",
                                  longestOpenDuring, alone.Empty() ? 0 : alone.Median());
    figures.push_back(longestOpen);

    bench::PrintTable("A club's shared log on " + serverName, figures);
    try {
        CDatabase admin;
        admin.OpenEx(server);
        admin.ExecuteSQL(drop);
    } catch (const CException&) {
        // The server goes with its data when the caller stops it.
    }
    return bench::ChecksHold(figures) ? 0 : 1;
}
