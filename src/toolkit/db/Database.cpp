#include "toolkit/db/Database.h"

#include "toolkit/db/DBException.h"

CDatabase::CDatabase() = default;
CDatabase::~CDatabase() = default;

bool CDatabase::OpenEx(std::string_view connectString) {
    Close();
    m_connection = OpenDbConnection(connectString);
    return true;
}

void CDatabase::Close() {
    m_connection.reset();
    m_inTransaction = false;
    m_beginPending = false;
}

IDbConnection& CDatabase::Engine() const {
    if (!m_connection)
        throw CDBException(DB_ERROR_NOT_CONNECTED, "データベースに接続されていません。");
    return *m_connection;
}

std::string CDatabase::GetConnect() const {
    return m_connection ? m_connection->CompletedConnectString() : std::string();
}

bool CDatabase::CanTransact() const { return m_connection && m_connection->CanTransact(); }

bool CDatabase::BeginTrans() {
    Engine().BeginTrans();
    m_inTransaction = true;
    m_beginPending = false;
    return true;
}

bool CDatabase::BeginTransOnFirstWrite() {
    Engine();  // not connected: throws as BeginTrans does
    m_inTransaction = true;
    m_beginPending = true;
    return true;
}

bool CDatabase::BeginLongTrans() {
    Engine().BeginLongTrans();
    m_inTransaction = true;
    m_beginPending = false;
    return true;
}

void CDatabase::WillWrite() {
    if (!m_beginPending) return;
    // The transactions begun on their first write are the import dialogs'.
    Engine().BeginLongTrans();
    m_beginPending = false;
}

bool CDatabase::CommitTrans() {
    if (m_beginPending) {
        m_inTransaction = m_beginPending = false;
        return true;
    }
    Engine().CommitTrans();
    m_inTransaction = false;
    return true;
}

bool CDatabase::Rollback() {
    m_inTransaction = false;
    if (m_beginPending) {
        m_beginPending = false;
        return true;
    }
    Engine().Rollback();
    return true;
}

bool CDatabase::HasStatementTransaction() const {
    return m_connection && !m_inTransaction && m_connection->IsTransactionOpen();
}

void CDatabase::ExecuteSQL(std::string_view sql) {
    // A statement may write.
    WillWrite();
    Engine().ExecuteSQL(sql);
}

CDbTransaction::CDbTransaction(CDatabase& db, Begin begin) : m_db(db) {
    if (m_db.CanTransact()) {
        if (begin == onFirstWrite)
            m_db.BeginTransOnFirstWrite();
        else
            m_db.BeginTrans();
        m_active = true;
    }
}

CDbTransaction::~CDbTransaction() {
    if (m_active) {
        try {
            m_db.Rollback();
        } catch (...) {
        }
    }
}

void CDbTransaction::Commit() {
    if (m_active) {
        // Still active until the commit went through, so that a failed one is rolled back.
        m_db.CommitTrans();
        m_active = false;
    }
}
