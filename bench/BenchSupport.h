#pragma once

// What the benchmarks of the document and the program share: the clock, a meter of the gaps
// between progress calls, an operator who accepts everything, a large log filled in one
// transaction, and bare SQLite connections for the baselines.

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchTable.h"
#include "LogGenerator.h"
#include "document/KorvaneDoc.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/ConnectString.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/dialect/AccessSql.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

inline constexpr const char* kCall = "JA1BENCH";

// The connection string of the SQLite database file the benchmarks' logs live in.
inline std::string SqliteConnect(const std::filesystem::path& file) {
    return "ODBC;Driver={SQLite3};Database=" + file.string() + ";";
}

// The longest stretch a run goes without calling its progress: from the meter's making to the
// first call, between two calls, and from the last call until Longest is asked.
class CGapMeter {
public:
    CGapMeter() : m_last(Clock::now()) {}
    void Tick() {
        const auto now = Clock::now();
        m_longest =
            std::max(m_longest, std::chrono::duration<double, std::milli>(now - m_last).count());
        m_last = now;
    }
    double Longest() {
        Tick();
        return m_longest;
    }

private:
    Clock::time_point m_last;
    double m_longest = 0;
};

// A table cell from a printf format with up to two numbers.
inline std::string Fmt(const char* format, double a, double b = 0) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}
inline constexpr const char* kSaveQuestion = "保存しますか？";

// Answers as an operator who accepts everything: the welcome dialog gets the bench's call
// sign and data source, every question its Yes. Messages go to the error stream. Any other
// dialog is closed with ｷｬﾝｾﾙ, or does what dialog does, which answers how it was closed.
class CBenchUi final : public IUiServices {
public:
    std::string connect;
    int saveQuestions = 0;
    std::function<int(CDialogModel&)> dialog;

    int MessageBox(const std::string& text, unsigned type) override {
        if (text == kSaveQuestion) ++saveQuestions;
        if ((type & mb::BUTTON_MASK) == mb::OK) std::fprintf(stderr, "message: %s\n", text.c_str());
        return (type & mb::BUTTON_MASK) == mb::OK ? IDOK : IDYES;
    }
    std::optional<std::string> ChooseOpenFile(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> ChooseSaveFile(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> ChooseDataSource() override { return connect; }
    int ShowDialog(CDialogModel& model) override {
        if (auto* welcome = dynamic_cast<CWelcomeModel*>(&model)) {
            welcome->SetCallSign(kCall);
            welcome->dataSource = connect;
            return IDOK;
        }
        return dialog ? dialog(model) : IDCANCEL;
    }
    void SetStatusText(const std::string&) override {}
    void PlaySound(const std::string&) override {}
    void PostToGui(std::function<void()> work) override { work(); }
};

// A fresh folder under the temporary folder that is the program folder while a benchmark runs
// (its Korvane.ini and Korvane.db lie there), with the accepting operator installed; both go
// when the benchmark ends.
class CBenchFolder {
public:
    explicit CBenchFolder(const std::string& prefix)
        : path(std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(getpid()))),
          connect(SqliteConnect(path / "Korvane.db")) {
        std::filesystem::create_directories(path);
        ui.connect = connect;
        SetUiServices(&ui);
        entered = chdir(path.c_str()) == 0;
    }
    ~CBenchFolder() {
        SetUiServices(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    CBenchFolder(const CBenchFolder&) = delete;
    CBenchFolder& operator=(const CBenchFolder&) = delete;

    std::string File(const char* name) const { return (path / name).string(); }

    const std::filesystem::path path;
    const std::string connect;
    CBenchUi ui;
    bool entered = false;
};

// The QSO table of kCall with n generated rows numbered from 1, each handed to seen; written in
// one transaction in the insert batches an import uses, so that a million rows reach a server
// in seconds (the built-in engine batches nothing).
template <typename Seen>
void FillLog(const std::string& connect, long n, CLogGenerator& generator, Seen&& seen) {
    CDatabase db;
    db.OpenEx(connect);
    db.ExecuteSQL(CKorvaneSet::CreateTableStatement(kCall));
    CKorvaneSet log(&db);
    log.OpenLog(kCall);
    CDbTransaction transaction(db);
    db.Engine().BeginInsertBatch();
    for (long i = 1; i <= n; ++i) {
        const CQsoRecord record = generator.Next();
        seen(i, record);
        log.AddRecord(record, static_cast<std::int32_t>(i));
    }
    db.Engine().EndInsertBatch();
    transaction.Commit();
}

// Writes the settings of a new log on the filled table, with search condition 4 made automatic
// for the measurements; answers the settings file's path, empty when the log could not be made.
inline std::string MakeBenchLogSettings() {
    CKorvaneDoc created;
    if (!created.OnNewDocument()) return {};
    const CSearchCondition& jccg = created.Search(4);
    created.SetSearch(4, jccg.caption, jccg.sql, jccg.capture, 1, jccg.sound);
    const std::string path = created.GetPathName();
    created.OnSaveDocument(path);
    return path;
}

inline void FillLog(const std::string& connect, long n, CLogGenerator& generator) {
    FillLog(connect, n, generator, [](long, const CQsoRecord&) {});
}

// The same with a generator of its own for n rows.
inline void FillGeneratedLog(const std::string& connect, long n) {
    CLogGenerator generator(n);
    FillLog(connect, n, generator);
}

// The resident memory of this process.
inline long RssKiB() { return StatusKiB("VmRSS"); }

// A bare SQLite connection set up as the program's engine sets up its own (32 MB page cache,
// write-ahead log, 3 s busy timeout), so that a baseline beside a figure differs from the
// program by the program's own work only. Any failure ends the benchmark: a baseline that did
// not run must not pass for a fast one.
class CBareDb {
public:
    explicit CBareDb(const std::string& file, const std::string& table = kCall)
        : m_table("[" + table + "]") {
        Check(sqlite3_open_v2(file.c_str(), &m_db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                              nullptr));
        sqlite3_busy_timeout(m_db, 3000);
        Exec("PRAGMA cache_size=-32768");
        Exec("PRAGMA journal_mode=WAL");
        // What the engine reads at every connect: the schema.
        Exec("SELECT count(*) FROM sqlite_master");
    }
    ~CBareDb() {
        for (sqlite3_stmt* stmt : m_statements) sqlite3_finalize(stmt);
        sqlite3_close_v2(m_db);
    }
    CBareDb(const CBareDb&) = delete;
    CBareDb& operator=(const CBareDb&) = delete;

    sqlite3* Handle() const { return m_db; }
    const std::string& Table() const { return m_table; }

    void Check(int rc) const {
        if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
        std::fprintf(stderr, "bare sqlite: %s\n",
                     m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        std::exit(2);
    }
    void Exec(const std::string& sql) {
        Check(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr));
    }

    // A statement prepared once and kept by its caller; reset and cleared for each use.
    sqlite3_stmt* Prepare(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        Check(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr));
        m_statements.push_back(stmt);
        return stmt;
    }
    // A statement its caller has finalized.
    void Forget(sqlite3_stmt* stmt) {
        m_statements.erase(std::remove(m_statements.begin(), m_statements.end(), stmt),
                           m_statements.end());
    }
    static sqlite3_stmt* Reset(sqlite3_stmt* stmt) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return stmt;
    }
    void BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
        if (text.empty())
            Check(sqlite3_bind_null(stmt, index));
        else
            Check(sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()),
                                    SQLITE_TRANSIENT));
    }

    // The log table and the indexes the program gives it, by the program's own statements.
    void CreateLogTable(const std::string& call = kCall) {
        Exec(CKorvaneSet::CreateTableStatement(call));
        for (const std::string& index : CKorvaneSet::IndexStatements(call)) Exec(index);
    }

    // One row as the program stores it: empty texts as NULL, the date as text.
    void InsertQso(const CQsoRecord& r, std::int32_t number) {
        if (m_insert == nullptr)
            m_insert = Prepare("INSERT INTO " + m_table +
                               " ([NO],[CALL],[PTBL],[DATE],[HIS],[MY],[FREQ],[MODE],[GL],[CODE],"
                               "[NAME],[QTH],[QSL],[SEND],[RCV],[REM1],[REM2]) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        sqlite3_stmt* stmt = Reset(m_insert);
        Check(sqlite3_bind_int(stmt, 1, number));
        int i = 2;
        BindText(stmt, i++, r.CALL);
        BindText(stmt, i++, r.PTBL);
        BindText(stmt, i++, r.DATE.IsValid() ? r.DATE.Format("%Y-%m-%d %H:%M:%S") : "");
        for (const std::string* s : {&r.HIS, &r.MY, &r.FREQ, &r.MODE, &r.GL, &r.CODE, &r.NAME,
                                     &r.QTH, &r.QSL, &r.SEND, &r.RCV, &r.REM1, &r.REM2})
            BindText(stmt, i++, *s);
        Check(sqlite3_step(stmt));
    }

    // One above the largest number, as a new row takes it.
    std::int32_t NextNumber() {
        if (m_next == nullptr)
            m_next = Prepare("SELECT [NO] FROM " + m_table + " ORDER BY [NO] DESC LIMIT 1");
        sqlite3_stmt* stmt = Reset(m_next);
        const int rc = sqlite3_step(stmt);
        Check(rc);
        const std::int32_t next = rc == SQLITE_ROW ? sqlite3_column_int(stmt, 0) + 1 : 1;
        sqlite3_reset(stmt);  // ends its read
        return next;
    }

    // The rowids a prepared statement gives, in its order; text binds each '?'.
    std::vector<sqlite3_int64> Keys(sqlite3_stmt* stmt,
                                    const std::vector<std::string>& binds = {}) {
        Reset(stmt);
        for (std::size_t b = 0; b < binds.size(); ++b)
            BindText(stmt, static_cast<int>(b) + 1, binds[b]);
        std::vector<sqlite3_int64> keys;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            keys.push_back(sqlite3_column_int64(stmt, 0));
        Check(rc);
        return keys;
    }
    // Every rowid in the log's order, newest first: what a requery of the log reads.
    std::vector<sqlite3_int64> DateWalk() {
        if (m_walk == nullptr)
            m_walk = Prepare("SELECT rowid FROM " + m_table + " ORDER BY [DATE] DESC");
        return Keys(m_walk);
    }

    // Reads every column of the row with that rowid as text, as a visit of a row does; answers
    // the bytes read (0: no such row).
    std::size_t ReadRow(sqlite3_int64 rowid) {
        if (m_row == nullptr) m_row = Prepare("SELECT * FROM " + m_table + " WHERE rowid=?");
        sqlite3_stmt* stmt = Reset(m_row);
        Check(sqlite3_bind_int64(stmt, 1, rowid));
        return ReadColumns(stmt);
    }
    // A text column of the row ReadColumns read last; empty for NULL or a number.
    const std::string& Value(int column) const {
        static const std::string none;
        return static_cast<std::size_t>(column) < m_values.size()
                   ? m_values[static_cast<std::size_t>(column)]
                   : none;
    }

    // Steps a statement once and reads every column of its row in its own type, texts copied
    // out as a reader keeps them, and resets it; answers the bytes read (0: no row).
    std::size_t ReadColumns(sqlite3_stmt* stmt) {
        const int rc = sqlite3_step(stmt);
        Check(rc);
        if (rc != SQLITE_ROW) {
            sqlite3_reset(stmt);
            return 0;
        }
        std::size_t bytes = 1;
        const int columns = sqlite3_column_count(stmt);
        m_values.resize(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            std::string& value = m_values[static_cast<std::size_t>(c)];
            switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_NULL:
                    value.clear();
                    break;
                case SQLITE_INTEGER:
                    value.clear();
                    bytes += sqlite3_column_int64(stmt, c) != 0 ? 8 : 1;
                    break;
                case SQLITE_FLOAT:
                    value.clear();
                    bytes += sqlite3_column_double(stmt, c) != 0 ? 8 : 1;
                    break;
                default: {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, c));
                    value.assign(text, size);
                    bytes += size;
                }
            }
        }
        sqlite3_reset(stmt);
        return bytes;
    }

    // The baseline of a save: the next number, one INSERT in a transaction, and the rowids in
    // date order read again; answers the new row count.
    long SaveAndWalk(const CQsoRecord& r) {
        Exec("BEGIN IMMEDIATE");
        InsertQso(r, NextNumber());
        Exec("COMMIT");
        return static_cast<long>(DateWalk().size());
    }

private:
    sqlite3* m_db = nullptr;
    std::string m_table;
    std::vector<sqlite3_stmt*> m_statements;
    std::vector<std::string> m_values;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_next = nullptr;
    sqlite3_stmt* m_walk = nullptr;
    sqlite3_stmt* m_row = nullptr;
};

// A figure with its name and unit, the rest to be filled in.
// A schema of the benchmark's own on the PostgreSQL server of KORVANE_PG_CONNECT (server), made
// now, so that nothing of the server's other tables is touched; answers the connection string
// that works in it. A log's settings keep no password: the role's is written to PostgreSQL's
// password file in folder, where every document opened meanwhile finds it, as an operator's
// program on a shared log does. Empty when the file cannot be written.
inline std::string PostgresBenchSchema(const char* server, const std::string& schema,
                                       const CBenchFolder& folder) {
    std::string pg = server;
    if (pg.back() != ';') pg += ';';
    {
        CDatabase admin;
        admin.OpenEx(pg);
        admin.ExecuteSQL("CREATE SCHEMA [" + schema + "]");
    }
    const CConnectString parsed = CConnectString::Parse(pg);
    const std::string passwords = folder.File("pgpass");
    FILE* file = std::fopen(passwords.c_str(), "w");
    if (file == nullptr) return {};
    std::fprintf(file, "%s:%s:%s:%s:%s\n", parsed.Get("Server").c_str(), parsed.Get("Port").c_str(),
                 parsed.Get("Database").c_str(), parsed.Get("Uid").c_str(),
                 parsed.Get("PWD").c_str());
    std::fclose(file);
    ::chmod(passwords.c_str(), 0600);
    ::setenv("PGPASSFILE", passwords.c_str(), 1);
    return pg + "ConnSettings=SET search_path TO " + schema + ";";
}

inline Figure NewFigure(std::string name, std::string unit) {
    Figure f;
    f.name = std::move(name);
    f.unit = std::move(unit);
    return f;
}

// A statement of the program as bare SQLite runs it: the same text the engine makes of it (its
// date forms and index ranges), with the program's LIKE, which knows "[A-Z]", written as the
// GLOB that SQLite knows. The codes, modes and frequencies of the log hold no lower-case
// letters, so both select the same rows.
inline std::string BareStatement(const std::string& sql) {
    std::string text = SqlAddLikeRanges(SqlRewriteAccessForms(sql));
    static const std::regex like(R"(\blike\s+'((?:[^']|'')*)')", std::regex::icase);
    std::string out;
    auto begin = std::sregex_iterator(text.begin(), text.end(), like);
    std::size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        out += text.substr(last, static_cast<std::size_t>(it->position()) - last);
        std::string pattern = (*it)[1];
        for (char& c : pattern) {
            if (c == '%') c = '*';
            if (c == '_') c = '?';
        }
        out += "GLOB '" + pattern + "'";
        last = static_cast<std::size_t>(it->position() + it->length());
    }
    return out + text.substr(last);
}

// "SELECT * FROM t WHERE c [ORDER BY o]" as the rowids the program's keyset reads.
inline std::string KeysOf(const std::string& sql) {
    const std::optional<CPlainSelect> select = SqlParsePlainSelect(sql);
    if (!select) {
        std::fprintf(stderr, "not a plain select: %s\n", sql.c_str());
        std::exit(2);
    }
    std::string keys = "SELECT rowid FROM " + select->table;
    if (!select->where.empty()) keys += " WHERE " + select->where;
    return keys + " ORDER BY " + (select->orderBy.empty() ? "rowid" : select->orderBy);
}

// What a search of the program does in bare SQLite: its rowids, and its first row read.
inline long BareSearch(CBareDb& bare, const std::string& sql) {
    sqlite3_stmt* stmt = bare.Prepare(KeysOf(BareStatement(sql)));
    const auto keys = bare.Keys(stmt);
    if (!keys.empty()) bare.ReadRow(keys.front());
    sqlite3_finalize(stmt);
    bare.Forget(stmt);
    return static_cast<long>(keys.size());
}

// What the document's move does in bare SQLite: the row by rowid, then the automatic searches
// for its call (and, where it has them, its code, mode and band). False when the row is gone.
inline bool BareMove(CKorvaneDoc& doc, CBareDb& bare, sqlite3_int64 rowid) {
    enum : int { colCALL = 1, colFREQ = 6, colMODE = 7, colCODE = 9 };
    if (bare.ReadRow(rowid) == 0) return false;
    CQsoRecord row;
    row.CALL = bare.Value(colCALL);
    row.FREQ = bare.Value(colFREQ);
    row.MODE = bare.Value(colMODE);
    row.CODE = bare.Value(colCODE);
    for (int c = 0; c < CKorvaneDoc::kSearches; ++c) {
        const CSearchCondition& search = doc.Search(c);
        if (search.autoSearch == 0 || search.sql.empty()) continue;
        if (const auto sql = search.Expand(row, kCall)) BareSearch(bare, *sql);
    }
    return true;
}

// Whether every check of the figures held: a benchmark whose results are wrong fails, one that
// is slow says so in its table.
inline bool ChecksHold(const std::vector<Figure>& figures) {
    return std::all_of(figures.begin(), figures.end(), [](const Figure& f) { return f.checked; });
}

// Runs each of the measurements in turn, runs times over, so that a slow spell of the machine
// falls on both a figure and its baseline rather than on one of them.
template <typename... Steps>
void Alternate(int runs, Steps&&... steps) {
    for (int run = 0; run < runs; ++run) (steps(run), ...);
}

}  // namespace bench
