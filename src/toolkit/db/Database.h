#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "toolkit/db/DbEngine.h"

// One database connection. The connection string picks the engine (OpenDbConnection):
// "Driver=SQLite3" the built-in SQLite engine.
class CDatabase {
public:
    CDatabase();
    ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // Opens the connection; answers true. Throws CDBException when it cannot be made.
    bool OpenEx(std::string_view connectString);
    bool IsOpen() const { return m_connection != nullptr; }
    void Close();

    // The connection string as the engine completed it, with the "ODBC;" prefix.
    std::string GetConnect() const;

    bool CanTransact() const;
    bool BeginTrans();
    // Begins a transaction whose engine transaction, and with it the write lock, begins with
    // its first write (WillWrite): an import dialog open and idle holds nothing that another
    // program's saves wait for. Until then its reads see the log as it is, and a commit or a
    // rollback has nothing to end.
    bool BeginTransOnFirstWrite();
    // Begins a transaction that may stay open long (an import's) without making other
    // programs' saves wait, where the engine can (IDbConnection::BeginLongTrans).
    bool BeginLongTrans();
    // Begins the engine's transaction of one begun on its first write, now: before what the
    // transaction reads must stay true (the next number) or before it writes.
    void WillWrite();
    bool CommitTrans();
    bool Rollback();
    bool InTransaction() const { return m_inTransaction; }
    // Whether the engine's transaction has begun (false for one still waiting for its first
    // write, and outside a transaction).
    bool HoldsTransaction() const { return m_inTransaction && !m_beginPending; }
    // A transaction open on the connection that the program did not begin: one a statement
    // began ("BEGIN" typed by the operator) and none has ended.
    bool HasStatementTransaction() const;
    // Whether the database holds a table or view of that name (its catalog says so).
    bool HasTable(std::string_view name) const { return Engine().HasTable(name); }
    // Whether another connection changed the database since last asked (IDbConnection).
    bool ChangedElsewhere() const { return Engine().ChangedElsewhere(); }

    void ExecuteSQL(std::string_view sql);
    // The rows the last ExecuteSQL inserted, changed or deleted; -1 when the engine cannot tell.
    long long LastRowsChanged() const { return Engine().LastRowsChanged(); }

    IDbConnection& Engine() const;

private:
    std::unique_ptr<IDbConnection> m_connection;
    bool m_inTransaction = false;
    bool m_beginPending = false;  // the transaction waits for its first write
};

// A transaction that rolls back unless committed.
class CDbTransaction {
public:
    enum Begin { now, onFirstWrite };
    explicit CDbTransaction(CDatabase& db, Begin begin = now);
    ~CDbTransaction();
    CDbTransaction(const CDbTransaction&) = delete;
    CDbTransaction& operator=(const CDbTransaction&) = delete;

    void Commit();

private:
    CDatabase& m_db;
    bool m_active = false;
};
