// The QSO store on large logs, against bare SQLite measured in the same run.
//
//   korvane_bench_store [rows ...]     (default: 100000 1000000)
//
// Each figure is printed with its goal; ratios compare with a bare SQLite baseline so that a
// busy machine still gives a fair comparison.

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LogGenerator.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/dialect/AccessSql.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

long RssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

void Check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

std::string Connect(const std::string& file) {
    return "ODBC;Driver={SQLite3};Database=" + file + ";";
}

const char* kTable = "JA1BENCH";

// The same table and indexes the program makes, filled with one prepared INSERT.
double BareInsert(const std::string& file, const std::vector<CQsoRecord>& rows) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(file.c_str(), &db), db);
    // The same page cache as the program's engine, so that the ratio shows our own overhead.
    Check(sqlite3_exec(db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr), db);
    Check(sqlite3_exec(db, CKorvaneSet::CreateTableStatement(kTable).c_str(), nullptr, nullptr,
                       nullptr),
          db);
    for (const char* c : {"CALL", "DATE", "NO", "CODE"}) {
        std::string sql = std::string("CREATE INDEX [") + kTable + "_" + c + "] ON [" + kTable +
                          "] ([" + c + "])";
        Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db);
    }
    const auto start = Clock::now();
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v2(db,
                             "INSERT INTO [JA1BENCH] ([NO],[CALL],[PTBL],[DATE],[HIS],[MY],[FREQ],"
                             "[MODE],[GL],[CODE],[NAME],[QTH],[QSL],[SEND],[RCV],[REM1],[REM2]) "
                             "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                             -1, &stmt, nullptr),
          db);
    int no = 0;
    char date[32];
    for (const CQsoRecord& r : rows) {
        sqlite3_bind_int(stmt, 1, ++no);
        int i = 2;
        auto text = [&](const std::string& s) {
            if (s.empty())
                sqlite3_bind_null(stmt, i++);
            else
                sqlite3_bind_text(stmt, i++, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        };
        text(r.CALL);
        text(r.PTBL);
        std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", r.DATE.GetYear(),
                      r.DATE.GetMonth(), r.DATE.GetDay(), r.DATE.GetHour(), r.DATE.GetMinute(),
                      r.DATE.GetSecond());
        sqlite3_bind_text(stmt, i++, date, -1, SQLITE_STATIC);
        for (const std::string* s : {&r.HIS, &r.MY, &r.FREQ, &r.MODE, &r.GL, &r.CODE, &r.NAME,
                                     &r.QTH, &r.QSL, &r.SEND, &r.RCV, &r.REM1, &r.REM2})
            text(*s);
        Check(sqlite3_step(stmt), db);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    const double t = Seconds(start);
    sqlite3_close(db);
    return t;
}

double BareRowidWalk(const std::string& file, long& count) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(file.c_str(), &db), db);
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v2(db, "SELECT rowid FROM [JA1BENCH] ORDER BY [DATE] DESC", -1, &stmt,
                             nullptr),
          db);
    const auto start = Clock::now();
    std::vector<sqlite3_int64> keys;
    while (sqlite3_step(stmt) == SQLITE_ROW) keys.push_back(sqlite3_column_int64(stmt, 0));
    const double t = Seconds(start);
    count = static_cast<long>(keys.size());
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return t;
}

struct Row {
    std::string figure;
    std::string measured;
    std::string goal;
    bool met;
};

void Print(long n, const std::vector<Row>& rows) {
    std::printf("\n%ld rows\n", n);
    std::printf("| %-58s | %-26s | %-34s | %-4s |\n", "Figure", "Measured", "Goal at 1,000,000",
                "Met");
    std::printf("|%s|%s|%s|%s|\n", std::string(60, '-').c_str(), std::string(28, '-').c_str(),
                std::string(36, '-').c_str(), std::string(6, '-').c_str());
    for (const Row& r : rows)
        std::printf("| %-58s | %-26s | %-34s | %-4s |\n", r.figure.c_str(), r.measured.c_str(),
                    r.goal.c_str(), r.met ? "yes" : "NO");
    std::fflush(stdout);
}

std::string Fmt(const char* format, double a, double b = 0) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// Run in a child process: the memory of the log recordset, open on the empty table and then on
// the full one.
int MemoryChild(const std::string& file) {
    CDatabase db;
    db.OpenEx(Connect(file));
    db.ExecuteSQL(CKorvaneSet::CreateTableStatement("EMPTY"));
    long emptyRss = 0;
    {
        CKorvaneSet empty(&db);
        empty.m_strSort = "[DATE] DESC";
        empty.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement("EMPTY"),
                   CRecordset::useBookmarks);
        empty.CountRows();
        emptyRss = RssKiB();
    }
    CKorvaneSet log(&db);
    log.m_strSort = "[DATE] DESC";
    log.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement(kTable),
             CRecordset::useBookmarks);
    log.CountRows();
    CQsoRecord r;
    for (long i = 1; i <= log.CountRows(); i += 997) {
        log.SetAbsolutePosition(i);
        log.GetCurrentRecord(r);
    }
    const long fullRss = RssKiB();
    std::printf("%ld\n", fullRss - emptyRss);
    return 0;
}

double MemoryAboveEmpty(const char* self, const std::string& file) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFd[1], STDOUT_FILENO);
        close(pipeFd[0]);
        execl(self, self, "--memory", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFd[1]);
    char buffer[64] = {};
    const ssize_t got = read(pipeFd[0], buffer, sizeof buffer - 1);
    close(pipeFd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got > 0 ? std::atof(buffer) / 1024.0 : -1;
}

void RunSize(const char* self, long n, const std::filesystem::path& folder) {
    CLogGenerator generator;
    std::vector<CQsoRecord> rows;
    rows.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) rows.push_back(generator.Next());

    const std::string bareFile = (folder / ("bare-" + std::to_string(n) + ".db")).string();
    const std::string logFile = (folder / ("log-" + std::to_string(n) + ".db")).string();
    std::filesystem::remove(bareFile);
    std::filesystem::remove(logFile);

    std::vector<Row> out;

    // Adding every row through the recordset in one transaction.
    const double bareInsert = BareInsert(bareFile, rows);
    CDatabase db;
    db.OpenEx(Connect(logFile));
    db.ExecuteSQL(CKorvaneSet::CreateTableStatement(kTable));
    CKorvaneSet::EnsureIndexes(db, kTable);
    double setInsert = 0;
    {
        CKorvaneSet log(&db);
        log.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement(kTable),
                 CRecordset::useBookmarks);
        const auto start = Clock::now();
        CDbTransaction transaction(db);
        std::int32_t no = CKorvaneSet::NextNumber(db, kTable);
        for (const CQsoRecord& r : rows) log.AddRecord(r, no++);
        transaction.Commit();
        setInsert = Seconds(start);
    }
    out.push_back({"add rows through CKorvaneSet in one transaction",
                   Fmt("%.2f s (%.2fx bare)", setInsert, setInsert / bareInsert),
                   "within 1.5x of a bare INSERT", setInsert / bareInsert <= 1.5});

    // Opening the log sorted by date, and counting it.
    long walked = 0;
    double walk = BareRowidWalk(logFile, walked);
    walk = std::min(walk, BareRowidWalk(logFile, walked));
    CKorvaneSet log(&db);
    log.m_strSort = "[DATE] DESC";
    auto start = Clock::now();
    log.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement(kTable),
             CRecordset::useBookmarks);
    const long count = log.CountRows();
    const double open = Seconds(start);
    if (count != n || walked != n)
        std::fprintf(stderr, "row count %ld/%ld, expected %ld\n", count, walked, n);
    out.push_back({"open \"SELECT * FROM [t]\" by [DATE] DESC + CountRows",
                   Fmt("%.0f ms (%.2fx walk)", open * 1000, open / walk),
                   "1.5x rowid walk, <= 0.5 s", open / walk <= 1.5 && open <= 0.5});
    out.push_back(
        {"  bare rowid walk in date order (baseline)", Fmt("%.0f ms", walk * 1000), "", true});

    // Random rows, as a scrolled list visits them.
    CQsoRecord record;
    const int moves = 200000;
    start = Clock::now();
    for (int i = 0; i < moves; ++i) {
        log.SetAbsolutePosition(static_cast<long>(generator.Pick(static_cast<std::size_t>(n))) + 1);
        log.GetCurrentRecord(record);
    }
    const double move = Seconds(start) / moves * 1e6;
    out.push_back({"move to a random row + GetCurrentRecord", Fmt("%.2f us each", move),
                   "<= 20 us each", move <= 20});

    // What every save does.
    double save = 1e9;
    for (int i = 0; i < 5; ++i) {
        const CQsoRecord r = generator.Next();
        start = Clock::now();
        {
            CDbTransaction transaction(db);
            log.AddRecord(r, CKorvaneSet::NextNumber(db, kTable));
            transaction.Commit();
        }
        log.Requery();
        log.CountRows();
        save = std::min(save, Seconds(start));
    }
    out.push_back({"add one row, requery, CountRows",
                   Fmt("%.0f ms (%.2fx walk)", save * 1000, save / walk),
                   "within 2x of the rowid walk", save / walk <= 2.0});

    // Looking a station up.
    const int lookups = 1000;
    double lookupTotal = 0;
    long found = 0;
    for (int i = 0; i < lookups; ++i) {
        const std::string& call = generator.Calls()[generator.Pick(generator.Calls().size())];
        start = Clock::now();
        CKorvaneSet hits(&db);
        hits.Open(
            CRecordset::dynaset,
            "SELECT * FROM [JA1BENCH] WHERE [CALL]=" + SqlQuoteText(call) + " ORDER BY [DATE] DESC",
            CRecordset::useBookmarks);
        found += hits.CountRows();
        lookupTotal += Seconds(start);
    }
    const double lookup = lookupTotal / lookups * 1000;
    out.push_back({"\"WHERE [CALL]='...' ORDER BY [DATE] DESC\" open + count",
                   Fmt("%.3f ms (%.1f rows)", lookup, static_cast<double>(found) / lookups),
                   "<= 2 ms", lookup <= 2.0});

    log.Close();
    db.Close();
    const double memory = MemoryAboveEmpty(self, logFile);
    out.push_back({"memory with the log recordset open, above the empty log",
                   Fmt("%.1f MB", memory), "<= 64 MB", memory >= 0 && memory <= 64});

    Print(n, out);
    std::filesystem::remove(bareFile);
    std::filesystem::remove(logFile);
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
    for (long n : sizes) RunSize(argv[0], n, folder);
    std::filesystem::remove_all(folder);
    return 0;
}
