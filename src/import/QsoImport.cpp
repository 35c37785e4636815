#include "import/QsoImport.h"

#include <algorithm>
#include <optional>

#include "import/QsoTextArray.h"
#include "store/ExtRecordset.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvText.h"

namespace {

// The width the log recordset writes a text with: a longer value is stored cut, and must be
// looked for as it is stored.
constexpr std::size_t kTextBytes = 255;

void AddTextCondition(std::string& filter, const char* column, const std::string& value) {
    if (value.empty()) return;
    const std::string stored = value.size() <= kTextBytes ? value : OrvCutCp932(value, kTextBytes);
    CExtRecordset::AddCondition(filter, std::string(column) + "=" + SqlQuoteText(stored), "AND");
}

// Ends an addition that failed, so that the log recordset is not left adding.
class CAddGuard {
public:
    explicit CAddGuard(CKorvaneSet& set) : m_set(set) {}
    ~CAddGuard() {
        if (m_set.IsAddingOrEditing()) m_set.CancelUpdate();
    }
    CAddGuard(const CAddGuard&) = delete;
    CAddGuard& operator=(const CAddGuard&) = delete;

private:
    CKorvaneSet& m_set;
};

}  // namespace

CQsoImportItems QsoTextImportItems(CQsoTextArray& rows, bool firstLineHoldsNames,
                                   std::function<bool(int item)> isSelected) {
    CQsoImportItems items;
    items.count = rows.GetSize();
    items.first = CQsoTextArray::FirstImportRow(firstLineHoldsNames);
    items.isSelected = std::move(isSelected);
    items.record = [&rows](int item) -> CQsoRecord* {
        return item >= 0 && item < rows.GetSize() ? &rows.GetAt(item) : nullptr;
    };
    return items;
}

CQsoImport::CQsoImport(CKorvaneSet& logSet, std::string table)
    : m_logSet(logSet), m_table(std::move(table)) {}

std::string CQsoImport::DateCondition(const COrvDateTime& date) {
    // A row stored from a date with seconds keeps them; to the minute it would never be found.
    return "[DATE]=" +
           date.Format(date.GetSecond() == 0 ? "#%Y/%m/%d %H:%M#" : "#%Y/%m/%d %H:%M:%S#");
}

std::string CQsoImport::DuplicateFilter(const CQsoRecord& record) {
    std::string filter;
    AddTextCondition(filter, "CALL", record.CALL);
    if (!record.DATE.IsValid()) {
        // Stored as NULL: the row this record became has no date either.
        CExtRecordset::AddCondition(filter, "[DATE] IS NULL", "AND");
    } else if (record.DATE != COrvDateTime()) {
        CExtRecordset::AddCondition(filter, DateCondition(record.DATE), "AND");
    }
    AddTextCondition(filter, "CODE", record.CODE);
    AddTextCondition(filter, "FREQ", record.FREQ);
    AddTextCondition(filter, "MODE", record.MODE);
    return filter;
}

CQsoImportResult CQsoImport::Run(const CQsoImportItems& items, bool duplicateCheck,
                                 const ProgressFn& progress, const bool* abort) {
    m_result = CQsoImportResult();
    CDatabase& database = *m_logSet.GetDatabase();
    const bool inCallersTransaction = database.CanTransact() && database.InTransaction();
    CImportBatch batch(database);
    CImportRun run(progress, abort);

    std::int32_t next = CKorvaneSet::NextNumber(database, m_table);
    std::optional<CKorvaneSet> duplicates;
    const std::string select = CKorvaneSet::SelectAllStatement(m_table);

    for (int item = std::max(0, items.first); item < items.count; ++item) {
        if (!run.Continue(item)) {
            m_result.aborted = true;
            break;
        }
        if (items.isSelected && !items.isSelected(item)) continue;
        CQsoRecord* record = items.record ? items.record(item) : nullptr;
        if (record == nullptr) continue;

        if (duplicateCheck) {
            const std::string filter = DuplicateFilter(*record);
            if (!duplicates) {
                duplicates.emplace(&database);
                duplicates->m_strFilter = filter;
                duplicates->Open(CRecordset::forwardOnly, select, CRecordset::readOnly);
            } else {
                duplicates->m_strFilter = filter;
                duplicates->Requery();
            }
            if (!duplicates->IsEOF()) {
                ++m_result.duplicates;
                continue;
            }
        }

        {
            CAddGuard guard(m_logSet);
            m_logSet.AddRecord(*record, next);
        }
        record->NO = next;
        m_result.added.push_back({item, next});
        ++next;
        run.CountImported();
        m_result.imported = run.Imported();
    }
    if (duplicates) duplicates->Close();

    if (m_result.aborted && inCallersTransaction) {
        // What the operator stops is the dialog's work: every row it added goes.
        database.Rollback();
        m_result.rolledBack = true;
        database.BeginTrans();
    }
    batch.Commit();
    return m_result;
}
