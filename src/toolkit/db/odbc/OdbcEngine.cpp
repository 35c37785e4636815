#include "toolkit/db/odbc/OdbcEngine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "toolkit/db/ConnectString.h"
#include "toolkit/db/CursorBases.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "toolkit/db/dialect/PostgresSql.h"
#include "toolkit/db/dialect/SqlTokens.h"
#include "toolkit/db/odbc/PostgresListener.h"
#include "util/OrvText.h"

// After the toolkit's return codes: the driver manager's headers define the same names as
// macros of the same values.
#include <sql.h>
#include <sqlext.h>

namespace {

// ---------------------------------------------------------------------------------------------
// Text: the wide-character calls take UTF-16 (SQLWCHAR is 16 bits under unixODBC), so that
// no text goes through the process's locale on its way to the driver.

using CWide = std::basic_string<SQLWCHAR>;

// The code point of the UTF-8 sequence at i, stepping i past it; U+FFFD for a byte that
// starts no sequence or one cut short.
char32_t NextCodePoint(std::string_view utf8, std::size_t& i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const auto next = [&](std::size_t k) {
        return static_cast<unsigned char>(utf8[i + k]) & 0x3Fu;
    };
    char32_t cp = 0xFFFD;
    std::size_t n = 1;
    if (c < 0x80) {
        cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < utf8.size()) {
        cp = ((c & 0x1Fu) << 6) | next(1);
        n = 2;
    } else if ((c >> 4) == 0xE && i + 2 < utf8.size()) {
        cp = ((c & 0x0Fu) << 12) | (next(1) << 6) | next(2);
        n = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < utf8.size()) {
        cp = ((c & 0x07u) << 18) | (next(1) << 12) | (next(2) << 6) | next(3);
        n = 4;
    }
    i += n;
    return cp;
}

// A code point as UTF-16 units, handed to unit one by one.
template <typename Unit>
void ToUtf16(char32_t cp, Unit&& unit) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        unit(static_cast<char16_t>(0xD800 + (cp >> 10)));
        unit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        unit(static_cast<char16_t>(cp));
    }
}

CWide Wide(std::string_view utf8) {
    CWide out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();)
        ToUtf16(NextCodePoint(utf8, i), [&out](char16_t u) { out += static_cast<SQLWCHAR>(u); });
    return out;
}

std::string Narrow(const SQLWCHAR* text, std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        OrvAppendUtf8(out, cp);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Errors

// What the driver says went wrong: the SQLSTATE of its first record that is not a warning (01),
// and every record's text.
struct CDiagnosis {
    std::string state;
    std::string message;
};

CDiagnosis Diagnose(SQLSMALLINT type, SQLHANDLE handle, bool narrow = false) {
    CDiagnosis diagnosis;
    for (SQLSMALLINT record = 1; narrow; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[2048];
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRec(type, handle, record, state, &native, text,
                                           static_cast<SQLSMALLINT>(std::size(text)), &length);
        if (!SQL_SUCCEEDED(rc)) return diagnosis;
        if (diagnosis.state.empty() || diagnosis.state.rfind("01", 0) == 0)
            diagnosis.state = reinterpret_cast<const char*>(state);
        if (!diagnosis.message.empty()) diagnosis.message += '\n';
        diagnosis.message.append(
            reinterpret_cast<const char*>(text),
            std::min<std::size_t>(static_cast<std::size_t>(length), std::size(text) - 1));
    }
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[1024];
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, text,
                                            static_cast<SQLSMALLINT>(std::size(text)), &length);
        if (!SQL_SUCCEEDED(rc)) break;
        if (diagnosis.state.empty() || diagnosis.state.rfind("01", 0) == 0)
            diagnosis.state = Narrow(state, 5);
        if (!diagnosis.message.empty()) diagnosis.message += '\n';
        diagnosis.message += Narrow(
            text, std::min<std::size_t>(static_cast<std::size_t>(length), std::size(text) - 1));
    }
    return diagnosis;
}

// Errors of the statement or the schema (a missing table among them) are the general error,
// as the driver returns them; those of the connection, the server or the file answer a code of
// their own, so that nobody is offered to create a table because the network or the disk
// failed.
int RetCodeOf(const CDiagnosis& diagnosis) {
    const std::string_view state = diagnosis.state;
    const std::string_view stateClass = state.substr(0, std::min<std::size_t>(2, state.size()));
    if (stateClass == "08" || stateClass == "53" || stateClass == "57" || stateClass == "58" ||
        stateClass == "XX" || state == "HYT00" || state == "HYT01" || state == "HY001")
        return DB_ERROR_ENGINE_FAILURE;
    // The SQLite driver reports every failure of the engine as HY000 with SQLite's message.
    for (const char* failure :
         {"database is locked", "disk I/O error", "not a database", "server has gone away",
          "Lost connection to", "unable to open database", "database disk image is malformed"})
        if (diagnosis.message.find(failure) != std::string::npos) return DB_ERROR_ENGINE_FAILURE;
    return SQL_ERROR;
}

// A lock another connection held: PostgreSQL's lock_not_available (a lock timeout or NOWAIT),
// a deadlock or serialization failure, a driver's timeout, or SQLite's busy and locked, which
// its driver reports as HY000 with SQLite's message.
bool IsLockFailure(const CDiagnosis& diagnosis) {
    const std::string_view state = diagnosis.state;
    if (state == "55P03" || state == "40P01" || state == "40001" || state == "HYT00") return true;
    return diagnosis.message.find("database is locked") != std::string::npos ||
           diagnosis.message.find("Lock wait timeout exceeded") != std::string::npos ||
           diagnosis.message.find("database table is locked") != std::string::npos;
}

// The cause by the SQLSTATE (PostgreSQL's own, ISO's, ODBC's), or by SQLite's words, which its
// driver reports as HY000.
DbCause CauseOf(const CDiagnosis& diagnosis) {
    if (IsLockFailure(diagnosis)) return DbCause::locked;
    const std::string_view state = diagnosis.state;
    const std::string_view stateClass = state.substr(0, std::min<std::size_t>(2, state.size()));
    const auto says = [&diagnosis](const char* words) {
        return diagnosis.message.find(words) != std::string::npos;
    };
    if (state == "53100" || state == "HY014" || says("database or disk is full") ||
        says("The table is full"))
        return DbCause::full;
    if (state == "25006" || state == "42501" || says("attempt to write a readonly database"))
        return DbCause::readOnly;
    if (stateClass == "08" || state == "57P01" || state == "57P02" || state == "57P03")
        return DbCause::connectionLost;
    if (stateClass == "XX" || stateClass == "58" || says("disk I/O error") ||
        says("not a database") || says("database disk image is malformed"))
        return DbCause::damaged;
    if (state == "42601" || state == "42000" || says("syntax error")) return DbCause::syntax;
    if (state == "42P01" || state == "42S02" || state == "42703" || state == "42S22" ||
        says("no such table") || says("no such column"))
        return DbCause::missingObject;
    return DbCause::unknown;
}

[[noreturn]] void ThrowDiagnosis(SQLSMALLINT type, SQLHANDLE handle, SQLRETURN rc,
                                 bool narrow = false) {
    CDiagnosis diagnosis = Diagnose(type, handle, narrow);
    if (rc == SQL_INVALID_HANDLE)
        throw CDBException(SQL_INVALID_HANDLE, "ODBC のハンドルが無効です。");
    if (diagnosis.message.empty()) diagnosis.message = "ODBC ドライバがエラーを返しました。";
    CDBException e(RetCodeOf(diagnosis), diagnosis.message, diagnosis.state);
    e.m_cause = CauseOf(diagnosis);
    throw e;
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, bool narrow = false) {
    if (!SQL_SUCCEEDED(rc)) ThrowDiagnosis(type, handle, rc, narrow);
}

// The process's one environment handle, for every connection.
SQLHENV Environment() {
    static SQLHENV env = [] {
        SQLHENV handle = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle)))
            throw CDBException(DB_ERROR_DRIVER_NOT_AVAILABLE,
                               "ODBC ドライバマネージャを使用できません。");
        SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return handle;
    }();
    return env;
}

// ---------------------------------------------------------------------------------------------
// Dialects

enum class CDialect { sqlite, postgres, mariadb, other };

std::string Rewrite(CDialect dialect, std::string_view sql) {
    switch (dialect) {
        case CDialect::sqlite:
            return SqlRewriteLikeClassesAsGlob(SqlRewriteAccessForms(sql));
        case CDialect::postgres:
            return SqlRewriteForPostgres(sql);
        case CDialect::mariadb:
            return SqlRewriteForMariaDb(sql);
        case CDialect::other:
            break;
    }
    return std::string(sql);
}

// A value as an SQL literal: numbers as they are, text quoted with "'" doubled. Literals rather
// than bound parameters: a parameter's type is the driver's guess, and PostgreSQL refuses a
// text parameter for an integer column where it takes an untyped literal.
std::string Literal(const CDbParamValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return "NULL";
    char buffer[40];
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, *i);
        return std::string(buffer, r.ptr);
    }
    if (const auto* d = std::get_if<double>(&value)) {
        if (!std::isfinite(*d)) return "NULL";
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, *d);
        return std::string(buffer, r.ptr);
    }
    if (const auto* date = std::get_if<CDbDateTime>(&value)) {
        char text[19];
        DbDateTimeText(*date, text);
        return SqlQuoteText(std::string_view(text, sizeof text));
    }
    return SqlQuoteText(std::get<std::string_view>(value));
}

// The statements of a text separated by ";" outside quotes, brackets and comments.
std::vector<std::string_view> SplitStatements(std::string_view sql) {
    std::vector<std::string_view> statements;
    std::size_t start = 0;
    for (const CSqlToken& token : SqlTokenize(sql)) {
        if (token.kind != SqlTokenKind::punct || SqlTokenText(sql, token) != ";") continue;
        statements.push_back(sql.substr(start, token.begin - start));
        start = token.end;
    }
    statements.push_back(sql.substr(start));
    std::erase_if(statements, [](std::string_view s) {
        return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
    });
    return statements;
}

// What a statement does to a transaction, by its first words: begins one (BEGIN, START
// TRANSACTION, a SAVEPOINT outside one), ends one (COMMIT, END, ROLLBACK but not ROLLBACK TO,
// ABORT, PREPARE TRANSACTION), or neither.
enum class CTransactionEffect { none, begins, ends };

CTransactionEffect TransactionEffectOf(std::string_view statement) {
    const std::vector<CSqlToken> tokens = SqlTokenize(statement);
    const std::vector<std::size_t> code = SqlCodeTokens(tokens);
    const auto word = [&](std::size_t i, std::string_view w) {
        return i < code.size() && SqlIsWord(statement, tokens[code[i]], w);
    };
    if (word(0, "BEGIN") || word(0, "SAVEPOINT") || (word(0, "START") && word(1, "TRANSACTION")))
        return CTransactionEffect::begins;
    if (word(0, "COMMIT") || word(0, "END") || word(0, "ABORT") ||
        (word(0, "PREPARE") && word(1, "TRANSACTION")))
        return CTransactionEffect::ends;
    if (word(0, "ROLLBACK")) {
        for (std::size_t i = 1; i < code.size(); ++i)
            if (word(i, "TO")) return CTransactionEffect::none;
        return CTransactionEffect::ends;
    }
    return CTransactionEffect::none;
}

// ---------------------------------------------------------------------------------------------
// Connection and statements

struct CSession {
    SQLHDBC dbc = SQL_NULL_HDBC;
    CDialect dialect = CDialect::other;
    // A driver without the wide-character functions gets UTF-8 through the narrow ones: the
    // driver manager would convert wide text for it by the locale, and drop every character
    // outside ASCII under the "C" locale. The SQLite driver is such a driver and takes UTF-8.
    bool narrow = false;
    bool inTransaction = false;  // the program's own, from BeginTrans to its end
    // One a statement passed to ExecuteSQL began ("BEGIN") and none has ended: the driver,
    // in autocommit mode, does not know of it.
    bool statementTransaction = false;
    std::uint64_t transaction = 0;  // counts the program's transactions begun
    std::uint64_t cursorNames = 0;  // for the names of server-side cursors

    // PostgreSQL: the statement that tells the other stations of a change ("NOTIFY ..."), run
    // in every transaction that writes and after every write outside one, and what hears theirs.
    std::string notifySql;
    std::unique_ptr<CPostgresListener> listener;
    // Changes other connections announced so far, and the writes and rollbacks of this one: a
    // cursor that knows what it wrote itself tells from them whether anyone else wrote.
    std::uint64_t changesElsewhere = 0;
    std::uint64_t writes = 0;
    std::uint64_t rollbacks = 0;

    // The rows this connection changed since its transaction began (or its last write outside
    // one), told with the notice: the table and each row's key, "+" added, "-" gone; or none
    // that can be told row by row ("*"), when a statement or a batch wrote them.
    std::string changedTable;
    std::string changedKeys;
    std::size_t changedCount = 0;
    bool changedUnknown = false;

    // What another connection told of one change.
    struct CForeignChange {
        std::uint64_t sequence;  // its number among them, from 1
        bool unknown;            // anything may have changed: keys are walked again
        std::string table;       // in the engine's SQL
        std::vector<std::int64_t> added, removed;
    };
    // The latest changes of other connections, for the cursors to take into their keys.
    std::deque<CForeignChange> foreign;

    void NoteKey(const std::string& table, char sign, std::int64_t key) {
        if (changedUnknown) return;
        if (changedTable.empty()) changedTable = table;
        // One notice holds at most 8000 bytes; more rows than a few hundred are walked anyway.
        if (changedTable != table || ++changedCount > kKeysPerNotice) {
            changedUnknown = true;
            return;
        }
        if (!changedKeys.empty()) changedKeys += ' ';
        changedKeys += sign;
        changedKeys += std::to_string(key);
    }
    void NoteUnknownChange() { changedUnknown = true; }
    void ForgetChanges() {
        changedTable.clear();
        changedKeys.clear();
        changedCount = 0;
        changedUnknown = false;
    }
    // What the changes noted tell: "*", or the table, a line break and the keys; empty when
    // there are none.
    std::string ChangeNote() const {
        if (changedUnknown) return "*";
        if (changedTable.empty()) return {};
        return changedTable + "\n" + changedKeys;
    }
    // The notice of the changes noted, empty when there are none.
    std::string ChangeNotice() const {
        const std::string note = ChangeNote();
        return note.empty() ? note : notifySql + ", " + SqlQuoteText(note);
    }

    // Where the listener connects, made with the first log recordset or the first question
    // whether others changed anything: a connection only read from costs no second one.
    std::string listenInfo;
    std::string listenChannel;
    int ownPid = 0;
    bool listenTried = false;
    void EnsureListener() {
        if (listenTried || listenInfo.empty()) return;
        listenTried = true;
        try {
            listener = std::make_unique<CPostgresListener>(listenInfo, listenChannel, ownPid);
        } catch (const CDBException&) {
            // Without it every requery walks the keys, as before.
        }
    }

    // Reads what the listener heard; counts and keeps each change another connection made.
    // With roundTrip every change committed before the call is heard (see CPostgresListener).
    void HearOthers(bool roundTrip = false) {
        if (!listener) return;
        for (const std::string& notice : listener->TakeNotices(roundTrip)) KeepForeign(notice);
    }
    // Counts and keeps one change another connection told of (ChangeNote's text; anything
    // else is a change that cannot be told row by row). A key taken out and put in again (a
    // MariaDB row edited keeps its key) is both removed and added; one put in and taken out
    // again within the change is neither.
    void KeepForeign(std::string_view notice) {
        CForeignChange change{++changesElsewhere, true, {}, {}, {}};
        const std::size_t end = notice.find('\n');
        if (notice != "*" && end != std::string_view::npos) {
            change.unknown = false;
            change.table = std::string(notice.substr(0, end));
            std::vector<std::int64_t> putIn;  // by this change, in the order told
            for (std::size_t at = end + 1; at < notice.size();) {
                std::size_t next = notice.find(' ', at);
                if (next == std::string_view::npos) next = notice.size();
                std::int64_t key = 0;
                const char sign = notice[at];
                const auto read =
                    std::from_chars(notice.data() + at + 1, notice.data() + next, key);
                if ((sign != '+' && sign != '-') || read.ec != std::errc() ||
                    read.ptr != notice.data() + next) {
                    change.unknown = true;
                    break;
                }
                const auto own = std::find(putIn.begin(), putIn.end(), key);
                if (sign == '+') {
                    if (own == putIn.end()) putIn.push_back(key);
                } else if (own != putIn.end()) {
                    putIn.erase(own);
                } else if (std::find(change.removed.begin(), change.removed.end(), key) ==
                           change.removed.end()) {
                    change.removed.push_back(key);
                }
                at = next + 1;
            }
            change.added = std::move(putIn);
        }
        foreign.push_back(std::move(change));
        if (foreign.size() > kForeignKept) foreign.pop_front();
    }

    // MariaDB, which has no notices: every commit of the program that wrote counts itself in
    // the database's change table (korvane_changes) within its own transaction, under the lock
    // of the counter's row, so that the numbers follow the commits one by one, and leaves its
    // note in the row of its number among the last kChangeSlots. A look reads the counter and,
    // when it moved, the notes of the numbers that are not this connection's own.
    bool mariaChanges = false;                // the change table is there to count in
    std::int64_t mariaHeard = -1;             // the last number heard; -1 before the first look
    std::set<std::int64_t> ownChangeNumbers;  // this connection's commits, not yet heard
    static constexpr std::int64_t kChangeSlots = 1000;

    // Whether the other connections' changes are learned of without a walk.
    bool HearsOthers() const { return listener != nullptr || mariaChanges; }

    // The schema the connection's tables are in (PostgreSQL), and the numbers of tables set
    // aside for the long transaction open (ReserveNumbers): session locks, which outlast a
    // transaction, released when it ends.
    std::string schema;
    struct CReservation {
        std::int32_t table;  // the lock's first key: the table's
        std::int32_t last;   // its second: the last number set aside
    };
    std::vector<CReservation> reservations;
    bool longTransaction = false;
    // MariaDB's numbers set aside: rows of korvane_reservations, a MEMORY table, so that they
    // are there for the others at once whatever the transaction, each alive while its
    // connection holds the named lock "korvane.r.<connection>" (a program that dies gives it
    // up with its session, and the server's restart empties the table).
    bool mariaReservations = false;  // the table is there to set numbers aside in
    bool mariaReserved = false;      // this connection holds rows and the lock

    static constexpr std::size_t kKeysPerNotice = 300;
    static constexpr std::size_t kForeignKept = 1000;

    // Rows inserted while an insert batch is on, not yet written: one INSERT head (table and
    // columns) and the rows that follow it, as VALUES tuples of literals or, for PostgreSQL,
    // as JSON objects that the head's one parameter takes as an array.
    bool batchInserts = false;
    std::string heldHead;
    bool heldAsJson = false;
    std::vector<std::string> heldRows;
    std::size_t heldBytes = 0;

    std::size_t failedHeld = 0;  // of the rows last written, those from a failing one on
    // A write of held rows failed: the batch holds no more rows until it begins again, so that
    // the rows missing stay the last ones inserted, also when the failure reached the caller of
    // some other statement.
    bool heldWriteFailed = false;

    void DiscardHeld() {
        heldHead.clear();
        heldAsJson = false;
        heldRows.clear();
        heldBytes = 0;
    }

    void RequireOpen() const {
        if (dbc == SQL_NULL_HDBC)
            throw CDBException(DB_ERROR_NOT_CONNECTED, "データベースとの接続は閉じられています。");
    }
    void SetAutocommit(bool on) {
        Check(SQLSetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT,
                                 reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(
                                     on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                                 SQL_IS_UINTEGER),
              SQL_HANDLE_DBC, dbc);
    }
    void EndTransaction(SQLSMALLINT completion) {
        Check(SQLEndTran(SQL_HANDLE_DBC, dbc, completion), SQL_HANDLE_DBC, dbc);
    }
};

// How a column is read: as the number it is, or as text.
enum class CColumnKind { integer, real, numeric, text };

CColumnKind KindOf(SQLSMALLINT type) {
    switch (type) {
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_TINYINT:
        case SQL_BIGINT:
            return CColumnKind::integer;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return CColumnKind::real;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            return CColumnKind::numeric;
        default:
            return CColumnKind::text;
    }
}

// Writes the rows an insert batch holds back; defined with the cursors.
void WriteHeldInserts(CSession& session);

// A statement handle, freed when it goes.
class CStatement {
public:
    explicit CStatement(CSession& session) : m_session(session), m_narrow(session.narrow) {
        session.RequireOpen();
        ::Check(SQLAllocHandle(SQL_HANDLE_STMT, session.dbc, &m_stmt), SQL_HANDLE_DBC, session.dbc);
    }
    ~CStatement() {
        if (m_stmt != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
    }
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    // Runs a statement in the engine's own SQL; a statement that changes no row is no error.
    // Rows an insert batch holds back are written first, so that the statement sees them.
    void Execute(std::string_view sql) {
        if (!m_session.heldRows.empty()) WriteHeldInserts(m_session);
        ExecuteNow(sql);
    }

    // The same without writing the rows held back first: for the batch's own statements, and
    // for reading a stored row by its key, which no row still to be inserted can change.
    void ExecuteNow(std::string_view sql) {
        SQLFreeStmt(m_stmt, SQL_CLOSE);
        const SQLRETURN rc = PassSql(sql, SQLExecDirect, SQLExecDirectW);
        m_noData = rc == SQL_NO_DATA;
        if (!m_noData) Check(rc);
        Describe();
    }

    // The rows the statement Execute ran inserted, changed or deleted: none for a query (some
    // drivers count a query's rows there) and none where the driver tells no count.
    long long RowsChanged() {
        if (m_noData || !m_names.empty()) return 0;
        SQLLEN rows = 0;
        if (!SQL_SUCCEEDED(SQLRowCount(m_stmt, &rows)) || rows < 0) return 0;
        return static_cast<long long>(rows);
    }

    // Runs a statement whose one parameter is a text of ASCII characters, which reaches the
    // server as it is through either kind of driver; rows held back are not written first.
    void ExecuteWithAscii(std::string_view sql, const std::string& text) {
        SQLFreeStmt(m_stmt, SQL_CLOSE);
        SQLLEN length = static_cast<SQLLEN>(text.size());
        Check(SQLBindParameter(m_stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR,
                               std::max<SQLULEN>(1, text.size()), 0, const_cast<char*>(text.data()),
                               length, &length));
        const SQLRETURN rc = PassSql(sql, SQLExecDirect, SQLExecDirectW);
        SQLFreeStmt(m_stmt, SQL_RESET_PARAMS);
        if (rc != SQL_NO_DATA) Check(rc);
        m_names.clear();
        m_kinds.clear();
    }

    // Prepares a statement with one text parameter (a row's key), to be run many times with
    // ExecuteKey; the result's columns are described on its first run only.
    void PrepareKeyed(std::string_view sql) {
        Check(PassSql(sql, SQLPrepare, SQLPrepareW));
        Check(SQLBindParameter(m_stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                               sizeof m_key - 1, 0, m_key, sizeof m_key, &m_keyLength));
        m_described = false;
    }

    // Prepares a statement whose '?' marks ExecuteBound binds, run after run.
    void PrepareBound(std::string_view sql) { Check(PassSql(sql, SQLPrepare, SQLPrepareW)); }

    // Runs the statement PrepareBound prepared with one value per mark: text through the calls
    // of the driver's kind, numbers as numbers, a date as a timestamp (as text on SQLite, which
    // stores it so). Rows an insert batch holds back are written first.
    void ExecuteBound(std::span<const CDbParamValue> values) {
        if (!m_session.heldRows.empty()) WriteHeldInserts(m_session);
        SQLFreeStmt(m_stmt, SQL_CLOSE);
        SQLFreeStmt(m_stmt, SQL_RESET_PARAMS);
        m_bound.resize(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) Bind(i, values[i]);
        const SQLRETURN rc = SQLExecute(m_stmt);
        if (rc != SQL_NO_DATA) Check(rc);
        Describe();
    }

    // Runs the prepared statement for one key.
    void ExecuteKey(std::string_view key) {
        SQLFreeStmt(m_stmt, SQL_CLOSE);
        const std::size_t n = std::min(key.size(), sizeof m_key - 1);
        std::copy_n(key.data(), n, m_key);
        m_key[n] = '\0';
        m_keyLength = static_cast<SQLLEN>(n);
        const SQLRETURN rc = SQLExecute(m_stmt);
        if (rc != SQL_NO_DATA) Check(rc);
        if (!m_described) {
            Describe();
            m_described = true;
        }
    }

    // Reads every row of the result, whose columns are all short texts (at most 31 bytes),
    // many rows a call; hands each row's texts to row.
    template <std::size_t N, typename Row>
    void FetchShortTexts(Row&& row) {
        constexpr SQLULEN kRows = 2048;
        constexpr SQLLEN kWidth = 32;
        std::vector<char> buffer(kRows * kWidth * N);
        std::vector<SQLLEN> lengths(kRows * N);
        SQLULEN fetched = 0;
        Check(SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN, 0));
        Check(SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE,
                             reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(kRows)), 0));
        Check(SQLSetStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
        for (std::size_t c = 0; c < N; ++c)
            Check(SQLBindCol(m_stmt, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR,
                             buffer.data() + c * kRows * kWidth, kWidth,
                             lengths.data() + c * kRows));
        std::array<std::string_view, N> texts;
        for (;;) {
            const SQLRETURN rc = SQLFetch(m_stmt);
            if (rc == SQL_NO_DATA) break;
            Check(rc);
            for (SQLULEN r = 0; r < fetched; ++r) {
                for (std::size_t c = 0; c < N; ++c) {
                    const SQLLEN length = lengths[c * kRows + r];
                    if (length == SQL_NULL_DATA || length < 0 || length >= kWidth)
                        throw CDBException(SQL_ERROR, "行のキーを読み取れません。");
                    texts[c] = std::string_view(buffer.data() + (c * kRows + r) * kWidth,
                                                static_cast<std::size_t>(length));
                }
                row(texts);
            }
            if (fetched < kRows) break;
        }
        SQLFreeStmt(m_stmt, SQL_CLOSE);
        SQLFreeStmt(m_stmt, SQL_UNBIND);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    }

    bool Fetch() {
        if (m_kinds.empty()) return false;
        const SQLRETURN rc = SQLFetch(m_stmt);
        if (rc == SQL_NO_DATA) return false;
        Check(rc);
        return true;
    }

    void Close() { SQLFreeStmt(m_stmt, SQL_CLOSE); }

    SQLLEN RowCount() {
        SQLLEN count = 0;
        Check(SQLRowCount(m_stmt, &count));
        return count;
    }

    const std::vector<std::string>& ColumnNames() const { return m_names; }

    // The columns of the fetched row from the first one on, which were not read before.
    void ReadRow(std::vector<CDbValue>& row, std::size_t first = 0) {
        row.resize(m_kinds.size() - std::min(first, m_kinds.size()));
        for (std::size_t c = first; c < m_kinds.size(); ++c) Read(c, row[c - first]);
    }

    // One column of the fetched row. A column is read once: a driver may answer nothing for
    // a column read before.
    CDbValue Value(std::size_t column) {
        CDbValue value;
        Read(column, value);
        return value;
    }

    // The text of one column of the fetched row; empty for NULL.
    std::string Text(std::size_t column) {
        CDbValue value;
        ReadText(column, value);
        if (auto* s = std::get_if<std::string>(&value)) return std::move(*s);
        return {};
    }

private:
    // The storage of one bound value, kept until the next run.
    struct CBound {
        std::string narrow;
        CWide wide;
        std::int64_t integer = 0;
        double real = 0;
        SQL_TIMESTAMP_STRUCT timestamp{};
        SQLLEN indicator = 0;
    };

    void BindText(CBound& bound, SQLUSMALLINT mark, std::string_view text) {
        if (m_narrow) {
            bound.narrow.assign(text);
            bound.indicator = static_cast<SQLLEN>(bound.narrow.size());
            Check(SQLBindParameter(m_stmt, mark, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                   std::max<SQLULEN>(1, bound.narrow.size()), 0,
                                   bound.narrow.data(), bound.indicator, &bound.indicator));
            return;
        }
        bound.wide = Wide(text);
        bound.indicator = static_cast<SQLLEN>(bound.wide.size() * sizeof(SQLWCHAR));
        Check(SQLBindParameter(m_stmt, mark, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                               std::max<SQLULEN>(1, bound.wide.size()), 0, bound.wide.data(),
                               bound.indicator, &bound.indicator));
    }

    void Bind(std::size_t index, const CDbParamValue& value) {
        CBound& bound = m_bound[index];
        const auto mark = static_cast<SQLUSMALLINT>(index + 1);
        if (std::holds_alternative<std::monostate>(value)) {
            bound.indicator = SQL_NULL_DATA;
            Check(SQLBindParameter(m_stmt, mark, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0,
                                   nullptr, 0, &bound.indicator));
        } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
            bound.integer = *i;
            bound.indicator = 0;
            Check(SQLBindParameter(m_stmt, mark, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                   &bound.integer, 0, &bound.indicator));
        } else if (const auto* d = std::get_if<double>(&value)) {
            bound.real = *d;
            bound.indicator = 0;
            Check(SQLBindParameter(m_stmt, mark, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                   &bound.real, 0, &bound.indicator));
        } else if (const auto* date = std::get_if<CDbDateTime>(&value)) {
            if (m_session.dialect == CDialect::sqlite) {
                char text[19];
                DbDateTimeText(*date, text);
                BindText(bound, mark, std::string_view(text, sizeof text));
                return;
            }
            bound.timestamp = {};
            bound.timestamp.year = static_cast<SQLSMALLINT>(date->year);
            bound.timestamp.month = static_cast<SQLUSMALLINT>(date->month);
            bound.timestamp.day = static_cast<SQLUSMALLINT>(date->day);
            bound.timestamp.hour = static_cast<SQLUSMALLINT>(date->hour);
            bound.timestamp.minute = static_cast<SQLUSMALLINT>(date->minute);
            bound.timestamp.second = static_cast<SQLUSMALLINT>(date->second);
            bound.indicator = 0;
            Check(SQLBindParameter(m_stmt, mark, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                                   SQL_TYPE_TIMESTAMP, 19, 0, &bound.timestamp, 0,
                                   &bound.indicator));
        } else {
            BindText(bound, mark, std::get<std::string_view>(value));
        }
    }

    void Describe() {
        m_names.clear();
        m_kinds.clear();
        SQLSMALLINT columns = 0;
        Check(SQLNumResultCols(m_stmt, &columns));
        for (SQLUSMALLINT c = 1; c <= columns; ++c) {
            SQLWCHAR name[256];
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            Check(SQLDescribeColW(m_stmt, c, name, static_cast<SQLSMALLINT>(std::size(name)),
                                  &nameLength, &type, &size, &digits, &nullable));
            m_names.push_back(
                Narrow(name, std::min<std::size_t>(static_cast<std::size_t>(nameLength), 255)));
            m_kinds.push_back(KindOf(type));
        }
    }

    void Read(std::size_t column, CDbValue& value) {
        const auto number = static_cast<SQLUSMALLINT>(column + 1);
        SQLLEN indicator = 0;
        switch (m_kinds[column]) {
            case CColumnKind::integer: {
                std::int64_t i = 0;
                Check(SQLGetData(m_stmt, number, SQL_C_SBIGINT, &i, sizeof i, &indicator));
                if (indicator == SQL_NULL_DATA)
                    value = std::monostate{};
                else
                    value = i;
                return;
            }
            case CColumnKind::real: {
                double d = 0;
                Check(SQLGetData(m_stmt, number, SQL_C_DOUBLE, &d, sizeof d, &indicator));
                if (indicator == SQL_NULL_DATA)
                    value = std::monostate{};
                else
                    value = d;
                return;
            }
            case CColumnKind::numeric: {
                ReadText(column, value);
                if (const auto* s = std::get_if<std::string>(&value)) {
                    std::int64_t i = 0;
                    const auto r = std::from_chars(s->data(), s->data() + s->size(), i);
                    if (r.ec == std::errc() && r.ptr == s->data() + s->size()) {
                        value = i;
                    } else {
                        double d = 0;
                        const auto rd = std::from_chars(s->data(), s->data() + s->size(), d);
                        if (rd.ec == std::errc()) value = d;
                    }
                }
                return;
            }
            case CColumnKind::text:
                ReadText(column, value);
                return;
        }
    }

    void ReadText(std::size_t column, CDbValue& value) {
        const auto number = static_cast<SQLUSMALLINT>(column + 1);
        if (m_narrow) {
            std::string text;
            char buffer[1024];
            if (!ReadParts(number, SQL_C_CHAR, buffer, text)) {
                value = std::monostate{};
                return;
            }
            value = std::move(text);
            return;
        }
        CWide text;
        SQLWCHAR buffer[512];
        if (!ReadParts(number, SQL_C_WCHAR, buffer, text)) {
            value = std::monostate{};
            return;
        }
        value = Narrow(text.data(), text.size());
    }

    // Reads a text column part by part into text until the driver says the value ended (a part
    // that fits, or no data); false for NULL. What a part holds is found by its terminator, not
    // by the length the driver reports: MariaDB's driver reports the characters of some texts
    // where the bytes belong ("高橋" as 2), and others report no total at all.
    template <typename Char, std::size_t N, typename Text>
    bool ReadParts(SQLUSMALLINT number, SQLSMALLINT type, Char (&buffer)[N], Text& text) {
        for (;;) {
            SQLLEN indicator = 0;
            std::fill(std::begin(buffer), std::end(buffer), Char{});
            const SQLRETURN rc =
                SQLGetData(m_stmt, number, type, buffer, sizeof buffer, &indicator);
            if (rc == SQL_NO_DATA) return true;
            Check(rc);
            if (indicator == SQL_NULL_DATA) return false;
            const Char* end = std::find(std::begin(buffer), std::end(buffer) - 1, Char{});
            text.append(buffer, static_cast<std::size_t>(end - buffer));
            // Only a part cut short for want of room says there is more.
            if (rc == SQL_SUCCESS || end != std::end(buffer) - 1) return true;
        }
    }

    // Hands sql to the driver through the call of its kind: narrow takes the text as it is,
    // wide takes it in UTF-16.
    SQLRETURN PassSql(std::string_view sql, decltype(&SQLExecDirect) narrow,
                      decltype(&SQLExecDirectW) wide) {
        if (m_narrow) {
            std::string text(sql);
            return narrow(m_stmt, reinterpret_cast<SQLCHAR*>(text.data()),
                          static_cast<SQLINTEGER>(text.size()));
        }
        CWide text = Wide(sql);
        // MariaDB's driver now and then refuses a statement of a character beyond U+FFFF (a
        // surrogate pair) given with its length (SQLSTATE 22018, an invalid character value);
        // ended by its terminator instead, it reads it whole.
        const bool byTerminator = m_session.dialect == CDialect::mariadb && HasSurrogates(text);
        return wide(m_stmt, text.data(),
                    byTerminator ? SQL_NTS : static_cast<SQLINTEGER>(text.size()));
    }

    static bool HasSurrogates(const CWide& text) {
        return std::any_of(text.begin(), text.end(),
                           [](SQLWCHAR c) { return c >= 0xD800 && c <= 0xDFFF; });
    }

    void Check(SQLRETURN rc) const { ::Check(rc, SQL_HANDLE_STMT, m_stmt, m_narrow); }

    CSession& m_session;
    bool m_narrow;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    bool m_described = false;  // the prepared statement's result
    char m_key[40] = {};       // the prepared statement's parameter
    SQLLEN m_keyLength = 0;
    std::vector<std::string> m_names;
    std::vector<CColumnKind> m_kinds;
    bool m_noData = false;        // the last statement run directly changed no row
    std::vector<CBound> m_bound;  // of ExecuteBound's run
};

// Gives back the numbers a long transaction set aside, once it has ended: its rows are there for
// the others to number above, or gone.
void ReleaseReservations(CSession& session) noexcept {
    session.longTransaction = false;
    if (session.mariaReserved && session.dbc != SQL_NULL_HDBC) {
        session.mariaReserved = false;
        try {
            CStatement(session).ExecuteNow(
                "DELETE FROM korvane_reservations WHERE conn = CONNECTION_ID()");
            CStatement(session).ExecuteNow(
                "DO RELEASE_LOCK(CONCAT('korvane.r.', CONNECTION_ID()))");
        } catch (const CDBException&) {
            // The lock goes with the session; a row without it counts for nothing.
        }
    }
    std::vector<CSession::CReservation> held = std::move(session.reservations);
    session.reservations.clear();
    if (session.dbc == SQL_NULL_HDBC) return;
    for (const CSession::CReservation& r : held) {
        try {
            CStatement(session).ExecuteNow("SELECT pg_advisory_unlock_shared(" +
                                           std::to_string(r.table) + ", " + std::to_string(r.last) +
                                           ")");
        } catch (const CDBException&) {
            // Gone with the session when it ends.
        }
    }
}

// A whole number as the driver hands it: a number, or its text; nothing when neither.
std::optional<std::int64_t> WholeNumber(const CDbValue& value) {
    if (const auto* n = std::get_if<std::int64_t>(&value)) return *n;
    const auto* text = std::get_if<std::string>(&value);
    std::int64_t n = 0;
    if (text == nullptr ||
        std::from_chars(text->data(), text->data() + text->size(), n).ec != std::errc())
        return std::nullopt;
    return n;
}

// MariaDB's change table: made once for the database, by the first connection that finds it
// missing (a table definition commits on MariaDB: never inside a transaction). Row 0 holds the
// counter; rows 1 to kChangeSlots the notes of the last numbers, each in the row of its number.
// Without it (a user who may not make it) the keys are walked again at every requery.
void PrepareMariaChanges(CSession& session) noexcept {
    try {
        CStatement find(session);
        find.Execute(
            "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() AND "
            "table_name IN ('korvane_changes', 'korvane_reservations')");
        const bool there = find.Fetch() && WholeNumber(find.Value(0)) == std::int64_t{2};
        find.Close();
        if (!there) {
            CStatement(session).Execute(
                "CREATE TABLE IF NOT EXISTS korvane_reservations (conn BIGINT UNSIGNED NOT NULL, "
                "tbl VARCHAR(200) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL, "
                "last BIGINT NOT NULL, PRIMARY KEY (conn, tbl)) ENGINE=MEMORY");
            CStatement(session).Execute(
                "CREATE TABLE IF NOT EXISTS korvane_changes (slot INT NOT NULL PRIMARY KEY, "
                "n BIGINT NOT NULL, note MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin "
                "NOT NULL) ENGINE=InnoDB");
            CStatement(session).Execute(
                "INSERT IGNORE INTO korvane_changes (slot, n, note) VALUES (0, 0, '')");
        }
        session.mariaChanges = true;
        session.mariaReservations = true;
    } catch (const CDBException&) {
        session.mariaChanges = false;
        session.mariaReservations = false;
    }
}

// The counter of MariaDB's change table as the connection reads it now.
std::int64_t MariaChangeCounter(CSession& session) {
    CStatement counter(session);
    counter.Execute("SELECT n FROM korvane_changes WHERE slot = 0");
    if (!counter.Fetch()) throw CDBException(SQL_ERROR, "変更の記録を読み取れません。");
    const CDbValue value = counter.Value(0);
    counter.Close();
    if (const auto* n = std::get_if<std::int64_t>(&value)) return *n;
    std::int64_t n = 0;
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr ||
        std::from_chars(text->data(), text->data() + text->size(), n).ec != std::errc())
        throw CDBException(SQL_ERROR, "変更の記録を読み取れません。");
    return n;
}

// Counts a change in the transaction open and leaves its note; the number it took. The
// counter's row stays locked until the transaction ends: the next commit counts after it.
std::int64_t CountMariaChange(CSession& session, const std::string& note) {
    CStatement bump(session);
    bump.Execute("UPDATE korvane_changes SET n = LAST_INSERT_ID(n + 1) WHERE slot = 0");
    if (bump.RowCount() != 1) throw CDBException(SQL_ERROR, "変更の記録がありません。");
    bump.Execute("INSERT INTO korvane_changes (slot, n, note) VALUES (1 + LAST_INSERT_ID() % " +
                 std::to_string(CSession::kChangeSlots) + ", LAST_INSERT_ID(), " +
                 SqlQuoteText(note) +
                 ") ON DUPLICATE KEY UPDATE n = VALUES(n), note = VALUES(note)");
    bump.Execute("SELECT LAST_INSERT_ID()");
    if (!bump.Fetch()) throw CDBException(SQL_ERROR, "変更の記録を読み取れません。");
    const CDbValue value = bump.Value(0);
    bump.Close();
    std::int64_t n = 0;
    if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr ||
        std::from_chars(text->data(), text->data() + text->size(), n).ec != std::errc())
        throw CDBException(SQL_ERROR, "変更の記録を読み取れません。");
    return n;
}

// Reads the changes counted since the last look; keeps those of other connections as
// PostgreSQL's notices are kept. The first look only learns where the counter stands: what was
// committed before it is what the connection reads.
void HearMaria(CSession& session) {
    if (!session.mariaChanges) return;
    const std::int64_t now = MariaChangeCounter(session);
    const std::int64_t heard = session.mariaHeard;
    session.mariaHeard = std::max(now, heard);
    if (heard < 0 || now <= heard) return;
    auto& own = session.ownChangeNumbers;
    std::size_t owned = 0;
    for (auto n = own.upper_bound(heard); n != own.end() && *n <= now; ++n) ++owned;
    std::unordered_map<std::int64_t, std::string> notes;
    if (static_cast<std::int64_t>(owned) < now - heard && now - heard <= CSession::kChangeSlots) {
        CStatement read(session);
        read.Execute("SELECT n, note FROM korvane_changes WHERE slot > 0 AND n > " +
                     std::to_string(heard) + " AND n <= " + std::to_string(now));
        while (read.Fetch()) {
            const CDbValue n = read.Value(0);
            if (const auto* number = std::get_if<std::int64_t>(&n)) notes[*number] = read.Text(1);
        }
    }
    if (static_cast<std::int64_t>(owned) < now - heard) {
        if (now - heard > CSession::kChangeSlots) {
            session.KeepForeign("*");  // too many to tell one by one
        } else {
            for (std::int64_t n = heard + 1; n <= now; ++n) {
                if (own.count(n) != 0) continue;
                const auto note = notes.find(n);
                // A note written over by a later number already: anything may have changed.
                session.KeepForeign(note != notes.end() ? std::string_view(note->second) : "*");
            }
        }
    }
    own.erase(own.begin(), own.upper_bound(now));
}

// What the others told since the last look: PostgreSQL's notices, MariaDB's change table.
void HearOthers(CSession& session, bool roundTrip = false) {
    if (session.dialect == CDialect::mariadb)
        HearMaria(session);
    else
        session.HearOthers(roundTrip);
}

// A transaction that writes. The SQLite driver, with autocommit off, begins a deferred
// transaction, which reads under a shared lock and is refused the write lock at once when
// another connection wrote meanwhile; so on SQLite the driver stays in autocommit mode and the
// transaction is "BEGIN IMMEDIATE", which takes the write lock first (waiting for it as long as
// the driver's busy timeout), as the built-in engine does. Elsewhere autocommit goes off.
void BeginWrite(CSession& session) {
    ++session.transaction;
    if (session.dialect == CDialect::sqlite) {
        CStatement(session).Execute("BEGIN IMMEDIATE");
        return;
    }
    session.SetAutocommit(false);
}

// A failed commit leaves the transaction open, to be rolled back.
void CommitWrite(CSession& session) {
    if (!session.heldRows.empty()) WriteHeldInserts(session);
    if (session.dialect == CDialect::sqlite) {
        CStatement(session).Execute("COMMIT");
        return;
    }
    // Delivered when the transaction commits, and not at all when it rolls back.
    if (!session.notifySql.empty()) {
        const std::string notice = session.ChangeNotice();
        if (!notice.empty()) CStatement(session).ExecuteNow(notice);
    }
    std::optional<std::int64_t> counted;
    if (session.mariaChanges) {
        const std::string note = session.ChangeNote();
        if (!note.empty()) counted = CountMariaChange(session, note);
    }
    session.EndTransaction(SQL_COMMIT);
    // Only a number committed is this connection's: one rolled back goes to the next commit.
    if (counted) session.ownChangeNumbers.insert(*counted);
    session.ForgetChanges();
    ReleaseReservations(session);
    session.SetAutocommit(true);
}

void RollbackWrite(CSession& session) noexcept {
    ++session.rollbacks;
    session.ForgetChanges();
    struct CReleaseAfter {
        CSession& session;
        ~CReleaseAfter() { ReleaseReservations(session); }
    } releaseAfter{session};
    session.DiscardHeld();
    // Nothing of the batch is left to be missing.
    session.failedHeld = 0;
    session.heldWriteFailed = false;
    if (session.dbc == SQL_NULL_HDBC) return;
    if (session.dialect == CDialect::sqlite) {
        try {
            CStatement(session).Execute("ROLLBACK");
        } catch (const CDBException&) {
            // Nothing was begun, or SQLite rolled it back itself.
        }
        return;
    }
    SQLEndTran(SQL_HANDLE_DBC, session.dbc, SQL_ROLLBACK);
    SQLSetConnectAttrW(session.dbc, SQL_ATTR_AUTOCOMMIT,
                       reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
}

// A check and a write that must be one transaction: inside the program's transaction they are
// part of it; outside one they get their own, rolled back unless committed.
class CWriteScope {
public:
    explicit CWriteScope(CSession& session) : m_session(session) {
        if (session.inTransaction) return;
        BeginWrite(session);
        m_own = true;
    }
    ~CWriteScope() {
        if (m_own) RollbackWrite(m_session);
    }
    CWriteScope(const CWriteScope&) = delete;
    CWriteScope& operator=(const CWriteScope&) = delete;

    void Commit() {
        if (!m_own) return;
        CommitWrite(m_session);  // a failed commit is rolled back when the scope goes
        m_own = false;
    }

private:
    CSession& m_session;
    bool m_own = false;
};

// How many rows an insert batch holds back at most before it writes them in one statement.
// Each statement costs PostgreSQL a fixed part beside its rows: 5,000 QSOs a statement write a
// large import in a fifth less time than 1,000, and take about a tenth of a second, a pause
// the import's progress can bear.
constexpr std::size_t kHeldRows = 5000;
constexpr std::size_t kHeldBytes = 4 << 20;

// One INSERT of many rows. When it fails nothing of it was written (the statement fails as a
// whole; on PostgreSQL the driver rolls back to before the statement): the rows then go one by
// one, so that those before the failing row are written and the failing row's own error is
// thrown, as if the batch had not held them.
void WriteHeldInserts(CSession& session) {
    std::string head = std::move(session.heldHead);
    const bool json = session.heldAsJson;
    std::vector<std::string> rows = std::move(session.heldRows);
    session.DiscardHeld();
    if (rows.empty()) return;
    ++session.writes;  // by no cursor's count: the cursors' keys are walked again
    session.NoteUnknownChange();
    session.failedHeld = rows.size();  // until they are written
    session.heldWriteFailed = true;
    CStatement stmt(session);
    std::string joined;
    const auto all = [&rows, &joined]() -> const std::string& {
        joined.reserve(rows.size() * (rows.front().size() + 1));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i) joined += ',';
            joined += rows[i];
        }
        return joined;
    };
    const auto write = [&](const std::string& row) {
        if (json)
            stmt.ExecuteWithAscii(head, "[" + row + "]");
        else
            stmt.ExecuteNow(head + row);
    };
    try {
        if (rows.size() == 1)
            write(rows.front());
        else if (json)
            stmt.ExecuteWithAscii(head, "[" + all() + "]");
        else
            stmt.ExecuteNow(head + all());
        session.failedHeld = 0;
        session.heldWriteFailed = false;
        return;
    } catch (const CDBException& e) {
        if (rows.size() == 1 || e.m_nRetCode == DB_ERROR_ENGINE_FAILURE) throw;
    }
    for (const std::string& row : rows) {
        write(row);
        --session.failedHeld;
    }
    session.heldWriteFailed = false;
}

// Counts a write of the connection; one outside a transaction, which the driver has committed
// already, is told to the other stations at once (a transaction's own tells them at its commit).
void NoteWrite(CSession& session) {
    ++session.writes;
    if (session.inTransaction) return;
    if (session.mariaChanges) {
        const std::string note = session.ChangeNote();
        session.ForgetChanges();
        if (note.empty()) return;
        try {
            if (session.statementTransaction) {
                // Counted with the statement's transaction, which may still roll back: then
                // the number goes to another commit, so this one is not taken as its own and
                // this connection's cursors walk their keys once it shows.
                CountMariaChange(session, "*");
                return;
            }
            session.SetAutocommit(false);
            const std::int64_t counted = CountMariaChange(session, note);
            session.EndTransaction(SQL_COMMIT);
            session.SetAutocommit(true);
            session.ownChangeNumbers.insert(counted);
        } catch (const CDBException&) {
            // The change is stored; the other stations see it at their next walk of the log.
            if (!session.statementTransaction) {
                SQLEndTran(SQL_HANDLE_DBC, session.dbc, SQL_ROLLBACK);
                SQLSetConnectAttrW(session.dbc, SQL_ATTR_AUTOCOMMIT,
                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                                   SQL_IS_UINTEGER);
            }
        }
        return;
    }
    // Inside a transaction a statement began, the notice waits for its commit as its changes do.
    if (session.notifySql.empty()) return;
    try {
        const std::string notice = session.ChangeNotice();
        session.ForgetChanges();
        if (!notice.empty()) CStatement(session).ExecuteNow(notice);
    } catch (const CDBException&) {
        // The change is stored; the other stations see it at their next walk of the log.
    }
}

void RefuseAfterFailedHeldWrite(const CSession& session) {
    if (session.heldWriteFailed)
        throw CDBException(SQL_ERROR, "前の行の書き込みに失敗したため、この行は書き込めません。");
}

// ---------------------------------------------------------------------------------------------
// Cursors

// How the rows of one table are found again.
//
// SQLite: the rowid, as the built-in engine has it.
//
// PostgreSQL has no key every table holds that stays with a row: a QSO table has no primary
// key ([NO] can repeat), and a column of our own added to the operator's table would change
// its schema under other programs. The row version is used instead: its place (ctid) and the
// transaction that wrote it (xmin). A place is given again once the row is gone and vacuumed,
// but never with the same writing transaction, so the pair names one row version and never
// another row. An update gives the row a new version: this cursor follows its own updates
// (UPDATE ... RETURNING), while a row another program updated reads as deleted at its old key
// until the next requery finds it at its new one. The pair goes into the 64 bits of a bookmark
// as 23 bits of block (64 GB of table), 9 of line and 32 of xmin.
//
// MariaDB: the invisible auto-increment column every table the program creates there gets
// (`korvane_row`); InnoDB gives no number twice (its counter outlives a restart), so a key never
// comes back. A table without it is changed through plain statements (CPlainSqlCursor).
struct CKeyOf {
    CDialect dialect;

    // Whether a key names a row until the row goes and never another after: keys are then
    // neither anchored nor re-read before a delete.
    bool KeysStay() const { return dialect == CDialect::postgres || dialect == CDialect::mariadb; }

    // The key of the row the statement stands on, in its column first.
    std::int64_t Read(CStatement& stmt, std::size_t first) const {
        const CDbValue column = stmt.Value(first);
        if (const auto* key = std::get_if<std::int64_t>(&column)) return *key;
        // A number the driver answers as text.
        std::int64_t value = 0;
        const auto* text = std::get_if<std::string>(&column);
        if (text == nullptr ||
            std::from_chars(text->data(), text->data() + text->size(), value).ec != std::errc())
            throw CDBException(SQL_ERROR, "行のキーを読み取れません。");
        return value;
    }
    // The key's columns, for a walk of the table and for an update's RETURNING: PostgreSQL
    // answers the place and the writer as the texts they are, packed here (Pack), which costs
    // the server far less than packing them itself for every row.
    std::string WalkColumns() const {
        if (dialect == CDialect::mariadb) return "`korvane_row`";
        return dialect == CDialect::postgres ? "ctid::text, xmin::text" : "rowid";
    }
    // The column that orders rows by their keys' places.
    std::string OrderColumn() const {
        if (dialect == CDialect::mariadb) return "`korvane_row`";
        return dialect == CDialect::postgres ? "ctid" : "rowid";
    }
    // The key of a place "(block,line)" and a writer; throws when they do not fit the 64 bits.
    static std::int64_t Pack(std::string_view place, std::string_view writer) {
        std::uint64_t block = 0, line = 0, xmin = 0;
        const char* p = place.data();
        const char* end = place.data() + place.size();
        bool read = place.size() >= 5 && *p == '(' && end[-1] == ')';
        if (read) {
            const auto b = std::from_chars(p + 1, end, block);
            read = b.ec == std::errc() && b.ptr < end && *b.ptr == ',';
            if (read) {
                const auto l = std::from_chars(b.ptr + 1, end, line);
                read = l.ec == std::errc() && l.ptr == end - 1;
            }
        }
        if (read) {
            const auto x = std::from_chars(writer.data(), writer.data() + writer.size(), xmin);
            read = x.ec == std::errc() && x.ptr == writer.data() + writer.size();
        }
        if (!read || block >= (1u << 23) || line >= (1u << 9) || xmin > 0xFFFFFFFFull)
            throw CDBException(SQL_ERROR, "行のキーを読み取れません。");
        return static_cast<std::int64_t>((block << 41) | (line << 32) | xmin);
    }
    // The place a PostgreSQL key names, as "(block,line)".
    static std::string Place(std::int64_t key) {
        const auto bits = static_cast<std::uint64_t>(key);
        return "(" + std::to_string(bits >> 41) + "," + std::to_string((bits >> 32) & 0x1FF) + ")";
    }
    // "WHERE ..." naming the row of a key.
    std::string Where(std::int64_t key) const {
        if (dialect == CDialect::mariadb) return " WHERE `korvane_row`=" + std::to_string(key);
        if (dialect != CDialect::postgres) return " WHERE rowid=" + std::to_string(key);
        return " WHERE ctid='" + Place(key) + "'";
    }
    // The same for PostgreSQL with the place as the statement's one parameter.
    std::string WhereParameter() const {
        if (dialect == CDialect::mariadb) return " WHERE `korvane_row`=?";
        return " WHERE ctid=CAST(? AS tid)";
    }
    // For PostgreSQL, the writer that key names, which the row found at its place must have.
    static std::string Writer(std::int64_t key) {
        return std::to_string(static_cast<std::uint64_t>(key) & 0xFFFFFFFFull);
    }
};

// Whether the last column of an ORDER BY list sorts descending.
bool EndsDescending(std::string_view orderBy) {
    const std::vector<CSqlToken> tokens = SqlTokenize(orderBy);
    const std::vector<std::size_t> code = SqlCodeTokens(tokens);
    return !code.empty() && SqlIsWord(orderBy, tokens[code.back()], "DESC");
}

// Rows read through their keys: a requery reads only the keys, in order; a row's columns are
// read when it is visited. A bookmark is the key, so it stays on its row across a requery.
class CKeysetCursor final : public IDbCursor {
public:
    CKeysetCursor(std::shared_ptr<CSession> session, const CPlainSelect& select, bool readOnly)
        : m_session(std::move(session)), m_key{m_session->dialect}, m_readOnly(readOnly) {
        const CDialect dialect = m_session->dialect;
        m_table = Rewrite(dialect, select.table);
        const std::string list = Rewrite(dialect, select.selectList);
        std::string keySql = "SELECT " + m_key.WalkColumns() + " FROM " + m_table;
        if (!select.where.empty()) keySql += " WHERE " + Rewrite(dialect, select.where);
        // Rows of equal values come in the order of their keys, so that every walk gives the
        // same order.
        std::string tieBreak = m_key.OrderColumn();
        // MariaDB walks an index backwards only when every column goes the same way: the key,
        // the index's last column, follows the sort's last direction ("[DATE] DESC").
        if (dialect == CDialect::mariadb && EndsDescending(select.orderBy)) tieBreak += " DESC";
        m_orderBy = " ORDER BY " + (select.orderBy.empty()
                                        ? tieBreak
                                        : Rewrite(dialect, select.orderBy) + ", " + tieBreak);
        keySql += m_orderBy;
        m_keySql = keySql;
        // A filter is evaluated again by every walk (it may name the clock); only a whole
        // table's keys are kept in order between walks, and only where the server tells of the
        // other stations' changes.
        m_keepable =
            (dialect == CDialect::postgres || m_session->mariaChanges) && select.where.empty();
        // Listening before the first walk, so that no change after it goes unheard.
        if (m_keepable) m_session->EnsureListener();
        m_rowSql = "SELECT " + std::string(dialect == CDialect::postgres ? "xmin::text, " : "") +
                   list + " FROM " + m_table;
        m_first = dialect == CDialect::postgres ? 1 : 0;
        {
            CStatement probe(*m_session);
            probe.Execute(m_rowSql + " WHERE 1=0");
            m_columns = probe.ColumnNames();
            m_columns.erase(m_columns.begin(),
                            m_columns.begin() + static_cast<std::ptrdiff_t>(m_first));
            // Only writes name the table's columns: a read-only cursor spares the round trip.
            if (!m_readOnly) {
                probe.Execute("SELECT * FROM " + m_table + " WHERE 1=0");
                m_tableColumns = probe.ColumnNames();
            }
        }
        Requery();
    }

    CursorKind Kind() const override { return CursorKind::keyset; }
    bool IsUpdatable() const override { return !m_readOnly; }
    const std::vector<std::string>& ColumnNames() const override { return m_columns; }
    long RowCount() const override { return static_cast<long>(m_keys.size()); }
    bool IsCountFinal() const override { return true; }

    FetchResult Fetch(long index, std::vector<CDbValue>& row) override {
        if (index < 0 || index >= RowCount()) return FetchResult::end;
        const std::int64_t key = m_keys[static_cast<std::size_t>(index)];
        if (m_deleted.count(key) != 0) return FetchResult::deleted;
        return ReadKey(key, row, false) ? FetchResult::row : FetchResult::deleted;
    }

    CDbBookmark Bookmark(long index) const override {
        if (index < 0 || index >= RowCount()) return {};
        return {m_keys[static_cast<std::size_t>(index)], true};
    }

    long FindBookmark(const CDbBookmark& bookmark, long hint) const override {
        if (!bookmark.valid) return -1;
        const std::int64_t key = Current(bookmark.value);
        if (hint >= 0 && hint < RowCount() && m_keys[static_cast<std::size_t>(hint)] == key)
            return hint;
        for (std::size_t i = 0; i < m_keys.size(); ++i)
            if (m_keys[i] == key) return static_cast<long>(i);
        return -1;
    }

    void Insert(const std::vector<CDbParam>& values) override {
        CheckUpdatable();
        // A recordset inserts its rows with the same columns each time: the head is written
        // once for them.
        const bool sameColumns =
            std::equal(values.begin(), values.end(), m_insertColumns.begin(), m_insertColumns.end(),
                       [](const CDbParam& value, const std::string& column) {
                           return value.column == column;
                       });
        if (!sameColumns || m_insertHead.empty()) {
            m_insertColumns.clear();
            m_jsonHead.clear();
            m_insertHead = "INSERT INTO " + m_table + " (";
            for (std::size_t i = 0; i < values.size(); ++i) {
                m_insertColumns.emplace_back(values[i].column);
                m_insertHead += (i ? "," : "") + ColumnName(values[i].column);
            }
            m_insertHead += ") VALUES ";
        }
        CSession& session = *m_session;
        const bool hold = session.batchInserts && session.inTransaction;
        // PostgreSQL parses a long VALUES list slowly; it reads the rows of a JSON array
        // about as fast as it stores them, and the array goes as a parameter, which the driver
        // passes on without looking into it.
        const bool json = hold && session.dialect == CDialect::postgres;
        if (json && m_jsonHead.empty()) m_jsonHead = JsonInsertHead();
        const std::string& head = json ? m_jsonHead : m_insertHead;
        std::string row;
        if (json) {
            row = "{";
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (i) row += ',';
                row += m_jsonKeys[i];
                JsonValue(row, values[i].value);
            }
            row += '}';
        } else {
            row = "(";
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (i) row += ',';
                row += Literal(values[i].value);
            }
            row += ")";
        }
        if (hold) {
            RefuseAfterFailedHeldWrite(session);
            // A full batch is written before this row is held, so that a failure of it is
            // one of rows whose inserts have returned.
            if (!session.heldRows.empty() &&
                (session.heldHead != head || session.heldRows.size() >= kHeldRows ||
                 session.heldBytes >= kHeldBytes))
                WriteHeldInserts(session);
            if (session.heldRows.empty()) {
                session.heldHead = head;
                session.heldAsJson = json;
            }
            session.heldBytes += row.size();
            session.heldRows.push_back(std::move(row));
            return;
        }
        CStatement stmt(session);
        if (session.dialect == CDialect::postgres) {
            // The new row's key, so that a requery can put it into its place in the keys.
            stmt.Execute(head + row + " RETURNING " + m_key.WalkColumns());
            std::optional<std::int64_t> key;
            if (stmt.Fetch()) {
                const std::string place = stmt.Text(0);
                key = CKeyOf::Pack(place, stmt.Text(1));
            }
            stmt.Close();
            if (key) {
                m_added.push_back(*key);
                session.NoteKey(m_table, '+', *key);
            } else {
                session.NoteUnknownChange();
            }
            ++m_ownWrites;
        } else if (session.dialect == CDialect::mariadb) {
            // The new row's key, its own transaction's when none is open, so that the row and
            // its count in the change table come to the others together.
            CWriteScope write(session);
            stmt.Execute(head + row);
            stmt.Execute("SELECT LAST_INSERT_ID()");
            const std::optional<std::int64_t> key =
                stmt.Fetch() ? std::optional<std::int64_t>(m_key.Read(stmt, 0)) : std::nullopt;
            stmt.Close();
            if (key && *key > 0) {
                m_added.push_back(*key);
                session.NoteKey(m_table, '+', *key);
            } else {
                session.NoteUnknownChange();
            }
            write.Commit();
            ++m_ownWrites;
        } else {
            stmt.Execute(head + row);
        }
        NoteWrite(session);
    }

    void Update(long index, const std::vector<CDbParam>& values,
                const std::vector<CDbValue>& asRead) override {
        CheckUpdatable();
        CheckRow(index);
        const std::int64_t key = m_keys[static_cast<std::size_t>(index)];
        std::string sql = "UPDATE " + m_table + " SET ";
        for (std::size_t i = 0; i < values.size(); ++i)
            sql += (i ? "," : "") + ColumnName(values[i].column) + "=" + Literal(values[i].value);
        sql += m_key.Where(key);
        if (m_session->dialect == CDialect::postgres) sql += " RETURNING " + m_key.WalkColumns();
        CWriteScope write(*m_session);
        RequireAsRead(key, asRead);
        CStatement stmt(*m_session);
        stmt.Execute(sql);
        std::int64_t now = key;
        if (m_session->dialect == CDialect::postgres) {
            if (!stmt.Fetch()) ThrowRowChanged();
            const std::string place = stmt.Text(0);
            now = CKeyOf::Pack(place, stmt.Text(1));
            if (stmt.Fetch()) ThrowRowChanged();
        } else if (m_session->dialect != CDialect::mariadb && stmt.RowCount() != 1) {
            // MariaDB counts only the rows whose values changed; the check above locked the row,
            // which is there.
            ThrowRowChanged();
        }
        stmt.Close();
        // Told with the commit's notice (a failed commit forgets them with the rest).
        m_session->NoteKey(m_table, '-', key);
        m_session->NoteKey(m_table, '+', now);
        write.Commit();
        ++m_session->writes;
        ++m_ownWrites;
        m_edited.push_back(now);
        if (now != key) {
            // The row's new version: its old bookmarks still find it.
            m_keys[static_cast<std::size_t>(index)] = now;
            m_moved[key] = now;
        }
    }

    void Delete(long index, const std::vector<CDbValue>& asRead) override {
        CheckUpdatable();
        CheckRow(index);
        const std::int64_t key = m_keys[static_cast<std::size_t>(index)];
        CWriteScope write(*m_session);
        RequireAsRead(key, asRead);
        CStatement stmt(*m_session);
        stmt.Execute("DELETE FROM " + m_table + m_key.Where(key));
        if (stmt.RowCount() != 1) ThrowRowChanged();
        m_session->NoteKey(m_table, '-', key);
        write.Commit();
        ++m_session->writes;
        ++m_ownWrites;
        m_deleted.insert(key);
    }

    // A PostgreSQL key names one row version only, so the rows go one by one. An SQLite rowid
    // can come back: after another program deleted the table's last rows, its next insert takes
    // a key this keyset still holds. While the row that had the largest rowid when the keys were
    // read is still there as it was, no key at or below it went to a new row; a key above it
    // that names a row now refuses the whole delete.
    void DeleteBookmarks(std::span<const CDbBookmark> bookmarks) override {
        CheckUpdatable();
        CWriteScope write(*m_session);
        std::int64_t bound = std::numeric_limits<std::int64_t>::max();
        if (!m_key.KeysStay()) {
            bound = std::numeric_limits<std::int64_t>::min();
            std::vector<CDbValue> now;
            if (m_anchor && ReadKey(m_anchor->key, now, true) && now == m_anchor->row)
                bound = m_anchor->key;
        }
        std::unordered_map<std::int64_t, long> indexOf;
        for (long i = 0; i < RowCount(); ++i)
            indexOf.emplace(m_keys[static_cast<std::size_t>(i)], i);
        std::vector<long> doomed;
        std::vector<CDbValue> row;
        for (const CDbBookmark& bookmark : bookmarks) {
            if (!bookmark.valid) continue;
            const std::int64_t key = Current(bookmark.value);
            if (m_deleted.count(key) != 0) continue;
            if (key > bound) {
                if (ReadKey(key, row, true, true)) ThrowRowChanged();
                continue;
            }
            const auto found = indexOf.find(key);
            if (found != indexOf.end()) doomed.push_back(found->second);
        }
        std::unordered_set<std::int64_t> gone;
        for (const long index : doomed) {
            const std::int64_t key = m_keys[static_cast<std::size_t>(index)];
            if (gone.count(key) != 0) continue;
            if (!ReadKey(key, row, false, true)) continue;
            CStatement stmt(*m_session);
            stmt.Execute("DELETE FROM " + m_table + m_key.Where(key));
            gone.insert(key);
        }
        for (const std::int64_t key : gone) m_session->NoteKey(m_table, '-', key);
        write.Commit();
        ++m_session->writes;
        ++m_ownWrites;
        m_deleted.insert(gone.begin(), gone.end());
        if (!m_key.KeysStay()) ReadAnchor();
    }

    // On PostgreSQL, when nothing but this cursor changed the table since the keys were read
    // (the server told of no other station's change; no other write of this connection, no
    // rollback), its own changes are put into the keys in order; otherwise the keys are walked
    // again. A save then costs the new row's place in the order, not a walk of a million keys.
    //
    // On MariaDB the changes are heard and the keys walked in one snapshot, so that a change
    // committed meanwhile is either in the walk and heard, or neither and heard later; inside
    // a transaction (the snapshot is its own), a change counted during a walk makes the next
    // requery walk again.
    void Requery() override {
        m_session->RequireOpen();
        if (m_keepable) {
            CSession& session = *m_session;
            const bool maria = session.dialect == CDialect::mariadb;
            const bool snapshot = maria && !session.inTransaction && !session.statementTransaction;
            if (snapshot) {
                CStatement(session).Execute("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
                CStatement(session).Execute(
                    "START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY");
            }
            bool sure = true;
            try {
                HearOthers(session, true);
                const CChangeMark now{session.changesElsewhere, session.writes, session.rollbacks};
                bool kept = false;
                if (m_marked && session.HearsOthers() && now.rollbacks == m_mark.rollbacks &&
                    now.writes - m_mark.writes == m_ownWrites && TakeForeignChanges(now)) {
                    try {
                        kept = KeepOwnChanges();
                    } catch (const CDBException&) {
                        kept = false;  // the walk decides
                    }
                }
                if (!kept) {
                    WalkKeys();
                    if (maria && !snapshot && session.mariaChanges)
                        sure = MariaChangeCounter(session) == session.mariaHeard;
                }
                m_walked = !kept && !maria;
                m_mark = now;
            } catch (...) {
                if (snapshot) {
                    try {
                        CStatement(session).Execute("ROLLBACK");
                    } catch (const CDBException&) {
                        // Gone with the connection.
                    }
                }
                m_marked = false;
                throw;
            }
            if (snapshot) CStatement(session).Execute("COMMIT");
            m_deleted.clear();
            m_added.clear();
            m_edited.clear();
            m_foreignRemoved.clear();
            m_foreignAdded.clear();
            m_ownWrites = 0;
            m_marked = sure;
            return;
        }
        WalkKeys();
    }

private:
    // What tells whether anyone but this cursor changed the table since its keys were read.
    struct CChangeMark {
        std::uint64_t elsewhere = 0;  // changes other connections announced
        std::uint64_t writes = 0;     // writes of this connection
        std::uint64_t rollbacks = 0;
    };

    // The changes other connections told of since the keys were read, as rows to take out and
    // rows to put in; false when one of them cannot be told row by row, or is no longer kept.
    bool TakeForeignChanges(const CChangeMark& now) {
        if (now.elsewhere == m_mark.elsewhere) return true;
        const auto& foreign = m_session->foreign;
        if (foreign.empty() || foreign.front().sequence > m_mark.elsewhere + 1) return false;
        for (const CSession::CForeignChange& change : foreign) {
            if (change.sequence <= m_mark.elsewhere) continue;
            if (change.unknown) return false;
            if (change.table != m_table) continue;  // another log of the schema
            // In their order: a row added (here or by another station) and taken out since is
            // not placed; one taken out and put in again (edited, on MariaDB) is.
            if (!change.removed.empty()) {
                const std::unordered_set<std::int64_t> removed(change.removed.begin(),
                                                               change.removed.end());
                std::erase_if(m_added,
                              [&removed](std::int64_t key) { return removed.count(key) != 0; });
                m_foreignRemoved.insert(change.removed.begin(), change.removed.end());
            }
            m_added.insert(m_added.end(), change.added.begin(), change.added.end());
            m_foreignAdded.insert(m_foreignAdded.end(), change.added.begin(), change.added.end());
        }
        return true;
    }

    // Takes the rows this cursor deleted out of the keys and puts the rows it added or edited
    // into their places, the server comparing them with the rows there by the cursor's own
    // order (its collation decides, not ours); false when a row is not as the keys expect or so
    // many changed that a walk costs less.
    bool KeepOwnChanges() {
        const std::size_t changed = m_added.size() + m_edited.size();
        if (changed > m_keys.size() / kKeysPerPlacedRow) return false;
        std::unordered_set<std::int64_t> moved(m_edited.begin(), m_edited.end());
        moved.insert(m_foreignRemoved.begin(), m_foreignRemoved.end());
        if (!m_deleted.empty() || !moved.empty())
            std::erase_if(m_keys, [&](std::int64_t key) {
                return m_deleted.count(key) != 0 || moved.count(key) != 0;
            });
        std::vector<std::int64_t> placing;
        std::unordered_set<std::int64_t> seen;
        for (const std::vector<std::int64_t>* keys : {&m_added, &m_edited})
            for (const std::int64_t key : *keys)
                if (m_deleted.count(key) == 0 && seen.insert(key).second) placing.push_back(key);
        // On PostgreSQL another station's row committed after the notices were last heard and
        // before the keys were walked is in the keys already, and told at the next look after
        // the walk: it keeps the place the walk gave it. (MariaDB hears and walks in one
        // snapshot.)
        std::vector<std::int64_t> told;  // of the rows to place, those the walk may hold
        if (m_walked && !m_keys.empty())
            for (const std::int64_t key : m_foreignAdded)
                if (seen.count(key) != 0) told.push_back(key);
        if (!told.empty()) {
            std::unordered_set<std::int64_t> there;
            if (told.size() <= kKeysLookedUpOneByOne) {
                for (const std::int64_t key : told)
                    if (std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end())
                        there.insert(key);
            } else {
                const std::unordered_set<std::int64_t> wanted(told.begin(), told.end());
                for (const std::int64_t key : m_keys)
                    if (wanted.count(key) != 0) there.insert(key);
            }
            std::erase_if(placing, [&there](std::int64_t key) { return there.count(key) != 0; });
        }
        // Few rows (one, for a save): placed one after another, each from the start.
        for (const std::int64_t row : placing) {
            // As the SQLite engine does: steps doubling from the start, then halving, so that a
            // row near the top (a new QSO, newest first) costs a comparison or two.
            std::size_t low = 0;
            std::size_t high = m_keys.size();
            bool bounded = false;
            for (std::size_t step = 1; !bounded && low < high; step *= 2) {
                const std::size_t probe = std::min(high - 1, low + step - 1);
                const auto first = Before(row, m_keys[probe]);
                if (!first) return false;
                if (*first) {
                    high = probe;
                    bounded = true;
                } else {
                    low = probe + 1;
                }
            }
            while (low < high) {
                const std::size_t middle = low + (high - low) / 2;
                const auto first = Before(row, m_keys[middle]);
                if (!first) return false;
                if (*first)
                    high = middle;
                else
                    low = middle + 1;
            }
            m_keys.insert(m_keys.begin() + static_cast<std::ptrdiff_t>(low), row);
        }
        return true;
    }

    // Whether row a comes before row b in the cursor's order, by the server; nothing when
    // either is not there as its key names it.
    std::optional<bool> Before(std::int64_t a, std::int64_t b) {
        CStatement stmt(*m_session);
        if (m_session->dialect == CDialect::mariadb) {
            if (a == b) return std::nullopt;
            // By the key's own index: left to itself, the server may walk the index of the
            // order instead, past every row another connection's open import has added to it.
            const std::string where = " WHERE `korvane_row` IN (" + std::to_string(a) + ", " +
                                      std::to_string(b) + ")" + m_orderBy;
            try {
                if (m_byPrimary) {
                    stmt.ExecuteNow("SELECT `korvane_row` FROM " + m_table +
                                    " FORCE INDEX (PRIMARY)" + where);
                } else {
                    stmt.ExecuteNow("SELECT `korvane_row` FROM " + m_table + where);
                }
            } catch (const CDBException&) {
                if (!m_byPrimary) throw;
                m_byPrimary = false;  // a table whose key is not its primary one
                stmt.ExecuteNow("SELECT `korvane_row` FROM " + m_table + where);
            }
            std::vector<std::int64_t> order;
            while (stmt.Fetch()) order.push_back(m_key.Read(stmt, 0));
            if (order.size() != 2) return std::nullopt;
            return order[0] == a;
        }
        stmt.ExecuteNow("SELECT ctid::text, xmin::text FROM " + m_table + " WHERE ctid IN ('" +
                        CKeyOf::Place(a) + "', '" + CKeyOf::Place(b) + "')" + m_orderBy);
        std::vector<std::int64_t> order;
        while (stmt.Fetch()) {
            const std::string place = stmt.Text(0);
            order.push_back(CKeyOf::Pack(place, stmt.Text(1)));
        }
        if (order.size() != 2 ||
            !((order[0] == a && order[1] == b) || (order[0] == b && order[1] == a)))
            return std::nullopt;
        return order[0] == a;
    }

    // Above one changed row in this many keys a walk costs less than placing the rows.
    static constexpr std::size_t kKeysPerPlacedRow = 400;
    // Up to this many rows to place are looked for in the keys one by one (a scan each, which
    // costs less than hashing a million keys), more with one pass.
    static constexpr std::size_t kKeysLookedUpOneByOne = 8;

    void WalkKeys() {
        // On SQLite the keys and the anchor are read in one transaction, so that the anchor is
        // the table's last row as the keys saw it.
        const bool sqlite = !m_key.KeysStay();
        const bool ownRead = sqlite && !m_session->inTransaction;
        if (ownRead) CStatement(*m_session).Execute("BEGIN");
        try {
            std::vector<std::int64_t> keys;
            keys.reserve(m_keys.size() + 16);
            CStatement stmt(*m_session);
            stmt.Execute(m_keySql);
            if (sqlite) {
                while (stmt.Fetch()) keys.push_back(m_key.Read(stmt, 0));
                stmt.Close();
            } else if (m_session->dialect == CDialect::mariadb) {
                stmt.FetchShortTexts<1>([&keys](const std::array<std::string_view, 1>& key) {
                    std::int64_t value = 0;
                    if (std::from_chars(key[0].data(), key[0].data() + key[0].size(), value).ec !=
                        std::errc())
                        throw CDBException(SQL_ERROR, "行のキーを読み取れません。");
                    keys.push_back(value);
                });
            } else {
                stmt.FetchShortTexts<2>([&keys](const std::array<std::string_view, 2>& key) {
                    keys.push_back(CKeyOf::Pack(key[0], key[1]));
                });
            }
            m_keys = std::move(keys);
            m_deleted.clear();
            if (sqlite) ReadAnchor();
        } catch (...) {
            if (ownRead) RollbackWrite(*m_session);
            throw;
        }
        if (ownRead) CStatement(*m_session).Execute("COMMIT");
    }

private:
    struct CAnchor {
        std::int64_t key;
        std::vector<CDbValue> row;
    };

    // "INSERT INTO t (columns) SELECT columns FROM json_populate_recordset(...)" for the
    // columns of the last insert: each object of the array is a row, its keys the columns'
    // names as PostgreSQL has them (those of the quoted names, unquoted).
    std::string JsonInsertHead() {
        std::string columns;
        m_jsonKeys.clear();
        for (std::size_t i = 0; i < m_insertColumns.size(); ++i) {
            const std::string quoted = ColumnName(m_insertColumns[i]);
            columns += (i ? "," : "") + quoted;
            const std::string name = SqlUnquoteName(quoted);
            std::string key;
            JsonValue(key, std::string_view(name));
            m_jsonKeys.push_back(key + ':');
        }
        return "INSERT INTO " + m_table + " (" + columns + ") SELECT " + columns +
               " FROM json_populate_recordset(CAST(NULL AS " + m_table + "), CAST(? AS json))";
    }

    // A value as JSON in ASCII: text with every character outside ASCII as its \u escape.
    static void JsonValue(std::string& out, const CDbParamValue& value) {
        char buffer[40];
        if (const auto* i = std::get_if<std::int64_t>(&value)) {
            out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, *i).ptr);
            return;
        }
        if (const auto* d = std::get_if<double>(&value)) {
            if (std::isfinite(*d))
                out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, *d).ptr);
            else
                out += "null";
            return;
        }
        char dateText[19];
        const auto* text = std::get_if<std::string_view>(&value);
        std::string_view date;
        if (const auto* parts = std::get_if<CDbDateTime>(&value)) {
            DbDateTimeText(*parts, dateText);
            date = std::string_view(dateText, sizeof dateText);
            text = &date;
        }
        if (text == nullptr) {
            out += "null";
            return;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        const auto escape = [&out](char16_t unit) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
        };
        out += '"';
        std::size_t plain = 0;  // the start of the run of plain ASCII not yet copied
        for (std::size_t i = 0; i < text->size();) {
            const auto c = static_cast<unsigned char>((*text)[i]);
            if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
                ++i;
                continue;
            }
            out.append(text->substr(plain, i - plain));
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
                ++i;
            } else {
                char32_t cp = NextCodePoint(*text, i);
                if ((cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF) cp = 0xFFFD;  // none
                ToUtf16(cp, escape);
            }
            plain = i;
        }
        out.append(text->substr(plain));
        out += '"';
    }

    // A column of the table as the engine's SQL names it. Names match in any case, as in
    // Access; PostgreSQL compares quoted names by their case, so the table's own spelling is
    // the one written.
    std::string ColumnName(std::string_view column) const {
        for (const std::string& own : m_tableColumns)
            if (OrvEqualsNoCase(own, column)) return Rewrite(m_session->dialect, SqlQuoteName(own));
        return Rewrite(m_session->dialect, SqlQuoteName(column));
    }

    // The key a bookmark's row has now: its latest version, when this cursor updated it.
    std::int64_t Current(std::int64_t key) const {
        for (auto moved = m_moved.find(key); moved != m_moved.end(); moved = m_moved.find(key))
            key = moved->second;
        return key;
    }

    // The row of a key, in the cursor's columns (all of the table's when whole); false when
    // the key names none. A check before a write locks the row on PostgreSQL until the write
    // ends, so that nobody changes it between the check and the write.
    bool ReadKey(std::int64_t key, std::vector<CDbValue>& row, bool whole, bool lock = false) {
        const bool postgres = m_session->dialect == CDialect::postgres;
        const bool mariadb = m_session->dialect == CDialect::mariadb;
        if (!whole && !lock && (postgres || mariadb)) {
            // A visit: one statement prepared for the cursor's life, the place its parameter,
            // so that the server neither parses nor plans a statement per row. (The SQLite
            // driver compiles a statement in the process, and miscounts the parameters of one
            // whose bracketed table name holds a quote.)
            m_session->RequireOpen();
            if (!m_rowStmt) {
                auto stmt = std::make_unique<CStatement>(*m_session);
                stmt->PrepareKeyed(m_rowSql + m_key.WhereParameter());
                m_rowStmt = std::move(stmt);
            }
            m_rowStmt->ExecuteKey(mariadb ? std::to_string(key) : CKeyOf::Place(key));
            const bool found =
                m_rowStmt->Fetch() && (mariadb || m_rowStmt->Text(0) == CKeyOf::Writer(key));
            if (found) m_rowStmt->ReadRow(row, m_first);
            m_rowStmt->Close();
            return found;
        }
        CStatement stmt(*m_session);
        // MariaDB takes "*" after another column only as the table's.
        const std::string all = mariadb ? "`korvane_row`, " + m_table + ".*"
                                        : std::string(postgres ? "xmin::text, " : "rowid, ") + "*";
        std::string sql = whole ? "SELECT " + all + " FROM " + m_table : m_rowSql;
        sql += m_key.Where(key);
        if ((postgres || mariadb) && lock) sql += " FOR UPDATE";
        // A visit reads a stored row, which no row held back to be inserted can change.
        if (whole || lock)
            stmt.Execute(sql);
        else
            stmt.ExecuteNow(sql);
        if (!stmt.Fetch()) return false;
        if (postgres && stmt.Text(0) != CKeyOf::Writer(key)) return false;
        stmt.ReadRow(row, whole || postgres ? 1 : 0);
        return true;
    }

    void ReadAnchor() {
        m_anchor.reset();
        CStatement stmt(*m_session);
        stmt.Execute("SELECT rowid, * FROM " + m_table + " ORDER BY rowid DESC LIMIT 1");
        if (!stmt.Fetch()) return;
        CAnchor anchor{m_key.Read(stmt, 0), {}};
        stmt.ReadRow(anchor.row, 1);
        m_anchor = std::move(anchor);
    }

    // The optimistic check: the row of key holds every value it was read with.
    void RequireAsRead(std::int64_t key, const std::vector<CDbValue>& asRead) {
        std::vector<CDbValue> now;
        if (!ReadKey(key, now, false, true) || now != asRead) ThrowRowChanged();
    }

    void CheckUpdatable() const {
        m_session->RequireOpen();
        if (m_readOnly) ThrowReadOnly();
    }
    void CheckRow(long index) const {
        if (index < 0 || index >= RowCount() ||
            m_deleted.count(m_keys[static_cast<std::size_t>(index)]) != 0)
            ThrowNoCurrentRecord();
    }

    std::shared_ptr<CSession> m_session;
    CKeyOf m_key;
    bool m_readOnly;
    std::string m_table;      // in the engine's SQL
    std::string m_keySql;     // the keys in order
    std::string m_rowSql;     // a row's columns, without the WHERE that names it
    std::size_t m_first = 0;  // the first of m_rowSql's columns that is the cursor's
    std::vector<std::string> m_columns;
    std::vector<std::string> m_tableColumns;  // every column of the table, as it spells them
    std::vector<std::int64_t> m_keys;
    std::unordered_set<std::int64_t> m_deleted;              // deleted since the last requery
    std::unordered_map<std::int64_t, std::int64_t> m_moved;  // a row's key to its next one
    std::optional<CAnchor> m_anchor;                         // the largest rowid and its row
    std::unique_ptr<CStatement> m_rowStmt;                   // a row's columns by its key
    std::string m_orderBy;                                   // " ORDER BY ..." of the keys
    bool m_byPrimary = true;  // MariaDB's order of two rows read by the primary key
    bool m_keepable = false;  // the keys can be kept across a requery
    std::vector<std::int64_t> m_added, m_edited;        // keys added, edited since the last requery
    std::unordered_set<std::int64_t> m_foreignRemoved;  // keys other stations took out
    std::vector<std::int64_t> m_foreignAdded;           // keys other stations put in
    bool m_walked = false;          // the keys were walked at the last requery, on PostgreSQL
    std::uint64_t m_ownWrites = 0;  // this cursor's writes since then
    CChangeMark m_mark;             // the connection as the keys were read
    bool m_marked = false;
    std::vector<std::string> m_insertColumns;  // the columns of the last insert
    std::string m_insertHead;                  // its "INSERT INTO ... VALUES "
    std::string m_jsonHead;                    // the same taking the rows as a JSON array
    std::vector<std::string> m_jsonKeys;       // its columns' names as JSON keys, with ":"
};

// Runs the statement and reads its whole result: its columns and every row.
void ReadWholeResult(CSession& session, const std::string& sql, std::vector<std::string>& columns,
                     std::vector<std::vector<CDbValue>>& rows) {
    rows.clear();
    CStatement stmt(session);
    stmt.Execute(sql);
    columns = stmt.ColumnNames();
    std::vector<CDbValue> row;
    while (stmt.Fetch()) {
        stmt.ReadRow(row);
        rows.push_back(row);
    }
}

// A read-only copy of a result that cannot be read by keys (joins, groups, aggregates, views).
class CSnapshotCursor final : public CRowsSnapshotCursor {
public:
    CSnapshotCursor(std::shared_ptr<CSession> session, std::string sql)
        : m_session(std::move(session)), m_sql(std::move(sql)) {
        Requery();
    }

    void Requery() override { ReadWholeResult(*m_session, m_sql, m_columns, m_rows); }

private:
    std::shared_ptr<CSession> m_session;
    std::string m_sql;
};

// The rows of one table from a driver the program knows no key of: a copy of the result, whose
// rows are changed by plain statements that name a row by every value it was read with (the
// check of two programs: a row another program changed or deleted meanwhile is named by none,
// and nothing is written). Works wherever the driver runs UPDATE, INSERT and DELETE.
class CPlainSqlCursor final : public CRowsSnapshotCursor {
public:
    CPlainSqlCursor(std::shared_ptr<CSession> session, std::string sql, std::string table)
        : m_session(std::move(session)), m_sql(std::move(sql)), m_table(std::move(table)) {
        Requery();
    }

    bool IsUpdatable() const override { return true; }

    FetchResult Fetch(long index, std::vector<CDbValue>& row) override {
        if (index >= 0 && index < RowCount() && m_deleted[static_cast<std::size_t>(index)])
            return FetchResult::deleted;
        return CRowsSnapshotCursor::Fetch(index, row);
    }

    void Requery() override {
        ReadWholeResult(*m_session, m_sql, m_columns, m_rows);
        m_deleted.assign(m_rows.size(), false);
    }

    void Insert(const std::vector<CDbParam>& values) override {
        m_session->RequireOpen();
        std::string columns, literals;
        for (std::size_t i = 0; i < values.size(); ++i) {
            columns += (i ? "," : "") + Name(values[i].column);
            literals += (i ? "," : "") + Literal(values[i].value);
        }
        CStatement(*m_session)
            .Execute("INSERT INTO " + m_table + " (" + columns + ") VALUES (" + literals + ")");
        // Told to the other stations as a change that cannot be told row by row.
        m_session->NoteUnknownChange();
        NoteWrite(*m_session);
    }

    void Update(long index, const std::vector<CDbParam>& values,
                const std::vector<CDbValue>& asRead) override {
        const std::string where = WhereAsRead(index, asRead);
        std::string sql = "UPDATE " + m_table + " SET ";
        for (std::size_t i = 0; i < values.size(); ++i)
            sql += (i ? "," : "") + Name(values[i].column) + "=" + Literal(values[i].value);
        Change(sql + where, where);
        // The copy shows the row as it is now.
        std::vector<CDbValue>& row = m_rows[static_cast<std::size_t>(index)];
        for (const CDbParam& value : values)
            for (std::size_t c = 0; c < m_columns.size(); ++c)
                if (OrvEqualsNoCase(m_columns[c], value.column)) row[c] = AsRead(value.value);
    }

    void Delete(long index, const std::vector<CDbValue>& asRead) override {
        const std::string where = WhereAsRead(index, asRead);
        Change("DELETE FROM " + m_table + where, where);
        m_deleted[static_cast<std::size_t>(index)] = true;
    }

private:
    std::string Name(std::string_view column) const {
        return Rewrite(m_session->dialect, SqlQuoteName(column));
    }

    // " WHERE ..." naming the row by every column as read: each equal to its value, or NULL.
    std::string WhereAsRead(long index, const std::vector<CDbValue>& asRead) const {
        m_session->RequireOpen();
        if (index < 0 || index >= RowCount() || m_deleted[static_cast<std::size_t>(index)])
            ThrowNoCurrentRecord();
        if (asRead.size() != m_columns.size()) ThrowRowChanged();
        std::string where;
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            where += c ? " AND " : " WHERE ";
            where += Name(m_columns[c]);
            const CDbValue& value = asRead[c];
            if (std::holds_alternative<std::monostate>(value)) {
                where += " IS NULL";
                continue;
            }
            where += "=";
            if (const auto* i = std::get_if<std::int64_t>(&value))
                where += Literal(*i);
            else if (const auto* d = std::get_if<double>(&value))
                where += Literal(*d);
            else
                where += Literal(std::string_view(std::get<std::string>(value)));
        }
        return where;
    }

    // Runs a change of the one row where names: refused, with nothing written, unless exactly
    // that row is there (two rows of the same values are not told apart, so neither is changed).
    void Change(const std::string& sql, const std::string& where) {
        CWriteScope write(*m_session);
        {
            CStatement count(*m_session);
            count.Execute("SELECT COUNT(*) FROM " + m_table + where);
            const CDbValue n = count.Fetch() ? count.Value(0) : CDbValue{};
            count.Close();
            if (n != CDbValue{std::int64_t{1}}) ThrowRowChanged();
        }
        CStatement stmt(*m_session);
        stmt.Execute(sql);
        const long long changed = stmt.RowsChanged();
        // A driver that tells no count has passed the check above.
        if (changed > 1) ThrowRowChanged();
        stmt.Close();
        m_session->NoteUnknownChange();
        write.Commit();
        ++m_session->writes;
    }

    static CDbValue AsRead(const CDbParamValue& value) {
        if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
        if (const auto* d = std::get_if<double>(&value)) return *d;
        if (const auto* date = std::get_if<CDbDateTime>(&value)) {
            char text[19];
            DbDateTimeText(*date, text);
            return std::string(text, sizeof text);
        }
        if (const auto* text = std::get_if<std::string_view>(&value)) return std::string(*text);
        return std::monostate{};
    }

    std::shared_ptr<CSession> m_session;
    std::string m_sql;
    std::string m_table;  // in the engine's SQL
    std::vector<bool> m_deleted;
};

// Reads the result once, row after row, without keeping it.
//
// The PostgreSQL driver reads a whole result when the statement runs. An ordered result is
// mostly read from its start only as far as needed (the last number of a log is its first
// row), so inside a transaction it is read through a cursor of the server, a few rows at
// first and more each time. Should the transaction end before the reading does, which ends
// the server's cursor, the statement runs again, read as a whole, past the rows already read.
class CForwardCursor final : public CReadOnlyCursor {
public:
    CForwardCursor(std::shared_ptr<CSession> session, std::string sql, bool ordered)
        : m_session(std::move(session)), m_sql(std::move(sql)), m_ordered(ordered) {
        Requery();
    }
    ~CForwardCursor() override { CloseServerCursor(); }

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
        while (!m_stmt->Fetch()) {
            if ((m_cursorName.empty() && !m_limited) || m_inBatch < m_batch) {
                m_done = true;
                m_stmt->Close();
                CloseServerCursor();
                return FetchResult::end;
            }
            NextBatch();
        }
        m_stmt->ReadRow(row);
        ++m_read;
        ++m_inBatch;
        return FetchResult::row;
    }
    CDbBookmark Bookmark(long) const override { return {}; }
    long FindBookmark(const CDbBookmark&, long) const override { return -1; }
    void Requery() override {
        CloseServerCursor();
        m_stmt = std::make_unique<CStatement>(*m_session);
        m_read = 0;
        m_done = false;
        m_limited = m_ordered && m_session->dialect == CDialect::mariadb;
        if (m_limited) {
            m_batch = 0;
            NextBatch();
        } else if (m_ordered && m_session->dialect == CDialect::postgres &&
                   m_session->inTransaction) {
            m_cursorName = "korvane_forward_" + std::to_string(++m_session->cursorNames);
            m_transaction = m_session->transaction;
            m_stmt->Execute("DECLARE " + m_cursorName + " NO SCROLL CURSOR FOR " + m_sql);
            m_batch = 0;
            NextBatch();
        } else {
            m_stmt->Execute(m_sql);
        }
        m_columns = m_stmt->ColumnNames();
    }

private:
    static constexpr long kFirstBatch = 16;
    static constexpr long kLargestBatch = 4096;
    static constexpr long kLargestPiece = 1L << 26;

    bool ServerCursorLives() const {
        return !m_cursorName.empty() && m_session->dbc != SQL_NULL_HDBC &&
               m_session->inTransaction && m_session->transaction == m_transaction;
    }

    void NextBatch() {
        if (m_limited) {
            // MariaDB's driver reads a whole result when the statement runs, and its server
            // has no cursor to read from: the rows go in pieces of the ordered result, each
            // four times the last, so that a whole read skips no more rows than it reads.
            const long offset = m_read;
            m_batch = m_batch == 0 ? kFirstBatch : std::min(kLargestPiece, m_batch * 4);
            m_inBatch = 0;
            m_stmt->Execute(m_sql + " LIMIT " + std::to_string(m_batch) + " OFFSET " +
                            std::to_string(offset));
            return;
        }
        if (!ServerCursorLives()) {
            // The transaction ended: the whole result, past what was read.
            m_cursorName.clear();
            m_stmt->Execute(m_sql);
            for (long i = 0; i < m_read; ++i)
                if (!m_stmt->Fetch()) break;
            return;
        }
        m_batch = m_batch == 0 ? kFirstBatch : std::min(kLargestBatch, m_batch * 4);
        m_inBatch = 0;
        m_stmt->Execute("FETCH FORWARD " + std::to_string(m_batch) + " FROM " + m_cursorName);
    }

    void CloseServerCursor() noexcept {
        if (!ServerCursorLives()) {
            m_cursorName.clear();
            return;
        }
        try {
            CStatement(*m_session).ExecuteNow("CLOSE " + m_cursorName);
        } catch (const CDBException&) {
            // It ends with the transaction.
        }
        m_cursorName.clear();
    }

    std::shared_ptr<CSession> m_session;
    std::string m_sql;
    bool m_ordered;
    std::unique_ptr<CStatement> m_stmt;
    std::vector<std::string> m_columns;
    long m_read = 0;
    bool m_done = false;
    std::string m_cursorName;         // the server's cursor, while it is read through one
    std::uint64_t m_transaction = 0;  // the transaction it lives in
    long m_batch = 0;                 // rows asked for by the last FETCH
    long m_inBatch = 0;               // rows read of them
    bool m_limited = false;           // read in pieces by LIMIT and OFFSET
};

// The string the driver completed, which must reach the same data source again. The SQLite
// driver answers an empty "DSN=" (which the driver manager then looks for) and leaves out the
// driver it was given by name: the empty DSN goes, and the driver goes back in front unless a
// file data source names it.
std::string CompleteWithDriver(const std::string& completed, const CConnectString& given) {
    const CConnectString parsed = CConnectString::Parse(completed);
    if (!parsed.Get("DSN").empty()) return "ODBC;" + completed;
    std::string out = "ODBC;";
    if (parsed.Get("DRIVER").empty() && parsed.Get("FILEDSN").empty() &&
        !given.Get("DRIVER").empty())
        out += "DRIVER=" + CConnectString::QuoteValue(given.Get("DRIVER")) + ";";
    for (const auto& [key, value] : parsed.Pairs())
        if (!OrvEqualsNoCase(key, "DSN")) out += key + "=" + value + ";";
    return out;
}

// A statement prepared once with the driver and run with bound values; its rows are read as
// a forward-only cursor reads them.
class COdbcPreparedStatement final : public IDbStatement {
public:
    COdbcPreparedStatement(std::shared_ptr<CSession> session, const std::string& sql)
        : m_session(std::move(session)), m_stmt(*m_session) {
        m_stmt.PrepareBound(sql);
    }

    void Execute(std::span<const CDbParamValue> values) override {
        m_session->RequireOpen();
        m_stmt.ExecuteBound(values);
        m_done = false;
    }

    bool Next(std::vector<CDbValue>& row) override {
        if (m_done) return false;
        m_session->RequireOpen();
        if (!m_stmt.Fetch()) {
            m_done = true;
            m_stmt.Close();
            return false;
        }
        m_stmt.ReadRow(row);
        return true;
    }

    void Close() override {
        m_done = true;
        m_stmt.Close();
    }

private:
    std::shared_ptr<CSession> m_session;
    CStatement m_stmt;
    bool m_done = true;
};

class COdbcConnection final : public IDbConnection {
public:
    COdbcConnection(std::string_view connectString, bool knownDialects) {
        std::string_view given = connectString;
        while (!given.empty() && (given.front() == ' ' || given.front() == '\t'))
            given.remove_prefix(1);
        if (given.size() >= 5 && OrvEqualsNoCase(given.substr(0, 5), "ODBC;"))
            given.remove_prefix(5);
        SQLHENV env = Environment();
        Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &m_dbc), SQL_HANDLE_ENV, env);
        // A server that does not answer (gone, or behind a network that drops the packets)
        // is given up after this long, instead of the system's minutes of retries.
        SQLSetConnectAttrW(m_dbc, SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(kLoginSeconds)),
                           SQL_IS_UINTEGER);
        // A string that is all ASCII goes the wide way, which every driver takes; one with
        // other characters (a file in a folder of Japanese name) goes as UTF-8 the narrow way,
        // which the narrow drivers (SQLite's) take as it is. So does a file data source, which
        // the driver manager reads only on the narrow way.
        const bool wide =
            std::all_of(given.begin(), given.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
            !CConnectString::Parse(given).Has("FILEDSN");
        SQLRETURN rc;
        std::string completed;
        if (wide) {
            CWide in = Wide(given);
            SQLWCHAR out[4096];
            SQLSMALLINT outLength = 0;
            rc = SQLDriverConnectW(m_dbc, nullptr, in.data(), static_cast<SQLSMALLINT>(in.size()),
                                   out, static_cast<SQLSMALLINT>(std::size(out)), &outLength,
                                   SQL_DRIVER_NOPROMPT);
            if (SQL_SUCCEEDED(rc))
                completed = Narrow(out, std::min<std::size_t>(static_cast<std::size_t>(outLength),
                                                              std::size(out) - 1));
        } else {
            std::string in(given);
            SQLCHAR out[8192];
            SQLSMALLINT outLength = 0;
            rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(in.data()),
                                  static_cast<SQLSMALLINT>(in.size()), out,
                                  static_cast<SQLSMALLINT>(std::size(out)), &outLength,
                                  SQL_DRIVER_NOPROMPT);
            if (SQL_SUCCEEDED(rc))
                completed.assign(
                    reinterpret_cast<const char*>(out),
                    std::min<std::size_t>(static_cast<std::size_t>(outLength), std::size(out) - 1));
        }
        if (!SQL_SUCCEEDED(rc)) {
            CDiagnosis diagnosis = Diagnose(SQL_HANDLE_DBC, m_dbc, !wide);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            m_dbc = SQL_NULL_HDBC;
            // The driver manager says IM0xx when it knows no such driver or data source, and
            // only warns that it "Can't open lib" when the driver named by its library is not
            // there.
            const bool noDriver = diagnosis.state.rfind("IM", 0) == 0 ||
                                  diagnosis.message.find("Can't open lib") != std::string::npos;
            const int code = noDriver ? DB_ERROR_DRIVER_NOT_AVAILABLE : DB_ERROR_ENGINE_FAILURE;
            if (diagnosis.message.empty()) diagnosis.message = "データソースに接続できません。";
            CDBException e(code, diagnosis.message, diagnosis.state);
            // No answer within the login timeout, or no server where the string points.
            if (diagnosis.state == "HYT00" || diagnosis.state == "HYT01" ||
                diagnosis.message.find("timeout expired") != std::string::npos ||
                diagnosis.message.find("Connection refused") != std::string::npos)
                e.m_cause = DbCause::unreachable;
            throw e;
        }
        m_completed = CompleteWithDriver(completed, CConnectString::Parse(given));
        m_session->dbc = m_dbc;

        SQLWCHAR name[128] = {};
        SQLSMALLINT nameLength = 0;
        if (SQL_SUCCEEDED(SQLGetInfoW(m_dbc, SQL_DBMS_NAME, name, sizeof name, &nameLength))) {
            const std::string dbms =
                Narrow(name, std::min<std::size_t>(static_cast<std::size_t>(nameLength) / 2,
                                                   std::size(name) - 1));
            if (OrvEqualsNoCase(dbms.substr(0, 6), "SQLite"))
                m_session->dialect = CDialect::sqlite;
            else if (OrvEqualsNoCase(dbms.substr(0, 10), "PostgreSQL"))
                m_session->dialect = CDialect::postgres;
            else if (OrvEqualsNoCase(dbms.substr(0, 7), "MariaDB") ||
                     OrvEqualsNoCase(dbms.substr(0, 5), "MySQL"))
                m_session->dialect = CDialect::mariadb;
        }
        SQLWCHAR driver[128] = {};
        SQLSMALLINT driverLength = 0;
        std::string driverName;
        if (SQL_SUCCEEDED(
                SQLGetInfoW(m_dbc, SQL_DRIVER_NAME, driver, sizeof driver, &driverLength)))
            driverName =
                Narrow(driver, std::min<std::size_t>(static_cast<std::size_t>(driverLength) / 2,
                                                     std::size(driver) - 1));
        // The PostgreSQL driver comes as "psqlodbcw" (wide) and "psqlodbca" (narrow).
        m_session->narrow = m_session->dialect == CDialect::sqlite ||
                            driverName.find("odbca.") != std::string::npos;
        // Which calls the driver takes is the driver's; the SQL it is given, ours.
        if (!knownDialects) m_session->dialect = CDialect::other;
        if (m_session->dialect == CDialect::postgres) {
            // Texts go in as literals with only "'" doubled: a backslash in them must stay a
            // backslash, whatever the server's default.
            try {
                CStatement(*m_session).Execute("SET standard_conforming_strings = on");
                // A lock another program holds (an import's transaction, open as long as its
                // dialog) is waited for a while, not for ever: the save then fails as locked.
                // Longer than SQLite's busy timeout: a loaded server serves its waiters late.
                CStatement(*m_session).Execute("SET lock_timeout = '10s'");
                CStatement who(*m_session);
                who.Execute("SELECT pg_backend_pid(), current_schema()");
                if (who.Fetch()) {
                    const CDbValue pid = who.Value(0);
                    const std::string schema = who.Text(1);
                    m_session->schema = schema;
                    const std::string channel = CPostgresListener::Channel(schema);
                    std::string quoted = "\"";
                    for (const char c : channel)
                        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                    quoted += '"';
                    m_session->notifySql = "NOTIFY " + quoted;
                    const auto* ownPid = std::get_if<std::int64_t>(&pid);
                    m_session->listenInfo = CPostgresListener::ConnInfo(completed, given);
                    m_session->listenChannel = channel;
                    m_session->ownPid = ownPid != nullptr ? static_cast<int>(*ownPid) : 0;
                }
                who.Close();
            } catch (...) {
                m_session->dbc = SQL_NULL_HDBC;
                SQLDisconnect(m_dbc);
                SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
                throw;
            }
        }
        if (m_session->dialect == CDialect::mariadb) {
            try {
                // Texts go in as literals with only "'" doubled; each statement sees what others
                // committed before it (the write lock of BeginTrans then makes the next number
                // safe to read), and a row lock is waited for a while, as on PostgreSQL.
                CStatement(*m_session)
                    .Execute(
                        "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES'), "
                        "SESSION innodb_lock_wait_timeout = 10, NAMES utf8mb4");
                CStatement(*m_session)
                    .Execute("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
                PrepareMariaChanges(*m_session);
            } catch (...) {
                m_session->dbc = SQL_NULL_HDBC;
                SQLDisconnect(m_dbc);
                SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
                throw;
            }
        }
        SQLUSMALLINT capable = SQL_TC_NONE;
        if (SQL_SUCCEEDED(SQLGetInfoW(m_dbc, SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr)))
            m_canTransact = capable != SQL_TC_NONE;
        try {
            ChangedElsewhere();  // what has been committed so far is what this connection reads
        } catch (const CDBException&) {
            // Asked again later; a driver that cannot answer tells of no change.
        }
    }

    ~COdbcConnection() override {
        if (m_dbc == SQL_NULL_HDBC) return;
        if (m_session->inTransaction) RollbackWrite(*m_session);
        m_session->dbc = SQL_NULL_HDBC;
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    }

    std::string CompletedConnectString() const override { return m_completed; }
    bool CanTransact() const override { return m_canTransact; }

    // Every transaction of the program writes and reads the numbers it gives out first (the
    // next [NO]). On PostgreSQL two such transactions would read the same number; a lock of
    // the database taken now, held to the transaction's end, makes the second one wait.
    void BeginTrans() override {
        m_session->RequireOpen();
        BeginWrite(*m_session);
        m_session->inTransaction = true;
        if (m_session->dialect == CDialect::postgres) {
            try {
                CStatement lock(*m_session);
                lock.Execute("SELECT pg_advisory_xact_lock(" + std::to_string(kWriteLock) + ")");
            } catch (...) {
                Rollback();
                throw;
            }
        }
        if (m_session->dialect == CDialect::mariadb) TakeMariaWriteLock();
    }
    // On PostgreSQL without the write lock: an import numbers its rows from numbers it sets
    // aside (ReserveNumbers), so that the others' saves go on meanwhile, numbering above them.
    // On MariaDB, likewise: the named write lock is taken only while the numbers are set aside.
    void BeginLongTrans() override {
        const bool aside =
            m_session->dialect == CDialect::postgres ||
            (m_session->dialect == CDialect::mariadb && m_session->mariaReservations);
        if (!aside) {
            BeginTrans();
            return;
        }
        m_session->RequireOpen();
        BeginWrite(*m_session);
        m_session->inTransaction = true;
        m_session->longTransaction = true;
    }

    std::optional<std::int64_t> ReserveNumbers(std::string_view table,
                                               std::int64_t count) override {
        m_session->RequireOpen();
        if (!m_session->longTransaction) return std::nullopt;
        if (m_session->dialect == CDialect::mariadb) return ReserveMariaNumbers(table, count);
        if (m_session->dialect != CDialect::postgres) return std::nullopt;
        const std::int32_t key = TableLockKey(table);
        // Under the write lock for a moment, as a save takes it: no save numbers a row between
        // the largest number read here and the numbers set aside.
        CStatement(*m_session)
            .Execute("SELECT pg_advisory_lock(" + std::to_string(kWriteLock) + ")");
        std::int64_t first = 0;
        try {
            CStatement largest(*m_session);
            largest.Execute(
                Rewrite(m_session->dialect, "SELECT max([NO]) FROM " + SqlQuoteName(table)));
            if (largest.Fetch()) {
                const CDbValue value = largest.Value(0);
                if (const auto* n = std::get_if<std::int64_t>(&value)) first = *n;
            }
            largest.Close();
            first = std::max(first, NumbersSetAside(table)) + 1;
            const std::int64_t last = first + std::max<std::int64_t>(1, count) - 1;
            if (last > std::numeric_limits<std::int32_t>::max())
                throw CDBException(SQL_ERROR, "番号が大きすぎます。");
            CStatement(*m_session)
                .Execute("SELECT pg_advisory_lock_shared(" + std::to_string(key) + ", " +
                         std::to_string(last) + ")");
            m_session->reservations.push_back({key, static_cast<std::int32_t>(last)});
        } catch (...) {
            UnlockWrite();
            throw;
        }
        UnlockWrite();
        return first;
    }

    std::int64_t NumbersSetAside(std::string_view table) override {
        m_session->RequireOpen();
        if (m_session->dialect == CDialect::mariadb) return MariaNumbersSetAside(table);
        if (m_session->dialect != CDialect::postgres) return 0;
        CStatement aside(*m_session);
        aside.Execute(
            "SELECT coalesce(max(objid::bigint), 0) FROM pg_locks WHERE locktype = 'advisory' "
            "AND objsubid = 2 AND granted AND pid <> pg_backend_pid() AND classid = " +
            std::to_string(TableLockKey(table)) +
            " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())");
        std::int64_t largest = 0;
        if (aside.Fetch()) {
            const CDbValue value = aside.Value(0);
            if (const auto* n = std::get_if<std::int64_t>(&value)) largest = *n;
        }
        aside.Close();
        return largest;
    }

    void CommitTrans() override {
        m_session->RequireOpen();
        CommitWrite(*m_session);
        m_session->inTransaction = false;
        ReleaseMariaWriteLock();
    }
    void Rollback() override {
        m_session->RequireOpen();
        m_session->inTransaction = false;
        RollbackWrite(*m_session);
        ReleaseMariaWriteLock();
    }
    bool IsTransactionOpen() const override {
        return m_session->inTransaction || m_session->statementTransaction;
    }
    // By the catalog, which names a table also to a user who may not read it.
    bool HasTable(std::string_view name) override {
        m_session->RequireOpen();
        const std::string text = SqlQuoteText(name);
        if (m_session->dialect == CDialect::sqlite) {
            CStatement find(*m_session);
            find.Execute("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = " +
                         text + " COLLATE NOCASE");
            return find.Fetch();
        }
        if (m_session->dialect == CDialect::mariadb) {
            CStatement find(*m_session);
            find.Execute(
                "SELECT 1 FROM information_schema.tables WHERE table_schema = DATABASE() AND "
                "table_name = " +
                text + " COLLATE utf8mb4_bin");
            return find.Fetch();
        }
        if (m_session->dialect == CDialect::postgres) {
            // The name as the program's statements give it, through the same rewrite.
            const std::string quoted = Rewrite(m_session->dialect, SqlQuoteName(name));
            CStatement find(*m_session);
            find.Execute("SELECT 1 WHERE to_regclass(" + SqlQuoteText(quoted) + ") IS NOT NULL");
            return find.Fetch();
        }
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        Check(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt), SQL_HANDLE_DBC, m_dbc);
        CWide wide = Wide(name);
        const SQLRETURN rc = SQLTablesW(stmt, nullptr, 0, nullptr, 0, wide.data(),
                                        static_cast<SQLSMALLINT>(wide.size()), nullptr, 0);
        if (!SQL_SUCCEEDED(rc)) {
            try {
                ThrowDiagnosis(SQL_HANDLE_STMT, stmt, rc);
            } catch (...) {
                SQLFreeHandle(SQL_HANDLE_STMT, stmt);
                throw;
            }
        }
        const bool found = SQL_SUCCEEDED(SQLFetch(stmt));
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return found;
    }

    bool HasIndex(std::string_view name) override {
        m_session->RequireOpen();
        CStatement find(*m_session);
        if (m_session->dialect == CDialect::sqlite) {
            find.Execute("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = " +
                         SqlQuoteText(name) + " COLLATE NOCASE");
            return find.Fetch();
        }
        if (m_session->dialect == CDialect::postgres) {
            const std::string quoted = Rewrite(m_session->dialect, SqlQuoteName(name));
            find.Execute("SELECT 1 WHERE to_regclass(" + SqlQuoteText(quoted) + ") IS NOT NULL");
            return find.Fetch();
        }
        if (m_session->dialect == CDialect::mariadb) {
            // An index's name is the table's own there; names match in any case, as MariaDB
            // compares them.
            find.Execute(
                "SELECT 1 FROM information_schema.statistics WHERE table_schema = DATABASE() AND "
                "index_name = " +
                SqlQuoteText(name) + " LIMIT 1");
            return find.Fetch();
        }
        return false;
    }

    // SQLite's data version changes when another connection commits; PostgreSQL's other
    // stations tell of theirs on the log's channel.
    bool ChangedElsewhere() override {
        m_session->RequireOpen();
        if (IsTransactionOpen()) return false;
        if (m_session->dialect == CDialect::postgres || m_session->dialect == CDialect::mariadb) {
            // Made now, it has heard nothing yet: the log as read so far is what it starts from.
            m_session->EnsureListener();
            HearOthers(*m_session);
            const bool changed = m_session->changesElsewhere != m_changesAsked;
            m_changesAsked = m_session->changesElsewhere;
            return changed;
        }
        if (m_session->dialect != CDialect::sqlite) return false;
        CStatement version(*m_session);
        version.Execute("PRAGMA data_version");
        if (!version.Fetch()) return false;
        const CDbValue now = version.Value(0);
        version.Close();
        const bool changed = m_dataVersion && *m_dataVersion != now;
        m_dataVersion = now;
        return changed;
    }

    void BeginInsertBatch() override {
        if (m_session->dialect != CDialect::other) m_session->batchInserts = true;
        m_session->failedHeld = 0;
        m_session->heldWriteFailed = false;
    }
    std::size_t InsertsNotWritten() const override {
        return m_session->heldRows.size() + m_session->failedHeld;
    }
    void EndInsertBatch() override {
        m_session->batchInserts = false;
        // The failure was thrown where it happened; InsertsNotWritten still tells what it lost.
        m_session->heldWriteFailed = false;
        if (!m_session->heldRows.empty()) {
            m_session->RequireOpen();
            WriteHeldInserts(*m_session);
        }
    }

    void ExecuteSQL(std::string_view sql) override {
        m_session->RequireOpen();
        m_rowsChanged = 0;
        for (const std::string_view statement : SplitStatements(sql)) {
            CStatement stmt(*m_session);
            stmt.Execute(Rewrite(m_session->dialect, statement));
            const long long changed = stmt.RowsChanged();
            m_rowsChanged += changed;
            // Any statement may change a table (a definition changes none of its rows): the
            // cursors walk their keys again; rows changed are told to the other stations.
            if (changed > 0) {
                m_session->NoteUnknownChange();
                NoteWrite(*m_session);
            } else {
                ++m_session->writes;
            }
            // Outside the program's own transaction the driver stays in autocommit mode and
            // does not follow a transaction a statement began or ended.
            if (m_session->inTransaction) continue;
            switch (TransactionEffectOf(statement)) {
                case CTransactionEffect::begins:
                    m_session->statementTransaction = true;
                    break;
                case CTransactionEffect::ends:
                    m_session->statementTransaction = false;
                    break;
                case CTransactionEffect::none:
                    break;
            }
        }
    }

    long long LastRowsChanged() const override { return m_rowsChanged; }

    std::unique_ptr<IDbStatement> Prepare(std::string_view sql) override {
        m_session->RequireOpen();
        return std::make_unique<COdbcPreparedStatement>(m_session,
                                                        Rewrite(m_session->dialect, sql));
    }

    std::unique_ptr<IDbCursor> OpenCursor(std::string_view sql, CursorKind kind,
                                          bool readOnly) override {
        m_session->RequireOpen();
        const std::string text = Rewrite(m_session->dialect, sql);
        if (kind == CursorKind::forwardOnly) {
            const auto select = SqlParsePlainSelect(sql);
            return std::make_unique<CForwardCursor>(m_session, text,
                                                    select && !select->orderBy.empty());
        }
        if (kind == CursorKind::keyset && m_session->dialect != CDialect::other) {
            if (auto select = SqlParsePlainSelect(sql)) {
                // A failed statement fails a whole PostgreSQL transaction: the try at the keys
                // goes back to a savepoint when it fails there.
                const bool savepoint =
                    m_session->inTransaction && m_session->dialect == CDialect::postgres;
                if (savepoint) CStatement(*m_session).Execute("SAVEPOINT korvane_keyset");
                try {
                    auto cursor = std::make_unique<CKeysetCursor>(m_session, *select, readOnly);
                    if (savepoint)
                        CStatement(*m_session).Execute("RELEASE SAVEPOINT korvane_keyset");
                    return cursor;
                } catch (const CDBException&) {
                    // Not readable by keys (a view, a name the key statement cannot see): the
                    // snapshot below reports the statement's own error if it has one.
                    if (savepoint)
                        CStatement(*m_session).Execute("ROLLBACK TO SAVEPOINT korvane_keyset");
                }
            }
        }
        // A table the keys cannot serve (MariaDB's without the program's key) or a driver of no
        // known kind: changed by plain statements.
        const bool plain =
            m_session->dialect == CDialect::other || m_session->dialect == CDialect::mariadb;
        if (kind == CursorKind::keyset && !readOnly && plain) {
            if (auto select = SqlParsePlainSelect(sql))
                return std::make_unique<CPlainSqlCursor>(
                    m_session, text, Rewrite(m_session->dialect, select->table));
        }
        return std::make_unique<CSnapshotCursor>(m_session, text);
    }

private:
    static constexpr unsigned kLoginSeconds = 10;

    // The first key of the locks that set numbers of a table aside: its schema and name hashed
    // (FNV-1a) into the positive 32-bit range, the same in every program.
    std::int32_t TableLockKey(std::string_view table) const {
        const std::string name =
            m_session->schema + "." + Rewrite(m_session->dialect, SqlQuoteName(table));
        std::uint32_t hash = 2166136261u;
        for (const char c : name) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 16777619u;
        }
        return static_cast<std::int32_t>(hash & 0x7FFFFFFFu);
    }

    // The largest [NO] of the table, as committed.
    std::int64_t LargestNumber(std::string_view table) {
        CStatement largest(*m_session);
        largest.Execute(
            Rewrite(m_session->dialect, "SELECT max([NO]) FROM " + SqlQuoteName(table)));
        const std::int64_t n = largest.Fetch() ? WholeNumber(largest.Value(0)).value_or(0) : 0;
        largest.Close();
        return n;
    }

    std::string MariaTableName(std::string_view table) const {
        return SqlQuoteText(Rewrite(m_session->dialect, SqlQuoteName(table)));
    }

    // Under the named write lock for a moment, as a save takes it: no save numbers a row between
    // the largest number read here and the row that sets the numbers aside. The import's own
    // transaction stays open meanwhile and holds none of it afterwards.
    std::optional<std::int64_t> ReserveMariaNumbers(std::string_view table, std::int64_t count) {
        {
            CStatement lock(*m_session);
            lock.Execute("SELECT GET_LOCK(CONCAT('korvane.', LEFT(DATABASE(), 56)), 10)");
            const CDbValue got = lock.Fetch() ? lock.Value(0) : CDbValue{};
            lock.Close();
            if (got != CDbValue{std::int64_t{1}}) {
                CDBException e(SQL_ERROR, "ほかのプログラムがログに書き込み中です。", "HYT00");
                e.m_cause = DbCause::locked;
                throw e;
            }
        }
        std::int64_t first = 0;
        try {
            first = std::max(LargestNumber(table), MariaNumbersSetAside(table)) + 1;
            const std::int64_t last = first + std::max<std::int64_t>(1, count) - 1;
            if (last > std::numeric_limits<std::int32_t>::max())
                throw CDBException(SQL_ERROR, "番号が大きすぎます。");
            if (!m_session->mariaReserved) {
                CStatement own(*m_session);
                own.Execute("SELECT GET_LOCK(CONCAT('korvane.r.', CONNECTION_ID()), 0)");
                const CDbValue got = own.Fetch() ? own.Value(0) : CDbValue{};
                own.Close();
                if (got != CDbValue{std::int64_t{1}})
                    throw CDBException(SQL_ERROR, "番号を確保できません。");
                m_session->mariaReserved = true;
            }
            CStatement(*m_session)
                .Execute(
                    "REPLACE INTO korvane_reservations (conn, tbl, last) VALUES "
                    "(CONNECTION_ID(), " +
                    MariaTableName(table) + ", " + std::to_string(last) + ")");
        } catch (...) {
            ReleaseMariaWriteLockNow();
            throw;
        }
        ReleaseMariaWriteLockNow();
        return first;
    }

    // The others' reservations whose connection still holds its lock.
    std::int64_t MariaNumbersSetAside(std::string_view table) {
        if (!m_session->mariaReservations) return 0;
        CStatement aside(*m_session);
        aside.Execute(
            "SELECT COALESCE(MAX(last), 0) FROM korvane_reservations WHERE tbl = " +
            MariaTableName(table) +
            " AND conn <> CONNECTION_ID() AND IS_USED_LOCK(CONCAT('korvane.r.', conn)) = conn");
        const std::int64_t largest = aside.Fetch() ? WholeNumber(aside.Value(0)).value_or(0) : 0;
        aside.Close();
        return largest;
    }

    void ReleaseMariaWriteLockNow() noexcept {
        try {
            CStatement(*m_session)
                .Execute("DO RELEASE_LOCK(CONCAT('korvane.', LEFT(DATABASE(), 56)))");
        } catch (const CDBException&) {
            // It goes with the session.
        }
    }

    void UnlockWrite() {
        try {
            CStatement(*m_session)
                .Execute("SELECT pg_advisory_unlock(" + std::to_string(kWriteLock) + ")");
        } catch (const CDBException&) {
            // A lost connection took the lock with it.
        }
    }

    // MariaDB's named locks belong to the session, not to a transaction: taken at the
    // transaction's start, given back at its end. Named after the database (a lock's name holds
    // 64 characters), so that logs in other databases of the server do not wait for each
    // other. A wait longer than a lock of a row is waited fails as locked.
    void TakeMariaWriteLock() {
        try {
            CStatement lock(*m_session);
            lock.Execute("SELECT GET_LOCK(CONCAT('korvane.', LEFT(DATABASE(), 56)), 10)");
            const CDbValue got = lock.Fetch() ? lock.Value(0) : CDbValue{};
            if (got != CDbValue{std::int64_t{1}}) {
                CDBException e(SQL_ERROR, "ほかのプログラムがログに書き込み中です。", "HYT00");
                e.m_cause = DbCause::locked;
                throw e;
            }
            m_holdsMariaLock = true;
        } catch (...) {
            Rollback();
            throw;
        }
    }
    void ReleaseMariaWriteLock() noexcept {
        if (!m_holdsMariaLock) return;
        m_holdsMariaLock = false;
        try {
            CStatement(*m_session)
                .Execute("DO RELEASE_LOCK(CONCAT('korvane.', LEFT(DATABASE(), 56)))");
        } catch (const CDBException&) {
            // It goes with the session.
        }
    }

    bool m_holdsMariaLock = false;

    // The lock's number among the database's advisory locks: "Korv" in ASCII.
    static constexpr std::int64_t kWriteLock = 0x4B6F7276;

    SQLHDBC m_dbc = SQL_NULL_HDBC;
    long long m_rowsChanged = 0;  // by the last ExecuteSQL
    std::shared_ptr<CSession> m_session = std::make_shared<CSession>();
    std::string m_completed;
    bool m_canTransact = false;
    std::optional<CDbValue> m_dataVersion;  // SQLite's, as ChangedElsewhere last read it
    std::uint64_t m_changesAsked = 0;       // PostgreSQL's changes elsewhere, as last asked
};

}  // namespace

std::unique_ptr<IDbConnection> OpenOdbcConnection(std::string_view connectString) {
    return std::make_unique<COdbcConnection>(connectString, true);
}

std::unique_ptr<IDbConnection> OpenOdbcConnectionAsUnknownDriver(std::string_view connectString) {
    return std::make_unique<COdbcConnection>(connectString, false);
}
