#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A value read from a column: NULL, an integer, a floating-point number or text (UTF-8).
using CDbValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// A date and time written to a column as its parts, which each engine stores its own way (the
// built-in engine as "YYYY-MM-DD HH:MM:SS") without a text made for it first.
struct CDbDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Writes the date as "YYYY-MM-DD HH:MM:SS" into 19 characters at out.
void DbDateTimeText(const CDbDateTime& date, char* out);

// A value written to a column; text is referenced, not copied, for the duration of the call.
using CDbParamValue =
    std::variant<std::monostate, std::int64_t, double, std::string_view, CDbDateTime>;

struct CDbParam {
    std::string_view column;  // name without brackets
    CDbParamValue value;
};

// Where a recordset stands: a row's key. For a keyset cursor it is the row's key in the table
// and survives a requery; for a snapshot it is the row's index. A key can name another row
// later (SQLite gives the key of a deleted last row to the next insert), so a bookmark taken on
// the current row also keeps the row's values as they were read: an edit or delete through it
// changes the row only while it still holds them. Two bookmarks are equal when they name the
// same key.
struct CDbBookmark {
    CDbBookmark() = default;
    CDbBookmark(std::int64_t key, bool isValid) : value(key), valid(isValid) {}

    std::int64_t value = 0;
    bool valid = false;
    // The row's columns as read when the bookmark was taken, in the cursor's column order;
    // none for a bookmark taken by position (GetBookmarkAt).
    std::shared_ptr<const std::vector<CDbValue>> asRead;

    bool operator==(const CDbBookmark& other) const {
        return value == other.value && valid == other.valid;
    }
};

enum class CursorKind {
    keyset,       // scrollable and updatable; rows are read when visited
    snapshot,     // scrollable, read-only copy of the result
    forwardOnly,  // read once from the first row to the last, read-only
};

enum class FetchResult { row, deleted, end };

// One open result of a statement, as an engine provides it. Row indexes are 0-based.
class IDbCursor {
public:
    virtual ~IDbCursor() = default;

    virtual CursorKind Kind() const = 0;
    virtual bool IsUpdatable() const = 0;
    virtual const std::vector<std::string>& ColumnNames() const = 0;

    // The rows known so far; final once the cursor has seen its last row (always, for keyset
    // and snapshot cursors).
    virtual long RowCount() const = 0;
    virtual bool IsCountFinal() const = 0;

    // Reads row index into row (one value per column). A forward-only cursor reads only the row
    // after the last one it read.
    virtual FetchResult Fetch(long index, std::vector<CDbValue>& row) = 0;

    virtual CDbBookmark Bookmark(long index) const = 0;
    // The index of the bookmarked row, -1 when it is not in the result.
    virtual long FindBookmark(const CDbBookmark& bookmark, long hint) const = 0;

    virtual void Insert(const std::vector<CDbParam>& values) = 0;
    // Update and Delete change row index only while it is still the row that was read: asRead
    // holds its columns as fetched (one per column, NULLs included) and every one must still be
    // so, and exactly one row must change, as an ODBC dynaset's optimistic check by values has
    // it. Otherwise nothing is written and CDBException DB_ERROR_ROW_CHANGED is thrown. Outside
    // a transaction the check and the change are one transaction of their own.
    virtual void Update(long index, const std::vector<CDbParam>& values,
                        const std::vector<CDbValue>& asRead) = 0;
    virtual void Delete(long index, const std::vector<CDbValue>& asRead) = 0;
    // Deletes the bookmarked rows of the result, passing over a bookmark that names none. The
    // rows' values are not compared, but a row that is gone never takes another row with it,
    // even one that has since been given its key: an engine that cannot rule that out for a
    // row deletes nothing and throws DB_ERROR_ROW_CHANGED. This one, for an engine that never
    // gives a key twice, finds the rows and deletes them one by one; an engine that can delete a
    // set of rows with a few statements does that instead.
    virtual void DeleteBookmarks(std::span<const CDbBookmark> bookmarks);

    // Runs the statement again; rows added, changed and deleted since show.
    virtual void Requery() = 0;
};

// A statement prepared once and run many times, each time with its '?' marks bound to values
// in their order: a look-up done for every record of an import costs a prepared statement's
// run, not a statement to rewrite and prepare.
class IDbStatement {
public:
    virtual ~IDbStatement() = default;
    // Runs the statement with one value per '?'; the rows of a query are then read with Next.
    virtual void Execute(std::span<const CDbParamValue> values) = 0;
    // The next row of the last run's result into row; false after its last row.
    virtual bool Next(std::vector<CDbValue>& row) = 0;
    // Ends the last run's reading before its last row, so that it holds nothing meanwhile.
    virtual void Close() = 0;
};

// One open connection of an engine.
class IDbConnection {
public:
    virtual ~IDbConnection() = default;

    virtual std::string CompletedConnectString() const = 0;
    virtual bool CanTransact() const = 0;
    // Begins a transaction that will write: it takes the database's write lock now, waiting
    // while another program holds it, so that what it reads stays true until it commits.
    virtual void BeginTrans() = 0;
    // Begins a transaction that may stay open long (an import's, as long as it imports) and must
    // not make the others' saves wait: an engine that can takes no lock for it that they wait
    // for, and what the transaction numbers it sets aside (ReserveNumbers). This one, for an
    // engine whose write lock is the database's own (a file), is BeginTrans.
    virtual void BeginLongTrans() { BeginTrans(); }
    // The first of count numbers of the table's [NO] set aside for this connection's long
    // transaction until it ends: one above the largest the table holds and the largest another
    // connection has set aside. Nothing when the engine sets none aside (then the transaction
    // holds the write lock, and the caller reads the next number itself).
    virtual std::optional<std::int64_t> ReserveNumbers(std::string_view table, std::int64_t count) {
        (void)table;
        (void)count;
        return std::nullopt;
    }
    // The largest [NO] of the table another connection has set aside for a transaction still
    // open (ReserveNumbers); 0 for none. A save numbers its row above it.
    virtual std::int64_t NumbersSetAside(std::string_view table) {
        (void)table;
        return 0;
    }
    virtual void CommitTrans() = 0;
    virtual void Rollback() = 0;
    // Whether a transaction is open on the connection: the program's own, or one that a
    // statement run through ExecuteSQL began ("BEGIN") and none has ended yet.
    virtual bool IsTransactionOpen() const = 0;
    // Whether the database holds a table or view of that name, by its catalog, also when the
    // table cannot be read.
    virtual bool HasTable(std::string_view name) = 0;
    // Whether the database holds an index of that name, by its catalog; false when the engine
    // cannot tell, so that the caller makes it (IF NOT EXISTS). Asking first spares an open the
    // DDL that waits for another connection's writes to the table.
    virtual bool HasIndex(std::string_view name) {
        (void)name;
        return false;
    }
    // Whether another connection committed a change to the database since the last time this
    // was asked (the first time: since the connection opened). Cheap enough to be asked a few
    // times a second; inside a transaction nothing of the others shows, and it answers false.
    // An engine that cannot tell answers false.
    virtual bool ChangedElsewhere() { return false; }
    virtual void ExecuteSQL(std::string_view sql) = 0;
    // The rows that the statements of the last ExecuteSQL inserted, changed or deleted, added
    // up (a query or a table definition changes none); -1 when the engine cannot tell.
    virtual long long LastRowsChanged() const { return -1; }
    // From BeginInsertBatch to EndInsertBatch the rows that cursors insert inside a
    // transaction may be held back and written many in one statement: before the connection's
    // next other statement, when the transaction commits (a rollback drops them), and at
    // EndInsertBatch. Reading a stored row by its key does not write them. A held row that
    // fails is thrown when they are written, after the rows held before it were written. An
    // engine for which one row a statement costs little holds nothing.
    virtual void BeginInsertBatch() {}
    virtual void EndInsertBatch() {}
    // The rows of the batch that are not in the table: those held, and after a failed write
    // the failing row and those held after it. The last ones inserted are the ones missing.
    virtual std::size_t InsertsNotWritten() const { return 0; }
    // Opens a cursor over a statement; a keyset is asked for but an engine falls back to a
    // read-only snapshot for statements that are not a plain select from one table.
    virtual std::unique_ptr<IDbCursor> OpenCursor(std::string_view sql, CursorKind kind,
                                                  bool readOnly) = 0;
    // Prepares a statement of '?' marks (outside quotes, brackets and comments), in the
    // program's SQL as ExecuteSQL and OpenCursor take it. This one, for an engine that prepares
    // nothing, puts each run's values into the text as literals and opens a forward-only cursor
    // on it.
    virtual std::unique_ptr<IDbStatement> Prepare(std::string_view sql);
};

class CConnectString;

// One engine a connection string can be given to: its name, which connection strings it
// claims and how it opens one of them (throwing CDBException when it cannot).
struct CDbEngine {
    std::string name;
    std::function<bool(const CConnectString&)> claims;
    std::function<std::unique_ptr<IDbConnection>(std::string_view connectString)> open;
    // Begins walking the keys a keyset over the statement will need, before the connection
    // that opens it is made (DbWalkKeysAhead); none for an engine that cannot.
    std::function<void(std::string_view connectString, std::string_view sql)> walkKeysAhead;
};

// Opens the connection with the first engine, in order, that claims the string. Throws
// CDBException, also when none claims it.
std::unique_ptr<IDbConnection> OpenDbConnection(std::string_view connectString);

// Lets the engine that claims the string begin reading what a keyset cursor over the
// statement will need, on a thread of its own, so that opening it soon after takes less time;
// a cursor opened otherwise, or after a change to the data, reads for itself. Never fails.
void DbWalkKeysAhead(std::string_view connectString, std::string_view sql);

// The names of the engines in the order they are asked, and the one a string would go to
// (empty when none claims it).
std::vector<std::string> DbEngineNames();
std::string DbEngineFor(std::string_view connectString);

// Puts an engine ahead of every other for its lifetime, so that a test can wrap or stand in for
// the real ones. Installations nest; each one removes only its own engine.
class CDbEngineInstall {
public:
    explicit CDbEngineInstall(CDbEngine engine);
    ~CDbEngineInstall();
    CDbEngineInstall(const CDbEngineInstall&) = delete;
    CDbEngineInstall& operator=(const CDbEngineInstall&) = delete;

    // Opens the connection with the engines that were there before this one, as if it were not
    // installed: what an engine that wraps the real ones opens underneath.
    std::unique_ptr<IDbConnection> OpenBelow(std::string_view connectString) const;

private:
    std::uint64_t m_id;
};
