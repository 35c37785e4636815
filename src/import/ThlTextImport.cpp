#include "import/ThlTextImport.h"

#include <optional>
#include <unordered_set>

#include "import/ImportStore.h"
#include "import/ImportTarget.h"
#include "import/ThlTextArray.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvException.h"
#include "util/OrvText.h"

namespace {

// Answers whether the new table holds a row that "CALL='call'" selects. Every row of the table
// is one this import added, so the calls added answer it without a statement for every row: an
// equal call satisfies the filter on any engine, and a call that no added call equals even
// without regard to ASCII case is selected by no row. Only a call that differs from an added one
// in case alone is asked of the database, whose "=" decides (binary on SQLite, loose on Access).
class CCallFinder {
public:
    CCallFinder(CDatabase& database, const std::string& table)
        : m_database(database), m_select(CKorvaneSet::SelectAllStatement(table)) {}

    bool Holds(const std::string& typed) {
        const std::string call = ImportStoredText(typed);
        if (m_calls.count(call) != 0) return true;
        if (m_looseCalls.count(OrvAsciiUpper(call)) == 0) return false;
        CKorvaneSet query(&m_database);
        query.m_strFilter = CThlTextImport::CallFilter(call);
        query.Open(CRecordset::forwardOnly, m_select, CRecordset::readOnly);
        const bool found = !query.IsEOF();
        query.Close();
        return found;
    }

    void Added(const std::string& typed) {
        const std::string call = ImportStoredText(typed);
        m_calls.insert(call);
        m_looseCalls.insert(OrvAsciiUpper(call));
    }

private:
    CDatabase& m_database;
    std::string m_select;
    std::unordered_set<std::string> m_calls;
    std::unordered_set<std::string> m_looseCalls;
};

}  // namespace

CThlTextImport::CThlTextImport(CDatabase& database, std::string logTable)
    : m_database(database), m_logTable(std::move(logTable)) {}

std::optional<std::string> CThlTextImport::RefusalMessage(std::string_view table,
                                                          std::size_t rowCount,
                                                          std::string_view logTable) {
    if (table.empty()) return kNoTableMessage;
    // Table names are told apart without regard to ASCII case, as the engines do.
    if (OrvEqualsNoCase(table, logTable)) return kLogTableMessage;
    if (rowCount == 0) return kNoRowsMessage;
    return std::nullopt;
}

std::string CThlTextImport::CallFilter(std::string_view call) {
    return "CALL=" + SqlQuoteText(call);
}

CThlTextImportResult CThlTextImport::Run(const std::string& table,
                                         const std::vector<CThlTextRow>& rows, bool duplicateCheck,
                                         const ProgressFn& progress, const bool* abort) {
    m_result = CThlTextImportResult();
    if (const auto refusal = RefusalMessage(table, rows.size(), m_logTable))
        throw COrvException("%s", *refusal);
    CImportBatch batch(m_database);
    // Another log's table in the same database is refused as the own one is, by what it holds.
    if (const auto refusal = CImportTarget::Examine(m_database, table, m_logTable, true).refusal)
        throw COrvException("%s", *refusal);
    CImportRun run(progress, abort);
    {
        CKorvaneSet target(&m_database);
        target.RecreateTable(table);
        target.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement(table),
                    CRecordset::useBookmarks);

        std::optional<CCallFinder> calls;
        if (duplicateCheck) calls.emplace(m_database, table);
        CQsoRecord record;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!run.Continue(static_cast<int>(i))) {
                m_result.aborted = true;
                break;
            }
            rows[i].FillRecord(record);
            const bool checked = calls && !record.CALL.empty();
            if (checked && calls->Holds(record.CALL)) {
                ++m_result.skipped;
                continue;
            }
            {
                CImportAddGuard guard(target);
                target.AddRecord(record, record.NO);
            }
            if (checked) calls->Added(record.CALL);
            run.CountImported();
            m_result.imported = run.Imported();
        }
        target.Close();
    }
    if (m_result.aborted) batch.RollBackCallersWork(m_result.rolledBack);
    batch.Commit();
    return m_result;
}
