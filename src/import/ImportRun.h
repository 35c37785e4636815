#pragma once

#include <functional>

class CDatabase;

// Where an import stands, handed to the progress callback before every record.
struct CImportProgress {
    int index = 0;     // the record about to be examined
    int imported = 0;  // records added so far
};

// What every import shares with the dialog that runs it: progress is called before every
// record, before *abort is read, and again every so often during a step of a record that reads
// a whole table (KeepAlive), so that no stretch of the import goes long without it; it may
// handle waiting window messages (so that the dialog's abort button works) and set *abort, which
// stops the import before that record, or after the step and before the next record.
class CImportRun {
public:
    using ProgressFn = std::function<void(const CImportProgress&)>;

    CImportRun(const ProgressFn& progress, const bool* abort)
        : m_progress(progress), m_abort(abort) {}

    // Reports the progress before record index; false once the operator asked to stop, and from
    // then on.
    bool Continue(int index) {
        m_index = index;
        if (m_progress) m_progress({index, m_imported});
        if (m_abort != nullptr && *m_abort) m_aborted = true;
        return !m_aborted;
    }
    // Reports the progress of the last Continue again, from inside a long step of that record;
    // false once the operator asked to stop, and the step then ends early.
    bool KeepAlive() { return Continue(m_index); }
    void CountImported() { ++m_imported; }

    int Imported() const { return m_imported; }
    bool Aborted() const { return m_aborted; }

private:
    const ProgressFn& m_progress;
    const bool* m_abort;
    int m_index = 0;
    int m_imported = 0;
    bool m_aborted = false;
};

// Keeps the records of an import that runs outside a caller's transaction in one transaction of
// its own, committed however the import ends: the records added stay, as they would one by one,
// at the cost of one commit. Inside a caller's transaction it commits nothing: the caller commits
// or rolls back, save that an aborted import rolls it back (RollBackCallersWork). Like every
// transaction of the program it takes the write lock when it begins (CDatabase::BeginTrans, or
// CDatabase::WillWrite for a caller's transaction still waiting for its first write), waiting
// while another program writes: what it reads before it adds its rows (the next number, the
// rows a duplicate replaces) stays true until it commits.
class CImportBatch {
public:
    explicit CImportBatch(CDatabase& database);
    ~CImportBatch();
    CImportBatch(const CImportBatch&) = delete;
    CImportBatch& operator=(const CImportBatch&) = delete;

    // Commits now, so that a failing commit is reported like any other database failure; the
    // batch is then rolled back, and the connection can begin again.
    void Commit();

    // For an aborted import inside a caller's transaction: what the operator stops is the
    // dialog's work, so every table and row it made goes, and the caller's transaction begins
    // again. rolledBack is set once the rollback is done, so that it tells so even when the
    // new transaction fails to begin. Outside a caller's transaction it does nothing.
    void RollBackCallersWork(bool& rolledBack);

private:
    CDatabase& m_database;
    bool m_active = false;
    bool m_inCallersTransaction = false;
};
