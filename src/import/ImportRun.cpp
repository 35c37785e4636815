#include "import/ImportRun.h"

#include "toolkit/db/Database.h"

CImportBatch::CImportBatch(CDatabase& database) : m_database(database) {
    if (!m_database.CanTransact()) return;
    if (m_database.InTransaction()) {
        m_inCallersTransaction = true;
        // The caller's transaction may wait for its first write; what the import reads first
        // (the next number, the rows a duplicate replaces) must stay true until it commits.
        m_database.WillWrite();
    } else {
        m_database.BeginLongTrans();
        m_active = true;
    }
}

CImportBatch::~CImportBatch() {
    if (!m_active) return;
    // Ended by a failure or an abort: what was added stays, as it would without a transaction.
    try {
        m_database.CommitTrans();
        return;
    } catch (...) {
    }
    try {
        m_database.Rollback();
    } catch (...) {
    }
}

void CImportBatch::Commit() {
    if (!m_active) return;
    try {
        m_database.CommitTrans();
    } catch (...) {
        // Cleared before the rollback so that the destructor does not try to commit again; a
        // failing rollback is swallowed, and the exception of the commit goes on to the caller.
        m_active = false;
        try {
            m_database.Rollback();
        } catch (...) {
        }
        throw;
    }
    m_active = false;
}

void CImportBatch::RollBackCallersWork(bool& rolledBack) {
    if (!m_inCallersTransaction) return;
    m_database.Rollback();
    rolledBack = true;
    // Begun anew, holding nothing until the next import writes.
    m_database.BeginTransOnFirstWrite();
}
