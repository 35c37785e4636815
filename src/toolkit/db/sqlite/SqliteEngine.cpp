#include "toolkit/db/sqlite/SqliteEngine.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "toolkit/db/ConnectString.h"
#include "toolkit/db/CursorBases.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvText.h"

namespace {

// Errors that say the statement or the schema is wrong answer the general error, as an ODBC
// driver does; errors of the file itself (locked, unreadable, not a database) answer a code of
// their own, so that nobody is offered to create a table because the disk failed.
int RetCodeOf(int sqliteCode) {
    switch (sqliteCode & 0xFF) {
        case SQLITE_ERROR:
        case SQLITE_CONSTRAINT:
        case SQLITE_MISMATCH:
        case SQLITE_RANGE:
        case SQLITE_TOOBIG:
        case SQLITE_SCHEMA:
        case SQLITE_ABORT:
            return SQL_ERROR;
        default:
            return DB_ERROR_ENGINE_FAILURE;
    }
}

// SQLite's primary code names the cause; its general error says it only in words.
DbCause CauseOf(int code, std::string_view message) {
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DbCause::locked;
        case SQLITE_FULL:
            return DbCause::full;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            return DbCause::readOnly;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_IOERR:
            return DbCause::damaged;
        case SQLITE_ERROR:
            if (message.find("syntax error") != std::string_view::npos ||
                message.find("incomplete input") != std::string_view::npos ||
                message.find("unrecognized token") != std::string_view::npos)
                return DbCause::syntax;
            if (message.find("no such table") != std::string_view::npos ||
                message.find("no such column") != std::string_view::npos)
                return DbCause::missingObject;
            return DbCause::unknown;
        default:
            return DbCause::unknown;
    }
}

[[noreturn]] void ThrowError(sqlite3* db, int code) {
    if (db != nullptr && (code & 0xFF) == SQLITE_READONLY) {
        // The file, its folder or its media cannot be written: the log was opened to be read.
        const char* file = sqlite3_db_filename(db, "main");
        throw CDBException(RetCodeOf(code), std::string("データベース ") +
                                                (file != nullptr ? file : "") +
                                                " は読み取り専用のため書き込めません。");
    }
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    CDBException e(RetCodeOf(code), message);
    e.m_cause = CauseOf(code, message);
    throw e;
}

// A path as the file name of an SQLite URI: "%", "?" and "#" (and anything not printable
// ASCII) written as %XX.
std::string UriPath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file:";
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == '%' || c == '?' || c == '#') {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// A switch of the connection string, as the SQLite ODBC driver reads one.
bool IsTrue(std::string_view value) {
    for (const char* yes : {"1", "yes", "on", "true"})
        if (OrvEqualsNoCase(value, yes)) return true;
    return false;
}

void Exec(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) ThrowError(db, rc);
}

// A prepared statement, finalised when it goes.
class CStatement {
public:
    CStatement() = default;
    CStatement(sqlite3* db, std::string_view sql) : m_db(db) {
        const char* tail = nullptr;
        const int rc =
            sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, &tail);
        if (rc != SQLITE_OK) ThrowError(db, rc);
        if (m_stmt == nullptr) throw CDBException(SQL_ERROR, "SQL 文がありません。");
    }
    ~CStatement() { sqlite3_finalize(m_stmt); }
    CStatement(CStatement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt) {
        other.m_stmt = nullptr;
    }
    CStatement& operator=(CStatement&& other) noexcept {
        std::swap(m_db, other.m_db);
        std::swap(m_stmt, other.m_stmt);
        return *this;
    }

    sqlite3_stmt* get() const { return m_stmt; }
    explicit operator bool() const { return m_stmt != nullptr; }

    // One step: true for a row, false when done.
    bool Step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        sqlite3_reset(m_stmt);
        ThrowError(m_db, rc);
    }
    void Reset() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    void Bind(int index, const CDbParamValue& value) {
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::monostate>(value)) {
            rc = sqlite3_bind_null(m_stmt, index);
        } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
            rc = sqlite3_bind_int64(m_stmt, index, *i);
        } else if (const auto* d = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(m_stmt, index, *d);
        } else if (const auto* date = std::get_if<CDbDateTime>(&value)) {
            char text[19];
            DbDateTimeText(*date, text);
            rc = sqlite3_bind_text(m_stmt, index, text, sizeof text, SQLITE_TRANSIENT);
        } else {
            const auto& s = std::get<std::string_view>(value);
            rc = sqlite3_bind_text(m_stmt, index, s.data(), static_cast<int>(s.size()),
                                   SQLITE_STATIC);
        }
        if (rc != SQLITE_OK) ThrowError(m_db, rc);
    }

    void ReadRow(std::vector<CDbValue>& row) const {
        const int n = sqlite3_column_count(m_stmt);
        row.resize(static_cast<std::size_t>(n));
        for (int c = 0; c < n; ++c) {
            CDbValue& v = row[static_cast<std::size_t>(c)];
            switch (sqlite3_column_type(m_stmt, c)) {
                case SQLITE_INTEGER:
                    v = sqlite3_column_int64(m_stmt, c);
                    break;
                case SQLITE_FLOAT:
                    v = sqlite3_column_double(m_stmt, c);
                    break;
                case SQLITE_NULL:
                    v = std::monostate{};
                    break;
                default: {
                    const auto* text = sqlite3_column_text(m_stmt, c);
                    const int bytes = sqlite3_column_bytes(m_stmt, c);
                    if (auto* s = std::get_if<std::string>(&v)) {
                        s->assign(reinterpret_cast<const char*>(text),
                                  static_cast<std::size_t>(bytes));
                    } else {
                        v = std::string(reinterpret_cast<const char*>(text),
                                        static_cast<std::size_t>(bytes));
                    }
                }
            }
        }
    }

    std::vector<std::string> ColumnNames() const {
        std::vector<std::string> names;
        const int n = sqlite3_column_count(m_stmt);
        for (int c = 0; c < n; ++c) {
            const char* name = sqlite3_column_name(m_stmt, c);
            names.emplace_back(name != nullptr ? name : "");
        }
        return names;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// Access LIKE: like(pattern, text) and like(pattern, text, escape). The compiled pattern is kept
// with the statement while the pattern argument stays the same.
void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    char32_t escape = 0;
    if (argc == 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
        const auto* e = sqlite3_value_text(argv[2]);
        if (e != nullptr && e[0] != 0) escape = e[0];
    }
    const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string_view patternText(pattern,
                                       static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
    auto* compiled = static_cast<CLikePattern*>(sqlite3_get_auxdata(ctx, 0));
    if (compiled == nullptr || compiled->Text() != patternText || argc == 3) {
        compiled = new CLikePattern(patternText, escape);
        sqlite3_set_auxdata(ctx, 0, compiled,
                            [](void* p) { delete static_cast<CLikePattern*>(p); });
        // set_auxdata may already have deleted it when memory ran out.
        compiled = static_cast<CLikePattern*>(sqlite3_get_auxdata(ctx, 0));
        if (compiled == nullptr) {
            sqlite3_result_int(
                ctx, CLikePattern(patternText, escape)
                         .Matches(reinterpret_cast<const char*>(sqlite3_value_text(argv[1]))));
            return;
        }
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    sqlite3_result_int(ctx, compiled->Matches(std::string_view(
                                text, static_cast<std::size_t>(sqlite3_value_bytes(argv[1])))));
}

std::string JoinColumns(const std::vector<CDbParam>& values) {
    std::string key;
    for (const auto& p : values) {
        key += p.column;
        key += '\x1F';
    }
    return key;
}

// Whether the values name the columns of key (as JoinColumns joins them), in order: checked for
// every row inserted, without a text made for it.
bool NamesColumns(const std::vector<CDbParam>& values, std::string_view key) {
    for (const auto& p : values) {
        const std::size_t n = p.column.size();
        if (key.size() <= n || key.substr(0, n) != p.column || key[n] != '\x1F') return false;
        key.remove_prefix(n + 1);
    }
    return key.empty();
}

// What a connection and its cursors share. Visiting rows one statement at a time would take
// and drop the file's read lock for every row, which costs more than reading the row; so in
// write-ahead-log mode, between changes, the connection keeps one read transaction open while
// rows are visited (it blocks no other program there) and ends it before anything that writes,
// begins a transaction or must see the file as it is now.
struct CSession {
    sqlite3* db = nullptr;
    bool wal = false;
    bool holdingRead = false;
    // Transactions rolled back on the connection, whoever rolled them back (the program or
    // SQLite itself after an I/O error): what was written in them is gone again.
    std::uint64_t rollbacks = 0;

    // The busy handler's (WaitForLock): how long a statement waits for a lock another program
    // holds, when the present wait began, and the spread of its tries.
    std::chrono::milliseconds busyTimeout{0};
    std::chrono::steady_clock::time_point busySince;
    std::minstd_rand busyJitter{std::random_device{}()};

    // Statements that cursors run for a moment and reset, prepared once for the connection
    // rather than for every cursor: a search opens a cursor of its own for every look-up.
    std::unordered_map<std::string, CStatement> shared;

    CStatement& Shared(const std::string& sql) {
        auto found = shared.find(sql);
        if (found == shared.end()) found = shared.emplace(sql, CStatement(db, sql)).first;
        return found->second;
    }

    // A cursor that outlives its connection must not touch the closed handle.
    void RequireOpen() const {
        if (db == nullptr)
            throw CDBException(DB_ERROR_NOT_CONNECTED, "データベースとの接続は閉じられています。");
    }

    void HoldRead() {
        if (db == nullptr || !wal || holdingRead || sqlite3_get_autocommit(db) == 0) return;
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) holdingRead = true;
    }
    void ReleaseRead() {
        if (!holdingRead || db == nullptr) return;
        holdingRead = false;
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
};

// Waits for a lock another program holds, trying again every one or two milliseconds until the
// session's timeout. SQLite's own busy timeout sleeps ever longer, up to 100 ms between tries,
// and a program that saves again at once has taken the lock back long before such a sleeper
// wakes: of two programs saving as fast as they can, one then waits out the whole timeout and
// fails. Short, uneven tries find the moments between the other program's transactions.
int WaitForLock(void* arg, int tries) {
    auto& session = *static_cast<CSession*>(arg);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0) session.busySince = now;
    if (now - session.busySince >= session.busyTimeout) return 0;
    std::uniform_int_distribution<int> pause(500, 1500);
    std::this_thread::sleep_for(std::chrono::microseconds(pause(session.busyJitter)));
    return 1;
}

void SetBusyTimeout(CSession& session, sqlite3* db, std::chrono::milliseconds timeout) {
    session.busyTimeout = timeout;
    sqlite3_busy_handler(db, WaitForLock, &session);
}

// A check and a write that must be one transaction: inside the caller's transaction they are
// part of it; outside one they get their own, which takes the write lock first (waiting for it)
// so that nothing changes between the check and the write, and is rolled back unless committed.
class CWriteScope {
public:
    explicit CWriteScope(sqlite3* db) : m_db(db) {
        if (sqlite3_get_autocommit(db) == 0) return;
        Exec(db, "BEGIN IMMEDIATE");
        m_own = true;
    }
    ~CWriteScope() {
        if (m_own) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    CWriteScope(const CWriteScope&) = delete;
    CWriteScope& operator=(const CWriteScope&) = delete;

    void Commit() {
        if (!m_own) return;
        Exec(m_db, "COMMIT");  // a failed commit is rolled back when the scope goes
        m_own = false;
    }

private:
    sqlite3* m_db;
    bool m_own = false;
};

// Reads that must see one state of the file. Inside a transaction they do; in write-ahead-log
// mode the held read serves, and stays; otherwise they get a read transaction of their own.
class COneRead {
public:
    explicit COneRead(CSession& session) : m_db(session.db) {
        if (sqlite3_get_autocommit(m_db) == 0) return;
        session.HoldRead();
        if (session.holdingRead) return;
        m_own = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~COneRead() {
        if (m_own && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    COneRead(const COneRead&) = delete;
    COneRead& operator=(const COneRead&) = delete;

private:
    sqlite3* m_db;
    bool m_own = false;
};

// The order of a keyset as terms of plain columns, so that a row can be put into its place
// among keys already in order. Only orders SQLite compares by the values as stored are taken:
// plain columns (or rowid), ASC or DESC, no collation but the binary one.
class CKeyOrder {
public:
    // Empty (no order to keep) when the order is not one of those.
    static std::optional<CKeyOrder> Of(sqlite3* db, const std::string& table,
                                       const std::string& orderBy) {
        const std::string name = Unquoted(table);
        if (name.empty()) return std::nullopt;
        CKeyOrder order;
        std::string columns;
        for (std::string_view rest = orderBy; !rest.empty();) {
            const std::size_t comma = TopLevelComma(rest);
            std::string_view term = Trim(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            bool descending = false;
            if (const std::size_t blank = term.find_last_of(" \t\r\n");
                blank != std::string_view::npos) {
                const std::string_view word = term.substr(blank + 1);
                if (OrvEqualsNoCase(word, "DESC"))
                    descending = true;
                else if (!OrvEqualsNoCase(word, "ASC"))
                    return std::nullopt;
                term = Trim(term.substr(0, blank));
            }
            const std::string column = Unquoted(term);
            if (column.empty()) return std::nullopt;
            if (!OrvEqualsNoCase(column, "rowid")) {
                const char* collation = nullptr;
                if (sqlite3_table_column_metadata(db, nullptr, name.c_str(), column.c_str(),
                                                  nullptr, &collation, nullptr, nullptr,
                                                  nullptr) != SQLITE_OK ||
                    collation == nullptr || !OrvEqualsNoCase(collation, "BINARY"))
                    return std::nullopt;
            }
            order.m_descending.push_back(descending);
            order.m_lastIsKey = OrvEqualsNoCase(column, "rowid");
            columns += (columns.empty() ? "" : ",") + SqlQuoteName(column);
        }
        if (order.m_descending.empty()) return std::nullopt;
        order.m_valuesSql = "SELECT " + columns + " FROM " + table + " WHERE rowid=?";
        return order;
    }

    // The statement that answers a row's values of the order's terms by its rowid.
    const std::string& ValuesSql() const { return m_valuesSql; }
    // What orders rows of equal values as Compare does, to append to the ORDER BY.
    std::string KeyTieBreak() const {
        if (m_lastIsKey) return {};
        return m_descending.back() ? ", rowid DESC" : ", rowid";
    }

    // Negative when row a comes before row b; rows of equal values in the order of their keys,
    // the way the last term goes.
    int Compare(const std::vector<CDbValue>& a, std::int64_t keyA, const std::vector<CDbValue>& b,
                std::int64_t keyB) const {
        for (std::size_t i = 0; i < m_descending.size(); ++i) {
            const int c = CompareValues(a[i], b[i]);
            if (c != 0) return m_descending[i] ? -c : c;
        }
        const int c = keyA < keyB ? -1 : keyA > keyB ? 1 : 0;
        return m_descending.back() ? -c : c;
    }

private:
    // SQLite's order of stored values: NULL, then numbers by value, then texts and blobs by
    // their bytes.
    static int CompareValues(const CDbValue& a, const CDbValue& b) {
        const auto rank = [](const CDbValue& v) {
            if (std::holds_alternative<std::monostate>(v)) return 0;
            if (std::holds_alternative<std::int64_t>(v) || std::holds_alternative<double>(v))
                return 1;
            return 2;
        };
        if (rank(a) != rank(b)) return rank(a) < rank(b) ? -1 : 1;
        if (rank(a) == 0) return 0;
        if (rank(a) == 1) {
            if (std::holds_alternative<std::int64_t>(a) &&
                std::holds_alternative<std::int64_t>(b)) {
                const auto x = std::get<std::int64_t>(a), y = std::get<std::int64_t>(b);
                return x < y ? -1 : x > y ? 1 : 0;
            }
            const auto number = [](const CDbValue& v) {
                return std::holds_alternative<double>(v)
                           ? std::get<double>(v)
                           : static_cast<double>(std::get<std::int64_t>(v));
            };
            const double x = number(a), y = number(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const std::string_view x = Bytes(a), y = Bytes(b);
        const int c = x.compare(y);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    static std::string_view Bytes(const CDbValue& v) {
        if (const auto* text = std::get_if<std::string>(&v)) return *text;
        return {};
    }

    static std::string_view Trim(std::string_view text) {
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos) return {};
        const std::size_t last = text.find_last_not_of(" \t\r\n");
        return text.substr(first, last - first + 1);
    }
    // The first comma outside brackets, quotes and parentheses.
    static std::size_t TopLevelComma(std::string_view text) {
        int depth = 0;
        char quote = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '[') {
                quote = ']';
            } else if (c == '\'' || c == '"' || c == '`') {
                quote = c;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                --depth;
            } else if (c == ',' && depth == 0) {
                return i;
            }
        }
        return std::string_view::npos;
    }
    // A name alone, brackets or double quotes taken off; empty for anything else.
    static std::string Unquoted(std::string_view text) {
        text = Trim(text);
        if (text.size() >= 2 && ((text.front() == '[' && text.back() == ']') ||
                                 (text.front() == '"' && text.back() == '"'))) {
            const std::string_view inner = text.substr(1, text.size() - 2);
            if (inner.find_first_of("[]\"") != std::string_view::npos) return {};
            return std::string(inner);
        }
        for (const char c : text)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return {};
        if (text.empty() || std::isdigit(static_cast<unsigned char>(text.front()))) return {};
        return std::string(text);
    }

    std::vector<bool> m_descending;
    bool m_lastIsKey = false;
    std::string m_valuesSql;
};

// Without an order, SQLite may walk any covering index; the table's own order is the order a
// plain select gives.
std::string OrderByOf(const CPlainSelect& select) {
    return select.orderBy.empty() ? std::string("rowid") : select.orderBy;
}

// The statement that walks a keyset's keys in its order.
std::string KeyWalkSql(const CPlainSelect& select, const std::optional<CKeyOrder>& order) {
    std::string keySql = "SELECT rowid FROM " + select.table;
    if (!select.where.empty()) keySql += " WHERE " + select.where;
    // Rows of equal values come in the order of their keys, so that a walk and a row put into
    // its place agree (an index on the column walks them so already).
    return keySql + " ORDER BY " + OrderByOf(select) +
           (order ? order->KeyTieBreak() : std::string());
}

// The walk of a whole table's keys, begun before the cursor that needs them is opened: opening
// a large log spends most of its time walking the keys, and the walk can run on a thread and a
// connection of its own while the program builds its window. The first keyset cursor over the
// same statement on the same file takes the keys, as long as nothing was committed to the file
// since the walk began (the walk's connection writes nothing, so its data version moves with
// every commit of any other, this program's own included); otherwise they are dropped and the
// cursor walks itself.
class CKeysAhead {
public:
    static CKeysAhead& Instance() {
        static CKeysAhead instance;
        return instance;
    }
    ~CKeysAhead() { Drop(Release()); }

    // Begins the walk of the keys of a plain select of a whole table (text as the engine runs
    // it) on the file; one walk at a time, a new one replaces the last.
    void Start(std::string file, const std::string& text) {
        std::optional<CPlainSelect> select = SqlParsePlainSelect(text);
        if (!select || !select->where.empty()) return;
        auto walk = std::make_unique<CWalk>();
        walk->table = select->table;
        walk->orderBy = OrderByOf(*select);
        CWalk* raw = walk.get();
        raw->thread = std::thread(
            [raw, file = std::move(file), select = std::move(*select)] { raw->Run(file, select); });
        std::unique_ptr<CWalk> previous;
        {
            const std::lock_guard lock(m_mutex);
            previous = std::exchange(m_walk, std::move(walk));
        }
        Drop(std::move(previous));
    }

    // Moves the keys walked ahead into keys when they are those of the select on the file of
    // db and still true, and answers whether it did. A walk of another statement is left for
    // its own cursor; one of this statement is over either way.
    bool Take(sqlite3* db, const CPlainSelect& select, const std::string& keySql,
              std::vector<std::int64_t>& keys) {
        std::unique_ptr<CWalk> walk;
        {
            const std::lock_guard lock(m_mutex);
            if (!m_walk || m_walk->table != select.table || m_walk->orderBy != OrderByOf(select) ||
                !select.where.empty())
                return false;
            walk = std::move(m_walk);
        }
        walk->thread.join();
        const char* own = sqlite3_db_filename(db, "main");
        const char* walked = walk->db != nullptr ? sqlite3_db_filename(walk->db, "main") : nullptr;
        const bool same = walk->walked && own != nullptr && walked != nullptr &&
                          std::string_view(own) == walked && walk->keySql == keySql &&
                          walk->DataVersion() == walk->version;
        if (same) {
            keys = std::move(walk->keys);
            ++m_taken;
        }
        return same;
    }

private:
    struct CWalk {
        std::string table;
        std::string orderBy;
        std::thread thread;
        sqlite3* db = nullptr;
        sqlite3_int64 version = -1;
        std::string keySql;
        std::vector<std::int64_t> keys;
        bool walked = false;

        ~CWalk() { sqlite3_close_v2(db); }

        sqlite3_int64 DataVersion() const {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_int64 value = -2;
            if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &stmt, nullptr) == SQLITE_OK &&
                sqlite3_step(stmt) == SQLITE_ROW)
                value = sqlite3_column_int64(stmt, 0);
            sqlite3_finalize(stmt);
            return value;
        }

        void Run(const std::string& file, const CPlainSelect& select) {
            const int mode =
                ::access(file.c_str(), W_OK) == 0 ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
            if (sqlite3_open_v2(file.c_str(), &db, mode | SQLITE_OPEN_NOMUTEX, nullptr) !=
                SQLITE_OK)
                return;
            // The program's own connection opens meanwhile, and may be the one that reads the
            // write-ahead log's index first: a moment's wait, not a walk lost.
            sqlite3_busy_timeout(db, 2000);
            // Read before the walk: a commit after this moment, even one during the walk,
            // makes the keys suspect.
            version = DataVersion();
            if (version < 0) return;
            keySql = KeyWalkSql(select, CKeyOrder::Of(db, select.table, OrderByOf(select)));
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, keySql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
                sqlite3_finalize(stmt);
                return;
            }
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                if (sqlite3_column_type(stmt, 0) != SQLITE_INTEGER) break;
                keys.push_back(sqlite3_column_int64(stmt, 0));
            }
            sqlite3_finalize(stmt);
            walked = rc == SQLITE_DONE;
            if (!walked) keys = {};
        }
    };

    std::unique_ptr<CWalk> Release() {
        const std::lock_guard lock(m_mutex);
        return std::move(m_walk);
    }
    static void Drop(std::unique_ptr<CWalk> walk) {
        if (walk && walk->thread.joinable()) walk->thread.join();
    }

    std::mutex m_mutex;
    std::unique_ptr<CWalk> m_walk;

public:
    std::atomic<std::uint64_t> m_taken{0};
};

// Rows read through their keys: a requery reads only the rowids, in order; a row's columns are
// read when it is visited. A bookmark is the rowid, so it stays on its row across a requery.
//
// A rowid can come back: SQLite gives a new row one more than the largest rowid there is, so
// when another program deletes the last rows of the table, its next insert takes a key this
// keyset still holds for a row that is gone. An update or delete of one row therefore checks
// the row's values as read (IDbCursor::Update). The set-wise delete has no values to compare;
// it keeps the table's last rows instead (the anchors): while one of them is still there as it
// was read, the table's largest rowid never fell below it, so no row added since has a key at
// or below it, and such keys still name the rows this keyset read or none at all.
class CKeysetCursor final : public IDbCursor {
public:
    CKeysetCursor(std::shared_ptr<CSession> session, const CPlainSelect& select, bool readOnly)
        : m_session(session), m_db(session->db), m_table(select.table), m_readOnly(readOnly) {
        sqlite3* db = m_db;
        // A filter is evaluated again by every walk (it may name the clock); only a whole
        // table's keys are kept in order between walks.
        if (select.where.empty()) m_order = CKeyOrder::Of(db, select.table, OrderByOf(select));
        m_select = select;
        m_keySql = KeyWalkSql(select, m_order);
        m_keyStmt = CStatement(db, m_keySql);
        m_rowStmt = CStatement(
            db, "SELECT " + select.selectList + " FROM " + select.table + " WHERE rowid=?");
        m_anchorsSql = "SELECT rowid, * FROM " + select.table + " ORDER BY rowid DESC LIMIT " +
                       std::to_string(kAnchors);
        m_anchorSql = "SELECT rowid, * FROM " + select.table + " WHERE rowid=?";
        m_columns = m_rowStmt.ColumnNames();
        if (m_order) m_orderStmt = CStatement(db, m_order->ValuesSql());
        Requery();
    }

    CursorKind Kind() const override { return CursorKind::keyset; }
    bool IsUpdatable() const override { return !m_readOnly; }
    const std::vector<std::string>& ColumnNames() const override { return m_columns; }
    long RowCount() const override { return static_cast<long>(m_keys.size()); }
    bool IsCountFinal() const override { return true; }

    FetchResult Fetch(long index, std::vector<CDbValue>& row) override {
        if (index < 0 || index >= RowCount()) return FetchResult::end;
        if (m_deleted.count(m_keys[static_cast<std::size_t>(index)]) != 0)
            return FetchResult::deleted;
        m_session->RequireOpen();
        m_session->HoldRead();
        return ReadKey(m_rowStmt, m_keys[static_cast<std::size_t>(index)], row)
                   ? FetchResult::row
                   : FetchResult::deleted;
    }

    CDbBookmark Bookmark(long index) const override {
        if (index < 0 || index >= RowCount()) return {};
        return {m_keys[static_cast<std::size_t>(index)], true};
    }

    long FindBookmark(const CDbBookmark& bookmark, long hint) const override {
        if (!bookmark.valid) return -1;
        if (hint >= 0 && hint < RowCount() &&
            m_keys[static_cast<std::size_t>(hint)] == bookmark.value)
            return hint;
        for (std::size_t i = 0; i < m_keys.size(); ++i)
            if (m_keys[i] == bookmark.value) return static_cast<long>(i);
        return -1;
    }

    void Insert(const std::vector<CDbParam>& values) override {
        CheckUpdatable();
        m_session->RequireOpen();
        m_session->ReleaseRead();
        if (!m_insertStmt || !NamesColumns(values, m_insertKey)) {
            std::string sql = "INSERT INTO " + m_table + " (";
            std::string marks;
            for (std::size_t i = 0; i < values.size(); ++i) {
                sql += (i ? "," : "") + SqlQuoteName(values[i].column);
                marks += i ? ",?" : "?";
            }
            sql += ") VALUES (" + marks + ")";
            m_insertStmt = CStatement(m_db, sql);
            m_insertKey = JoinColumns(values);
        }
        Run(m_insertStmt, values, std::nullopt);
        NoteChanges(sqlite3_changes64(m_db));
        m_added.push_back(sqlite3_last_insert_rowid(m_db));
    }

    void Update(long index, const std::vector<CDbParam>& values,
                const std::vector<CDbValue>& asRead) override {
        CheckUpdatable();
        CheckRow(index);
        m_session->RequireOpen();
        m_session->ReleaseRead();
        const std::string columns = JoinColumns(values);
        if (!m_updateStmt || columns != m_updateKey) {
            std::string sql = "UPDATE " + m_table + " SET ";
            for (std::size_t i = 0; i < values.size(); ++i)
                sql += (i ? "," : "") + SqlQuoteName(values[i].column) + "=?";
            sql += " WHERE rowid=?";
            m_updateStmt = CStatement(m_db, sql);
            m_updateKey = columns;
        }
        const std::int64_t key = m_keys[static_cast<std::size_t>(index)];
        CWriteScope write(m_db);
        RequireAsRead(key, asRead);
        Run(m_updateStmt, values, key);
        if (sqlite3_changes(m_db) != 1) ThrowRowChanged();
        write.Commit();
        NoteChanges(1);
        m_edited.push_back(key);
    }

    void Delete(long index, const std::vector<CDbValue>& asRead) override {
        CheckUpdatable();
        CheckRow(index);
        m_session->RequireOpen();
        m_session->ReleaseRead();
        if (!m_deleteStmt)
            m_deleteStmt = CStatement(m_db, "DELETE FROM " + m_table + " WHERE rowid=?");
        const std::int64_t key = m_keys[static_cast<std::size_t>(index)];
        CWriteScope write(m_db);
        RequireAsRead(key, asRead);
        Run(m_deleteStmt, {}, key);
        if (sqlite3_changes(m_db) != 1) ThrowRowChanged();
        write.Commit();
        NoteChanges(1);
        m_deleted.insert(key);
    }

    // A bookmark is the rowid: the rows go by IN lists of rowids, in rowid order, so that each
    // statement works on rows that lie near one another in the table.
    void DeleteBookmarks(std::span<const CDbBookmark> bookmarks) override {
        CheckUpdatable();
        m_session->RequireOpen();
        m_session->ReleaseRead();
        std::vector<std::int64_t> keys;
        keys.reserve(bookmarks.size());
        for (const CDbBookmark& bookmark : bookmarks)
            if (bookmark.valid && m_deleted.count(bookmark.value) == 0)
                keys.push_back(bookmark.value);
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

        CWriteScope write(m_db);
        // Above the bound a key may have been given to a row added since: one that names no
        // row is passed over, one that does refuses the whole delete.
        const std::int64_t bound = NotReusedBound();
        std::vector<CDbValue> row;
        const auto above = std::upper_bound(keys.begin(), keys.end(), bound);
        for (auto key = above; key != keys.end(); ++key)
            if (ReadKey(m_session->Shared(m_anchorSql), *key, row)) ThrowRowChanged();
        keys.erase(above, keys.end());

        sqlite3_int64 changes = 0;
        for (std::size_t at = 0; at < keys.size(); at += kKeysPerDelete) {
            const std::size_t n = std::min(kKeysPerDelete, keys.size() - at);
            CStatement partial;
            if (n == kKeysPerDelete && !m_bulkDeleteStmt)
                m_bulkDeleteStmt = CStatement(m_db, DeleteInStatement(n));
            else if (n != kKeysPerDelete)
                partial = CStatement(m_db, DeleteInStatement(n));
            CStatement& stmt = n == kKeysPerDelete ? m_bulkDeleteStmt : partial;
            std::vector<CDbParam> values;
            values.reserve(n);
            for (std::size_t i = 0; i < n; ++i) values.push_back({{}, keys[at + i]});
            Run(stmt, values, std::nullopt);
            changes += sqlite3_changes64(m_db);
        }
        // What held up to the last check still holds now, under the write lock; the next check
        // goes on from the table's last rows as they are after these deletes.
        m_notReusedUpTo = bound;
        ReadAnchors();
        write.Commit();
        NoteChanges(changes);
        m_deleted.insert(keys.begin(), keys.end());
    }

    // When nothing but this cursor changed the table since the keys were read, its own changes
    // are put into the keys in order; otherwise (another program, another statement of this
    // connection, a rollback, a schema change) the keys are walked again. A save then costs the
    // new row's place in the order, not a walk of a million keys.
    void Requery() override {
        m_session->RequireOpen();
        m_session->ReleaseRead();
        COneRead read(*m_session);
        const CChangeMark now = ReadMark();
        bool kept = false;
        try {
            kept = m_order && m_marked && now.SameTableAs(m_mark, m_ownChanges) && KeepOwnChanges();
        } catch (const CDBException&) {
            kept = false;  // the walk decides
        }
        if (!kept) WalkKeys();
        m_deleted.clear();
        m_added.clear();
        m_edited.clear();
        m_ownChanges = 0;
        m_mark = now;
        m_marked = true;
        m_notReusedUpTo = std::numeric_limits<std::int64_t>::max();
        ReadAnchors();
    }

private:
    // What says whether anything but this cursor changed the database: the connection's count
    // of changed rows, the other connections' commits, the schema, the rollbacks.
    struct CChangeMark {
        sqlite3_int64 changes = 0;
        sqlite3_int64 dataVersion = 0;
        sqlite3_int64 schemaVersion = 0;
        std::uint64_t rollbacks = 0;

        bool SameTableAs(const CChangeMark& before, sqlite3_int64 ownChanges) const {
            return dataVersion == before.dataVersion && schemaVersion == before.schemaVersion &&
                   rollbacks == before.rollbacks && changes - before.changes == ownChanges;
        }
    };

    CChangeMark ReadMark() {
        const auto number = [this](const char* sql) {
            CStatement& stmt = m_session->Shared(sql);
            sqlite3_int64 value = 0;
            try {
                if (stmt.Step()) value = sqlite3_column_int64(stmt.get(), 0);
            } catch (...) {
                stmt.Reset();
                throw;
            }
            stmt.Reset();
            return value;
        };
        CChangeMark mark;
        mark.changes = sqlite3_total_changes64(m_db);
        mark.dataVersion = number("PRAGMA data_version");
        mark.schemaVersion = number("PRAGMA schema_version");
        mark.rollbacks = m_session->rollbacks;
        return mark;
    }

    void NoteChanges(sqlite3_int64 changes) { m_ownChanges += changes; }

    void WalkKeys() {
        // The first walk of a whole table may have been done ahead (CKeysAhead).
        if (!m_walkedOnce && m_order) {
            m_walkedOnce = true;
            m_keys.clear();
            if (CKeysAhead::Instance().Take(m_db, m_select, m_keySql, m_keys)) return;
        }
        m_walkedOnce = true;
        const std::size_t previous = m_keys.size();
        m_keys.clear();
        m_keys.reserve(previous + 16);
        sqlite3_stmt* stmt = m_keyStmt.get();
        try {
            while (m_keyStmt.Step()) {
                // A view answers NULL for rowid: its rows cannot be found again by key.
                if (sqlite3_column_type(stmt, 0) != SQLITE_INTEGER)
                    throw CDBException(SQL_ERROR, "rows without keys");
                m_keys.push_back(sqlite3_column_int64(stmt, 0));
            }
            sqlite3_reset(stmt);
        } catch (...) {
            sqlite3_reset(stmt);
            m_keys.clear();
            m_anchors.clear();
            m_marked = false;
            throw;
        }
    }

    // The values of the order's terms of a row; false when the row is not there or holds a blob
    // (which SQLite orders after every text).
    bool OrderValues(std::int64_t key, std::vector<CDbValue>& values) {
        sqlite3_stmt* stmt = m_orderStmt.get();
        sqlite3_bind_int64(stmt, 1, key);
        bool found = false;
        try {
            found = m_orderStmt.Step();
            if (found) {
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    if (sqlite3_column_type(stmt, c) == SQLITE_BLOB) found = false;
                if (found) m_orderStmt.ReadRow(values);
            }
        } catch (...) {
            sqlite3_reset(stmt);
            throw;
        }
        sqlite3_reset(stmt);
        return found;
    }

    // Takes the rows this cursor deleted out of the keys and puts the rows it added or edited
    // into their places; false when a row is not as the keys expect, or when so many rows
    // changed that walking the keys again costs less (the walk then decides).
    bool KeepOwnChanges() {
        const std::size_t changed = m_added.size() + m_edited.size();
        if (changed > m_keys.size() / kKeysPerPlacedRow) return false;
        std::unordered_set<std::int64_t> moved(m_edited.begin(), m_edited.end());
        if (!m_deleted.empty() || !moved.empty()) {
            std::erase_if(m_keys, [&](std::int64_t key) {
                return m_deleted.count(key) != 0 || moved.count(key) != 0;
            });
        }
        // Each row to place once, with its values, in the keys' order.
        struct CPlaced {
            std::int64_t key;
            std::vector<CDbValue> values;
        };
        std::vector<CPlaced> placing;
        placing.reserve(changed);
        std::unordered_set<std::int64_t> seen;
        for (const std::vector<std::int64_t>* keys : {&m_added, &m_edited})
            for (const std::int64_t key : *keys)
                if (m_deleted.count(key) == 0 && seen.insert(key).second) {
                    placing.push_back({key, {}});
                    if (!OrderValues(key, placing.back().values)) return false;
                }
        const auto before = [this](const CPlaced& a, const CPlaced& b) {
            return m_order->Compare(a.values, a.key, b.values, b.key) < 0;
        };
        std::sort(placing.begin(), placing.end(), before);

        // One pass over the keys: each row's place lies at or after the place of the row before
        // it, found by steps doubling from there and then halving, so rows that land close
        // together cost a read or two each.
        std::vector<std::int64_t> merged;
        merged.reserve(m_keys.size() + placing.size());
        std::vector<CDbValue> other;
        std::size_t from = 0;  // the first key not yet in merged
        for (const CPlaced& row : placing) {
            std::size_t low = from;            // every key before low comes before the row
            std::size_t high = m_keys.size();  // every key from high on comes after it
            bool bounded = false;
            for (std::size_t step = 1; !bounded && low < high; step *= 2) {
                const std::size_t probe = std::min(high - 1, low + step - 1);
                if (!OrderValues(m_keys[probe], other)) return false;
                if (m_order->Compare(row.values, row.key, other, m_keys[probe]) < 0) {
                    high = probe;
                    bounded = true;
                } else {
                    low = probe + 1;
                }
            }
            while (low < high) {
                const std::size_t middle = low + (high - low) / 2;
                if (!OrderValues(m_keys[middle], other)) return false;
                if (m_order->Compare(row.values, row.key, other, m_keys[middle]) < 0)
                    high = middle;
                else
                    low = middle + 1;
            }
            merged.insert(merged.end(), m_keys.begin() + static_cast<std::ptrdiff_t>(from),
                          m_keys.begin() + static_cast<std::ptrdiff_t>(low));
            merged.push_back(row.key);
            from = low;
        }
        merged.insert(merged.end(), m_keys.begin() + static_cast<std::ptrdiff_t>(from),
                      m_keys.end());
        m_keys = std::move(merged);
        return true;
    }

    void CheckUpdatable() const {
        if (m_readOnly) ThrowReadOnly();
    }
    void CheckRow(long index) const {
        if (index < 0 || index >= RowCount() ||
            m_deleted.count(m_keys[static_cast<std::size_t>(index)]) != 0)
            ThrowNoCurrentRecord();
    }
    // Within the 999 bound values of the oldest SQLite builds, and large enough that a
    // statement's own cost is small beside the rows it deletes.
    static constexpr std::size_t kKeysPerDelete = 500;
    // Enough that the other program editing its last few QSOs leaves one of them as it was.
    static constexpr int kAnchors = 8;
    // Above one changed row in this many keys, walking the keys again is cheaper than placing
    // the rows: a place costs reads of the rows its search passes, a walk reads only the index.
    // Measured on 1,250,000 keys by date (the walk 65 ms): rows spread over the whole order cost
    // as much to place as the walk at about 5,000 (one in 250), 3,000 took 46 ms; rows landing
    // together, as newer QSOs imported do, stay cheaper to beyond 10,000.
    static constexpr std::size_t kKeysPerPlacedRow = 400;

    std::string DeleteInStatement(std::size_t keys) const {
        std::string sql = "DELETE FROM " + m_table + " WHERE rowid IN (";
        for (std::size_t i = 0; i < keys; ++i) sql += i ? ",?" : "?";
        return sql + ")";
    }

    // The row of a key through a statement "... WHERE rowid=?"; false when there is none.
    static bool ReadKey(CStatement& stmt, std::int64_t key, std::vector<CDbValue>& row) {
        sqlite3_bind_int64(stmt.get(), 1, key);
        bool found = false;
        try {
            found = stmt.Step();
            if (found) stmt.ReadRow(row);
        } catch (...) {
            sqlite3_reset(stmt.get());
            throw;
        }
        sqlite3_reset(stmt.get());
        return found;
    }

    // The optimistic check: the row of key holds every value it was read with.
    void RequireAsRead(std::int64_t key, const std::vector<CDbValue>& asRead) {
        std::vector<CDbValue> now;
        if (!ReadKey(m_rowStmt, key, now) || now != asRead) ThrowRowChanged();
    }

    void ReadAnchors() {
        m_anchors.clear();
        CStatement& anchors = m_session->Shared(m_anchorsSql);
        sqlite3_stmt* stmt = anchors.get();
        try {
            while (anchors.Step()) {
                CAnchor anchor{sqlite3_column_int64(stmt, 0), {}};
                anchors.ReadRow(anchor.row);
                m_anchors.push_back(std::move(anchor));
            }
        } catch (...) {
            sqlite3_reset(stmt);
            m_anchors.clear();
            throw;
        }
        sqlite3_reset(stmt);
    }

    // The largest key at or below which no row has been added since the keys were read: the
    // highest anchor still there with the values it was read with, and no more than the bound
    // of the last check. (An anchor deleted and added again with all its values the same
    // would pass for one that stayed; a QSO typed again to the second is not worth a query.)
    std::int64_t NotReusedBound() {
        std::vector<CDbValue> now;
        CStatement& byKey = m_session->Shared(m_anchorSql);
        for (const CAnchor& anchor : m_anchors)  // highest first
            if (ReadKey(byKey, anchor.key, now) && now == anchor.row)
                return std::min(anchor.key, m_notReusedUpTo);
        return std::numeric_limits<std::int64_t>::min();
    }

    void Run(CStatement& stmt, const std::vector<CDbParam>& values,
             std::optional<std::int64_t> rowid) {
        int i = 1;
        for (const auto& p : values) stmt.Bind(i++, p.value);
        if (rowid) sqlite3_bind_int64(stmt.get(), i, *rowid);
        try {
            while (stmt.Step()) {
            }
        } catch (...) {
            stmt.Reset();
            throw;
        }
        stmt.Reset();
    }

    struct CAnchor {
        std::int64_t key;
        std::vector<CDbValue> row;  // rowid first, then every column of the table
    };

    std::shared_ptr<CSession> m_session;
    sqlite3* m_db;
    std::string m_table;
    bool m_readOnly;
    CStatement m_keyStmt;
    CStatement m_rowStmt;
    std::string m_anchorsSql, m_anchorSql;  // the table's last rows; one row of the table
    CStatement m_insertStmt, m_updateStmt, m_deleteStmt, m_bulkDeleteStmt;
    std::string m_insertKey, m_updateKey;
    std::vector<std::string> m_columns;
    std::vector<std::int64_t> m_keys;
    CPlainSelect m_select;
    std::string m_keySql;
    bool m_walkedOnce = false;
    std::unordered_set<std::int64_t> m_deleted;   // rowids deleted since the last requery
    std::vector<std::int64_t> m_added, m_edited;  // rowids added, edited since then
    sqlite3_int64 m_ownChanges = 0;               // rows this cursor changed since then
    CChangeMark m_mark;                           // the database as the keys were read
    bool m_marked = false;
    std::optional<CKeyOrder> m_order;  // the keys' order, when rows can be put into it
    CStatement m_orderStmt;
    std::vector<CAnchor> m_anchors;  // the table's last rows, highest key first
    std::int64_t m_notReusedUpTo = std::numeric_limits<std::int64_t>::max();
};

// A read-only copy of a result that cannot be read by keys (joins, groups, aggregates, views).
class CSnapshotCursor final : public CRowsSnapshotCursor {
public:
    CSnapshotCursor(std::shared_ptr<CSession> session, std::string_view sql)
        : m_session(session), m_stmt(session->db, sql) {
        m_columns = m_stmt.ColumnNames();
        Requery();
    }

    void Requery() override {
        m_session->RequireOpen();
        m_session->ReleaseRead();
        m_rows.clear();
        try {
            std::vector<CDbValue> row;
            while (m_stmt.Step()) {
                m_stmt.ReadRow(row);
                m_rows.push_back(row);
            }
        } catch (...) {
            m_rows.clear();
            throw;
        }
        sqlite3_reset(m_stmt.get());
    }

private:
    std::shared_ptr<CSession> m_session;
    CStatement m_stmt;
};

// Reads the result once, row after row, without keeping it.
class CForwardCursor final : public CReadOnlyCursor {
public:
    CForwardCursor(std::shared_ptr<CSession> session, std::string_view sql)
        : m_session(session), m_stmt(session->db, sql) {
        m_columns = m_stmt.ColumnNames();
    }

    CursorKind Kind() const override { return CursorKind::forwardOnly; }
    const std::vector<std::string>& ColumnNames() const override { return m_columns; }
    long RowCount() const override { return m_read; }
    bool IsCountFinal() const override { return m_done; }

    FetchResult Fetch(long index, std::vector<CDbValue>& row) override {
        if (index != m_read)
            throw CDBException(DB_ERROR_FORWARD_ONLY,
                               "前方スクロール専用のレコードセットは戻れません。");
        if (m_done) return FetchResult::end;
        m_session->RequireOpen();
        if (m_read == 0) m_session->ReleaseRead();  // a fresh read sees the file as it is now
        if (!m_stmt.Step()) {
            m_done = true;
            sqlite3_reset(m_stmt.get());
            return FetchResult::end;
        }
        m_stmt.ReadRow(row);
        ++m_read;
        return FetchResult::row;
    }
    CDbBookmark Bookmark(long) const override { return {}; }
    long FindBookmark(const CDbBookmark&, long) const override { return -1; }
    void Requery() override {
        sqlite3_reset(m_stmt.get());
        m_read = 0;
        m_done = false;
    }

private:
    std::shared_ptr<CSession> m_session;
    CStatement m_stmt;
    std::vector<std::string> m_columns;
    long m_read = 0;
    bool m_done = false;
};

// Copies the write-ahead log back into the database file on a thread of its own, through a
// connection of its own, once a commit has left the log at kPages or more. SQLite would do it
// inside that commit: after an import of a hundred thousand QSOs into a large log it is half of
// the commit, which the window waits for. The copy is SQLite's passive one, which waits for no
// reader or writer and stops where one of them still needs the log; the next commit asks again.
// Where the thread's connection cannot be opened, the commit copies as SQLite's own would.
class CCheckpointer {
public:
    static constexpr int kPages = 1000;  // SQLite's own threshold

    explicit CCheckpointer(std::string path) : m_path(std::move(path)) {}
    ~CCheckpointer() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable()) m_thread.join();
    }
    CCheckpointer(const CCheckpointer&) = delete;
    CCheckpointer& operator=(const CCheckpointer&) = delete;

    // SQLite's write-ahead-log hook, called after every commit with the log's pages.
    static int Hook(void* self, sqlite3* db, const char*, int pages) {
        if (pages >= kPages) static_cast<CCheckpointer*>(self)->Request(db);
        return SQLITE_OK;
    }

private:
    void Request(sqlite3* db) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_failed) {
                m_wanted = true;
                if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
            }
        }
        if (m_failed) {
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            return;
        }
        m_wake.notify_one();
    }

    void Run() {
        sqlite3* db = nullptr;
        // A new connection knows the file's write-ahead log only once it has read the file.
        if (sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_failed = true;
            return;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || m_wanted; });
            if (m_stop) break;
            m_wanted = false;
            lock.unlock();
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
        lock.unlock();
        sqlite3_close(db);
    }

    std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_wanted = false;
    bool m_stop = false;
    std::atomic<bool> m_failed{false};  // the thread's connection could not be opened
};

// A statement prepared once for many runs; its rows are read as a forward-only cursor's.
class CPreparedStatement final : public IDbStatement {
public:
    CPreparedStatement(std::shared_ptr<CSession> session, std::string_view sql)
        : m_session(std::move(session)), m_stmt(m_session->db, sql) {}

    void Execute(std::span<const CDbParamValue> values) override {
        m_session->RequireOpen();
        m_session->ReleaseRead();  // a run sees the file as it is now
        m_stmt.Reset();
        if (static_cast<int>(values.size()) != sqlite3_bind_parameter_count(m_stmt.get()))
            throw CDBException(SQL_ERROR, "SQL 文のパラメーターの数が合いません。");
        for (std::size_t i = 0; i < values.size(); ++i)
            m_stmt.Bind(static_cast<int>(i) + 1, values[i]);
        m_done = false;
    }

    bool Next(std::vector<CDbValue>& row) override {
        if (m_done) return false;
        m_session->RequireOpen();
        if (!m_stmt.Step()) {
            m_done = true;
            sqlite3_reset(m_stmt.get());  // holds no read between runs
            return false;
        }
        m_stmt.ReadRow(row);
        return true;
    }

    void Close() override {
        m_done = true;
        sqlite3_reset(m_stmt.get());
    }

private:
    std::shared_ptr<CSession> m_session;
    CStatement m_stmt;
    bool m_done = true;
};

// The database file a connection string names: "Database=", relative to "DefaultDir=" when
// given; empty when it names none.
std::filesystem::path DatabaseFileOf(const CConnectString& parsed) {
    std::filesystem::path file(parsed.Get("DATABASE"));
    if (!file.empty() && file.is_relative() && !parsed.Get("DEFAULTDIR").empty())
        file = std::filesystem::path(parsed.Get("DEFAULTDIR")) / file;
    return file;
}

class CSqliteConnection final : public IDbConnection {
public:
    explicit CSqliteConnection(std::string_view connectString) {
        const CConnectString parsed = CConnectString::Parse(connectString);
        const std::filesystem::path file = DatabaseFileOf(parsed);
        if (file.empty())
            throw CDBException(DB_ERROR_NOT_CONNECTED,
                               "接続文字列にデータベースファイル (Database=) がありません。");

        static std::once_flag configured;
        std::call_once(configured, [] {
            // Without the allocation statistics every allocation of the engine skips a mutex;
            // nothing here reads them.
            sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        });

        // "NoCreat", as the SQLite ODBC driver has it: an existing log's database must be
        // there; an empty one in its place would look like a log that lost every QSO.
        std::error_code error;
        const bool exists = std::filesystem::exists(file, error);
        if (!exists && !error && IsTrue(parsed.Get("NOCREAT")))
            throw CDBException(DB_ERROR_ENGINE_FAILURE,
                               "データベースファイル " + file.string() + " がありません。");

        // A file on read-only media (or in a folder that cannot be written, where the journal
        // cannot be made) is opened read-only: the log can be looked at, and a save says why
        // it cannot be made.
        const std::string folder =
            file.has_parent_path() ? file.parent_path().string() : std::string(".");
        const bool readOnly =
            exists && (::access(file.c_str(), W_OK) != 0 || ::access(folder.c_str(), W_OK) != 0);
        if (!readOnly) {
            try {
                Open(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            } catch (const CDBException&) {
                // The journal or shared-memory file of a write-ahead log may be what cannot
                // be made; reading needs neither. A file that is locked or not a database
                // fails as it is.
                const int code = m_openCode & 0xFF;
                const bool unopenable = code == SQLITE_CANTOPEN || code == SQLITE_READONLY ||
                                        code == SQLITE_PERM || code == SQLITE_IOERR;
                if (!exists || !unopenable || !OpenReadOnly(file.string())) throw;
            }
        } else if (!OpenReadOnly(file.string())) {
            Open(file.string(), SQLITE_OPEN_READONLY);  // throws its reason
        }
        m_completed = parsed.ToString();
        ChangedElsewhere();  // what has been committed so far is what this connection reads
    }

    // Opens the file with the flags (as a URI with the query when one is given) and reads its
    // header, so that a file that is not a database fails here, where the connection is made,
    // and not at the first statement. Throws the engine's message with the file's path.
    void Open(const std::string& path, int flags, const char* uriQuery = nullptr) {
        const std::string name = uriQuery != nullptr ? UriPath(path) + uriQuery : path;
        const int rc = sqlite3_open_v2(
            name.c_str(), &m_db,
            flags | SQLITE_OPEN_NOMUTEX | (uriQuery != nullptr ? SQLITE_OPEN_URI : 0), nullptr);
        m_openCode = rc;
        if (rc != SQLITE_OK) {
            std::string message = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
            sqlite3_close(m_db);
            m_db = nullptr;
            throw CDBException(RetCodeOf(rc), message + ": " + path);
        }
        sqlite3_extended_result_codes(m_db, 0);
        // Another program (an ODBC tool, a second Korvane) may hold the file for a moment.
        SetBusyTimeout(*m_session, m_db, std::chrono::milliseconds(3000));
        // The default 2 MB page cache thrashes on the indexes of a large log (a save, a delete
        // of a few rows, a code import take several times as long at a million rows). 12 MB
        // holds their working set there as fast as 32 MB did: a larger cache only fills with the
        // index pages that opening the log walks once, and stays filled while the log is open.
        sqlite3_exec(m_db, "PRAGMA cache_size=-12288", nullptr, nullptr, nullptr);
        // A write-ahead log lets a statement start without taking and dropping file locks and
        // checking for a hot journal each time (half the cost of visiting one row), and a
        // commit needs one sync instead of several. Read-only files keep their journal mode.
        m_session->db = m_db;
        sqlite3_rollback_hook(
            m_db, [](void* session) { ++static_cast<CSession*>(session)->rollbacks; },
            m_session.get());
        m_session->wal =
            (flags & SQLITE_OPEN_READWRITE) != 0 && QueryText("PRAGMA journal_mode=WAL") == "wal";
        if (m_session->wal && uriQuery == nullptr && sqlite3_threadsafe() != 0) {
            m_checkpointer = std::make_unique<CCheckpointer>(path);
            sqlite3_wal_hook(m_db, &CCheckpointer::Hook, m_checkpointer.get());
        }
        for (int args : {2, 3}) {
            sqlite3_create_function_v2(m_db, "like", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                       nullptr, LikeFunction, nullptr, nullptr, nullptr);
        }
        try {
            ExecuteSQL("SELECT count(*) FROM sqlite_master");
        } catch (const CDBException& e) {
            m_openCode = sqlite3_errcode(m_db);
            m_checkpointer.reset();
            m_session->db = nullptr;
            sqlite3_close(m_db);
            m_db = nullptr;
            throw CDBException(e.m_nRetCode, e.m_strError + ": " + path);
        }
    }

    // Read-only; a write-ahead log whose shared-memory file cannot be made either is read as
    // a file nobody changes meanwhile (read-only media). False when neither works.
    bool OpenReadOnly(const std::string& path) {
        for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
            try {
                Open(path, SQLITE_OPEN_READONLY, query);
                return true;
            } catch (const CDBException&) {
            }
        }
        return false;
    }

    ~CSqliteConnection() override {
        m_checkpointer.reset();
        m_session->ReleaseRead();
        m_session->shared.clear();
        m_session->db = nullptr;
        // Cursors are gone before their connection; close_v2 still waits for any straggler.
        sqlite3_close_v2(m_db);
    }

    std::string CompletedConnectString() const override { return m_completed; }

    // The first column of the first row of a statement, as text; empty on any failure.
    std::string QueryText(const char* sql) {
        std::string result;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0) != nullptr)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return result;
    }
    bool CanTransact() const override { return true; }
    // Every transaction of the program writes. A deferred one reads under a shared lock and
    // then asks for the write lock, which SQLite refuses at once, without waiting, when another
    // connection wrote meanwhile (the snapshot it read is stale); taking the write lock first
    // waits for it instead, and what the transaction reads (the next [NO]) stays true.
    void BeginTrans() override { ExecuteSQL("BEGIN IMMEDIATE"); }
    void CommitTrans() override { ExecuteSQL("COMMIT"); }
    void Rollback() override { ExecuteSQL("ROLLBACK"); }
    // The read a cursor holds in write-ahead-log mode is no one's open transaction.
    bool IsTransactionOpen() const override {
        return m_db != nullptr && sqlite3_get_autocommit(m_db) == 0 && !m_session->holdingRead;
    }
    bool HasTable(std::string_view name) override {
        m_session->RequireOpen();
        static constexpr const char* kFind =
            "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 "
            "COLLATE NOCASE UNION ALL SELECT 1 FROM sqlite_temp_master WHERE type IN "
            "('table', 'view') AND name = ?1 COLLATE NOCASE";
        CStatement find(m_db, kFind);
        find.Bind(1, name);
        return find.Step();
    }

    bool HasIndex(std::string_view name) override {
        m_session->RequireOpen();
        CStatement find(m_db,
                        "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1 "
                        "COLLATE NOCASE");
        find.Bind(1, name);
        return find.Step();
    }

    // By the file's data version, which changes when another connection commits; the read a
    // cursor holds in write-ahead-log mode would keep it as it was, so it ends first.
    bool ChangedElsewhere() override {
        m_session->RequireOpen();
        if (IsTransactionOpen()) return false;
        m_session->ReleaseRead();
        CStatement& version = m_session->Shared("PRAGMA data_version");
        sqlite3_int64 now = 0;
        try {
            if (version.Step()) now = sqlite3_column_int64(version.get(), 0);
        } catch (...) {
            version.Reset();
            throw;
        }
        version.Reset();
        const bool changed = m_dataVersion && *m_dataVersion != now;
        m_dataVersion = now;
        return changed;
    }

    void ExecuteSQL(std::string_view sql) override {
        m_session->RequireOpen();
        m_session->ReleaseRead();
        const std::string text = SqlAddLikeRanges(SqlRewriteAccessForms(sql));
        const char* rest = text.c_str();
        const char* end = rest + text.size();
        m_rowsChanged = 0;
        while (rest < end) {
            sqlite3_stmt* raw = nullptr;
            const char* tail = nullptr;
            const int rc =
                sqlite3_prepare_v2(m_db, rest, static_cast<int>(end - rest), &raw, &tail);
            if (rc != SQLITE_OK) ThrowError(m_db, rc);
            if (raw == nullptr) break;  // only blanks or comments were left
            // sqlite3_changes keeps the count of the last insert, update or delete through any
            // other statement: it counts only when this statement changed the total.
            const sqlite3_int64 before = sqlite3_total_changes64(m_db);
            int step;
            while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
            }
            if (step != SQLITE_DONE) {
                sqlite3_finalize(raw);
                ThrowError(m_db, step);
            }
            if (sqlite3_total_changes64(m_db) != before) m_rowsChanged += sqlite3_changes64(m_db);
            sqlite3_finalize(raw);
            rest = tail;
        }
    }

    long long LastRowsChanged() const override { return m_rowsChanged; }

    std::unique_ptr<IDbCursor> OpenCursor(std::string_view sql, CursorKind kind,
                                          bool readOnly) override {
        m_session->RequireOpen();
        m_session->ReleaseRead();
        const std::string text = SqlAddLikeRanges(SqlRewriteAccessForms(sql));
        if (kind == CursorKind::forwardOnly)
            return std::make_unique<CForwardCursor>(m_session, text);
        if (kind == CursorKind::keyset) {
            if (auto select = SqlParsePlainSelect(text)) {
                try {
                    return std::make_unique<CKeysetCursor>(m_session, *select, readOnly);
                } catch (const CDBException&) {
                    // Not readable by rowid (a view, a name the key statement cannot see):
                    // the snapshot below reports the statement's own error if it has one.
                }
            }
        }
        return std::make_unique<CSnapshotCursor>(m_session, text);
    }

    std::unique_ptr<IDbStatement> Prepare(std::string_view sql) override {
        m_session->RequireOpen();
        return std::make_unique<CPreparedStatement>(m_session,
                                                    SqlAddLikeRanges(SqlRewriteAccessForms(sql)));
    }

private:
    sqlite3* m_db = nullptr;
    std::shared_ptr<CSession> m_session = std::make_shared<CSession>();
    std::string m_completed;
    std::optional<sqlite3_int64> m_dataVersion;  // as ChangedElsewhere last read it
    int m_openCode = SQLITE_OK;                  // of the last Open: why it failed
    long long m_rowsChanged = 0;                 // by the last ExecuteSQL
    std::unique_ptr<CCheckpointer> m_checkpointer;
};

}  // namespace

std::unique_ptr<IDbConnection> OpenSqliteConnection(std::string_view connectString) {
    return std::make_unique<CSqliteConnection>(connectString);
}

std::uint64_t SqliteKeysTakenAhead() { return CKeysAhead::Instance().m_taken.load(); }

void SqliteWalkKeysAhead(std::string_view connectString, std::string_view sql) {
    const std::filesystem::path file = DatabaseFileOf(CConnectString::Parse(connectString));
    std::error_code error;
    if (file.empty() || !std::filesystem::is_regular_file(file, error)) return;
    try {
        CKeysAhead::Instance().Start(file.string(), SqlAddLikeRanges(SqlRewriteAccessForms(sql)));
    } catch (const std::exception&) {
        // No thread to be had: the cursor walks itself.
    }
}
