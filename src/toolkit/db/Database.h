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
    bool CommitTrans();
    bool Rollback();
    bool InTransaction() const { return m_inTransaction; }
    // A transaction open on the connection that the program did not begin: one a statement
    // began ("BEGIN" typed by the operator) and none has ended.
    bool HasStatementTransaction() const;
    // Whether the database holds a table or view of that name (its catalog says so).
    bool HasTable(std::string_view name) const { return Engine().HasTable(name); }

    void ExecuteSQL(std::string_view sql);
    // The rows the last ExecuteSQL inserted, changed or deleted; -1 when the engine cannot tell.
    long long LastRowsChanged() const { return Engine().LastRowsChanged(); }

    IDbConnection& Engine() const;

private:
    std::unique_ptr<IDbConnection> m_connection;
    bool m_inTransaction = false;
};

// A transaction that rolls back unless committed.
class CDbTransaction {
public:
    explicit CDbTransaction(CDatabase& db);
    ~CDbTransaction();
    CDbTransaction(const CDbTransaction&) = delete;
    CDbTransaction& operator=(const CDbTransaction&) = delete;

    void Commit();

private:
    CDatabase& m_db;
    bool m_active = false;
};
