#include "import/QsoImport.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "import/ImportStore.h"
#include "import/QsoTextArray.h"
#include "store/ExtRecordset.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvText.h"

namespace {

void AddTextCondition(std::string& filter, const char* column, const std::string& value) {
    if (value.empty()) return;
    CExtRecordset::AddCondition(
        filter, std::string(column) + "=" + SqlQuoteText(ImportStoredText(value)), "AND");
}

// The keys of the log's rows for the duplicate check. A million of them as strings of a hash
// set would take a tenth of a second each time the set grows and half a second to free, each in
// one step that no progress call can break; here their bytes lie one after another in one
// buffer, found through an open-addressed table of their hashes, which grows in one pass over a
// flat array and is freed at once.
class CKeySet {
public:
    bool Contains(std::string_view key) const {
        if (m_slots.empty()) return false;
        const std::uint64_t hash = Hash(key);
        for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            const Slot& slot = m_slots[i];
            if (slot.size == 0) return false;
            if (slot.hash == hash && View(slot) == key) return true;
        }
    }

    void Insert(std::string_view key) {
        if ((m_count + 1) * 4 > m_slots.size() * 3) Grow();
        const std::uint64_t hash = Hash(key);
        std::size_t i = hash & Mask();
        for (; m_slots[i].size != 0; i = (i + 1) & Mask())
            if (m_slots[i].hash == hash && View(m_slots[i]) == key) return;
        m_slots[i] = {hash, m_bytes.size(), key.size()};
        m_bytes.append(key);
        ++m_count;
    }

    void Clear() {
        m_slots = {};
        m_bytes = {};
        m_count = 0;
    }

private:
    // A key is never empty (each value is written with its length), so size 0 marks a free slot.
    struct Slot {
        std::uint64_t hash = 0;
        std::size_t offset = 0;
        std::size_t size = 0;
    };

    static std::uint64_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
    std::size_t Mask() const { return m_slots.size() - 1; }
    std::string_view View(const Slot& slot) const {
        return std::string_view(m_bytes).substr(slot.offset, slot.size);
    }

    void Grow() {
        std::vector<Slot> old(std::max<std::size_t>(1024, m_slots.size() * 2));
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.size == 0) continue;
            std::size_t i = slot.hash & Mask();
            while (m_slots[i].size != 0) i = (i + 1) & Mask();
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;  // a power of two of them, at most three quarters used
    std::string m_bytes;
    std::size_t m_count = 0;
};

// Answers the duplicate check: whether the log holds a row that the record's filter selects.
// Asking the database costs a statement to prepare for every record, most of an import's
// time. When an import meets many records the log already holds (a file imported again), the
// values of the log's rows are read once instead, and a record whose five values equal those
// of a row is known to be there without asking: equal values satisfy the filter on any engine.
// Any other record is asked of the database as before, so a row matched only by the engine's
// own way of comparing is still found. Reading a large log takes a second or more, so the
// reading reports progress as it goes and stops when the operator aborts.
class CDuplicateFinder {
public:
    CDuplicateFinder(CDatabase& database, const std::string& table, CImportRun& run)
        : m_database(database),
          m_run(run),
          m_select(CKorvaneSet::SelectAllStatement(table)),
          m_valuesSql("SELECT [CALL], [DATE], [CODE], [FREQ], [MODE] FROM " + SqlQuoteName(table)) {
    }

    bool Holds(const CQsoRecord& record) {
        if (m_known && m_rows.Contains(Key(record))) return true;
        const std::string filter = CQsoImport::DuplicateFilter(record);
        const auto cursor = m_database.Engine().OpenCursor(
            filter.empty() ? m_select : m_select + " WHERE " + filter, CursorKind::forwardOnly,
            true);
        const bool found = cursor->Fetch(0, m_row) == FetchResult::row;
        if (found && !m_known && ++m_found >= kFoundBeforeReading) ReadRows();
        return found;
    }

    // Notes a row added with the record's values.
    void Added(const CQsoRecord& record) {
        if (m_known) m_rows.Insert(Key(record));
    }

private:
    static constexpr int kFoundBeforeReading = 32;
    // About a millisecond of reading between two progress calls.
    static constexpr long kRowsBetweenProgress = 1024;

    // The five values as the row stores them (an empty text and a date that is not valid as
    // NULL), each with its length, so that no two sets of values make one key.
    static void Append(std::string& key, std::string_view value) {
        key += std::to_string(value.size());
        key += ':';
        key += value;
    }
    static std::string Key(const CQsoRecord& r) {
        std::string key;
        Append(key, ImportStoredText(r.CALL));
        Append(key, r.DATE.IsValid() ? r.DATE.Format("%Y-%m-%d %H:%M:%S") : std::string());
        Append(key, ImportStoredText(r.CODE));
        Append(key, ImportStoredText(r.FREQ));
        Append(key, ImportStoredText(r.MODE));
        return key;
    }

    void ReadRows() {
        m_known = true;
        const auto cursor =
            m_database.Engine().OpenCursor(m_valuesSql, CursorKind::forwardOnly, true);
        for (long i = 0; cursor->Fetch(i, m_row) == FetchResult::row; ++i) {
            if (i % kRowsBetweenProgress == kRowsBetweenProgress - 1 && !m_run.KeepAlive()) {
                // The import stops before its next record; the values read so far answer nothing.
                m_known = false;
                m_rows.Clear();
                return;
            }
            std::string key;
            bool text = m_row.size() == 5;
            for (std::size_t c = 0; text && c < m_row.size(); ++c) {
                if (const auto* value = std::get_if<std::string>(&m_row[c]))
                    Append(key, *value);
                else if (std::holds_alternative<std::monostate>(m_row[c]))
                    Append(key, {});
                else
                    text = false;  // a number stored by another program: the filter decides
            }
            if (text) m_rows.Insert(key);
        }
    }

    CDatabase& m_database;
    CImportRun& m_run;
    std::string m_select;
    std::string m_valuesSql;
    std::vector<CDbValue> m_row;
    CKeySet m_rows;  // keys of the log's rows, once read
    bool m_known = false;
    int m_found = 0;
};

// The rows an import adds may reach the table many at a time (an engine that writes a row a
// statement over a network holds them back): when the import ends they are written, and a
// failure of one of them is the import's.
class CImportInsertBatch {
public:
    explicit CImportInsertBatch(CDatabase& database) : m_database(database) {
        m_database.Engine().BeginInsertBatch();
    }
    ~CImportInsertBatch() {
        if (!m_ended) {
            // Unwinding from a failure, which is the one reported: the rows held before it are
            // written, as they would have been one by one.
            try {
                m_database.Engine().EndInsertBatch();
            } catch (...) {
            }
        }
    }
    CImportInsertBatch(const CImportInsertBatch&) = delete;
    CImportInsertBatch& operator=(const CImportInsertBatch&) = delete;

    void End() {
        m_ended = true;
        m_database.Engine().EndInsertBatch();
    }

private:
    CDatabase& m_database;
    bool m_ended = false;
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
    std::optional<CDuplicateFinder> duplicates;
    if (duplicateCheck) duplicates.emplace(database, m_table, run);
    CImportInsertBatch inserts(database);
    // The records' own numbers, for those whose rows a failure leaves out.
    std::vector<std::int32_t> ownNumbers;
    try {
        for (int item = std::max(0, items.first); item < items.count; ++item) {
            if (!run.Continue(item)) break;
            if (items.isSelected && !items.isSelected(item)) continue;
            CQsoRecord* record = items.record ? items.record(item) : nullptr;
            if (record == nullptr) continue;

            if (duplicates && duplicates->Holds(*record)) {
                ++m_result.duplicates;
                continue;
            }

            {
                CImportAddGuard guard(m_logSet);
                m_logSet.AddRecord(*record, next);
            }
            if (duplicates) duplicates->Added(*record);
            ownNumbers.push_back(record->NO);
            record->NO = next;
            m_result.added.push_back({item, next});
            ++next;
            run.CountImported();
            m_result.imported = run.Imported();
        }
        // Also when the abort came while the log's rows were read for the last record.
        m_result.aborted = run.Aborted();
        if (m_result.aborted && inCallersTransaction) {
            // What the operator stops is the dialog's work: every row it added goes.
            database.Rollback();
            m_result.rolledBack = true;
            database.BeginTrans();
        }
        inserts.End();
    } catch (const CDBException&) {
        // The rows held back from the failing one on are not in the log: neither added nor
        // numbered.
        for (std::size_t missing = database.Engine().InsertsNotWritten();
             missing > 0 && !m_result.added.empty(); --missing) {
            if (CQsoRecord* record = items.record(m_result.added.back().item))
                record->NO = ownNumbers.back();
            m_result.added.pop_back();
            ownNumbers.pop_back();
            --m_result.imported;
        }
        throw;
    }
    batch.Commit();
    return m_result;
}
