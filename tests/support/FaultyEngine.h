#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/db/DBException.h"
#include "toolkit/db/DbEngine.h"

// What the faulty engine counts, and can make fail.
enum class DbCall {
    execute,     // IDbConnection::ExecuteSQL
    openCursor,  // IDbConnection::OpenCursor
    insert,      // IDbCursor::Insert
    update,      // IDbCursor::Update
    remove,      // IDbCursor::Delete, and each row of IDbCursor::DeleteBookmarks
    begin,
    commit,
    rollback,
    anyStatement,  // to fail: ExecuteSQL, OpenCursor, Insert, Update or Delete, whichever comes
};

// An engine ahead of the real ones for its lifetime: every connection string goes to the engine
// that would have opened it, wrapped so that its connection and cursors count every call and
// fail the one asked for with a CDBException, before passing it on, so that a failed call has
// changed nothing (a failed commit leaves the transaction open, as a real one can). The counts
// cover every connection opened meanwhile, also those a recordset opens on its own.
class CFaultyEngine {
public:
    CFaultyEngine();
    ~CFaultyEngine();
    CFaultyEngine(const CFaultyEngine&) = delete;
    CFaultyEngine& operator=(const CFaultyEngine&) = delete;

    // The nth call of that kind from now on (1: the next one) throws CDBException(retCode,
    // message); one failure at a time, a later request replaces an earlier one.
    void Fail(DbCall call, int nth, int retCode, std::string message);
    // The same failure as a lock another connection held past the engine's wait ("database is
    // locked"): DB_ERROR_ENGINE_FAILURE, marked locked.
    void FailLocked(DbCall call, int nth, std::string message);
    // Whether the failure asked for is still to come.
    bool Pending() const;

    // Calls of a kind passed on to the real engine so far (a call that failed is not among
    // them), and the failures made.
    int Count(DbCall call) const;
    int Failures() const;
    // The SQL of every ExecuteSQL and OpenCursor passed on, in order.
    const std::vector<std::string>& Statements() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::unique_ptr<CDbEngineInstall> m_install;
};
