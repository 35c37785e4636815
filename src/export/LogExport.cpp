#include "export/LogExport.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "import/AdifWriter.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/dialect/AccessSql.h"

namespace {

// How many rows of a selection are read between two progress calls.
constexpr std::size_t kRowsPerKeepAlive = 256;

std::string DateLiteral(const COrvDateTime& date) { return date.Format("#%Y/%m/%d %H:%M:%S#"); }

bool Before(const CLogExportRow& a, const CLogExportRow& b) {
    if (a.date.IsValid() != b.date.IsValid()) return !a.date.IsValid();
    if (a.date.IsValid() && a.date.GetDays() != b.date.GetDays())
        return a.date.GetDays() < b.date.GetDays();
    return a.number < b.number;
}

// The data of two rows exchanged, each keeping the storage of the other's texts; the editing
// state, which an export does not read, stays.
void SwapData(CQsoRecord& a, CQsoRecord& b) {
    std::swap(a.NO, b.NO);
    std::swap(a.DATE, b.DATE);
    for (std::string CQsoRecord::*text :
         {&CQsoRecord::CALL, &CQsoRecord::PTBL, &CQsoRecord::MY, &CQsoRecord::HIS,
          &CQsoRecord::FREQ, &CQsoRecord::MODE, &CQsoRecord::GL, &CQsoRecord::CODE,
          &CQsoRecord::NAME, &CQsoRecord::QTH, &CQsoRecord::QSL, &CQsoRecord::SEND,
          &CQsoRecord::RCV, &CQsoRecord::REM1, &CQsoRecord::REM2})
        (a.*text).swap(b.*text);
}

// The QSOs of a scope, one by one, from forward-only reads of the table.
//
// A whole log or a date range is one statement in the order of the date alone, which the index
// on the date gives as it stands; the rows of one date wait until the date changes and go out by
// number. (Asked for the number too, SQLite passes every row of the log through a sorter for
// the rare rows of one date: a third of the export's reading.) A date of more rows than are kept
// waiting is read again by a statement of its own, in number order.
//
// Chosen rows are one statement for every few hundred numbers, in the order of the list, which
// each statement keeps by its own order.
class CLogExportReader {
public:
    CLogExportReader(CDatabase& database, std::string_view call, const CLogExportScope& scope)
        : m_set(&database),
          m_apart(&database),
          m_select(CKorvaneSet::SelectAllStatement(call)),
          m_scope(scope) {}

    // The next QSO, lent until the next call; nullptr at the end.
    const CQsoRecord* Next() {
        // The row lent last is left only now.
        if (m_lent != nullptr) {
            m_lent->MoveNext();
            m_lent = nullptr;
        }
        for (;;) {
            if (m_out < m_filled) return &m_group[m_order[m_out++]];
            if (m_apart.IsOpen()) {
                if (!m_apart.IsEOF()) return Lend(m_apart);
                m_apart.Close();
            }
            if (m_scope.GetKind() == CLogExportScope::rows) {
                if (m_set.IsOpen() && !m_set.IsEOF()) return Lend(m_set);
                if (!OpenNextNumbers()) return nullptr;
            } else if (!FillGroup()) {
                return nullptr;
            }
        }
    }

private:
    const CQsoRecord* Lend(CKorvaneSet& set) {
        m_lent = &set;
        return &set.m_record;
    }

    // Every read is forward-only, its rows' texts taken by the fields rather than copied.
    static constexpr unsigned kRead = CRecordset::readOnly | CRecordset::fieldsTakeValues;

    // The rows of the next date, in number order; false at the end.
    bool FillGroup() {
        m_out = m_filled = 0;
        if (!m_opened) {
            m_opened = true;
            const std::string condition = m_scope.Condition();
            m_set.Open(CRecordset::forwardOnly,
                       (condition.empty() ? m_select : m_select + " WHERE " + condition) +
                           " ORDER BY [DATE]",
                       kRead);
        }
        // The rest of a date that was read apart.
        while (m_skipDate && !m_set.IsEOF() && m_set.m_record.DATE == *m_skipDate) m_set.MoveNext();
        m_skipDate.reset();
        while (!m_set.IsEOF()) {
            const CQsoRecord& row = m_set.m_record;
            if (!m_scope.Takes(row.DATE)) {
                m_set.MoveNext();
                continue;
            }
            if (m_filled > 0 && !(row.DATE == m_group[0].DATE)) break;
            if (m_filled == kExportRowsOfOneDate && ReadDateApart(row.DATE)) return true;
            if (m_filled == m_group.size()) m_group.emplace_back();
            // Swapped rather than copied: the next row is read into the storage given back.
            SwapData(m_group[m_filled++], m_set.m_record);
            m_set.MoveNext();
        }
        // The rows go out by number through a list of their places: nearly every date is one
        // row, and a sort of the rows themselves would copy them.
        m_order.resize(m_filled);
        for (std::size_t k = 0; k < m_filled; ++k) m_order[k] = k;
        if (m_filled > 1)
            std::stable_sort(m_order.begin(), m_order.end(), [this](std::size_t a, std::size_t b) {
                return m_group[a].NO < m_group[b].NO;
            });
        return m_filled > 0;
    }

    // Reads the rows of that date by a statement of their own, in number order, dropping those
    // kept waiting; false for a date no statement can name (a text the engine holds that is no
    // date), whose rows then go out in the order they come.
    bool ReadDateApart(const COrvDateTime& date) {
        std::string condition;
        if (date.GetStatus() == COrvDateTime::null)
            condition = "[DATE] IS NULL";
        else if (date.IsValid())
            condition = "[DATE]=" + DateLiteral(date);
        else
            return false;
        m_apart.Open(CRecordset::forwardOnly, m_select + " WHERE " + condition + " ORDER BY [NO]",
                     kRead);
        m_skipDate = date;
        m_out = m_filled = 0;
        return true;
    }

    bool OpenNextNumbers() {
        const std::vector<CLogExportRow>& rows = m_scope.RowList();
        if (m_nextRow >= rows.size()) return false;
        // Rows without a date never share a statement with dated ones: engines put NULL first or
        // last, and these go first.
        const bool dated = rows[m_nextRow].date.IsValid();
        std::size_t end = m_nextRow;
        while (end < rows.size() && end - m_nextRow < kExportNumbersPerRead &&
               rows[end].date.IsValid() == dated)
            ++end;
        std::string numbers;
        for (std::size_t i = m_nextRow; i < end; ++i) {
            if (i > m_nextRow) numbers += ',';
            numbers += std::to_string(rows[i].number);
        }
        m_nextRow = end;
        m_set.Open(CRecordset::forwardOnly,
                   m_select + " WHERE [NO] IN (" + numbers + ") ORDER BY [DATE], [NO]", kRead);
        return true;
    }

    CKorvaneSet m_set;
    CKorvaneSet m_apart;
    const std::string m_select;
    const CLogExportScope& m_scope;
    bool m_opened = false;
    std::size_t m_nextRow = 0;
    // The rows of one date, m_filled of them (the storage of the others kept), m_out gone out.
    std::vector<CQsoRecord> m_group;
    std::vector<std::size_t> m_order;  // the places in m_group in the order they go out
    std::size_t m_filled = 0;
    std::size_t m_out = 0;
    std::optional<COrvDateTime> m_skipDate;
    CKorvaneSet* m_lent = nullptr;  // the set whose current row was lent last
};

}  // namespace

CLogExportScope CLogExportScope::Dates(const CImportDateRange& range) {
    CLogExportScope scope(dateRange);
    scope.m_range = range;
    return scope;
}

CLogExportScope CLogExportScope::Rows(std::vector<CLogExportRow> rows) {
    CLogExportScope scope(CLogExportScope::rows);
    std::sort(rows.begin(), rows.end(),
              [](const CLogExportRow& a, const CLogExportRow& b) { return a.number < b.number; });
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const CLogExportRow& a, const CLogExportRow& b) {
                               return a.number == b.number;
                           }),
               rows.end());
    std::sort(rows.begin(), rows.end(), Before);
    scope.m_rows = std::move(rows);
    return scope;
}

std::string CLogExportScope::Condition() const {
    if (m_kind != dateRange) return {};
    // A refused range takes nothing, and no row of any engine is both before and after a date.
    if (m_range.Refusal()) return "1=0";
    std::string condition;
    if (m_range.From()) condition = "[DATE]>=" + DateLiteral(*m_range.From());
    if (m_range.To()) {
        if (!condition.empty()) condition += " AND ";
        condition += "[DATE]<" + DateLiteral(*m_range.To());
    }
    return condition;
}

bool CLogExportScope::Takes(const COrvDateTime& date) const {
    return m_kind != dateRange || m_range.Contains(date);
}

CLogExportScope SelectedRowsScope(CKorvaneSet& log, const std::vector<long>& positions,
                                  CImportRun& run) {
    const long count = log.IsOpen() ? log.CountRows() : 0;
    const bool everyRow = count > 0 && positions.size() == static_cast<std::size_t>(count) &&
                          positions.front() == 1 && positions.back() == count &&
                          std::is_sorted(positions.begin(), positions.end()) &&
                          std::adjacent_find(positions.begin(), positions.end()) == positions.end();
    if (everyRow) return CLogExportScope::WholeLog();

    std::vector<CLogExportRow> rows;
    rows.reserve(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (i % kRowsPerKeepAlive == 0 && i > 0 && !run.KeepAlive()) break;
        const long position = positions[i];
        if (position < 1 || position > count) continue;
        log.SetAbsolutePosition(position);
        if (!log.IsOnRow()) continue;
        rows.push_back({log.m_record.NO, log.m_record.DATE});
    }
    return CLogExportScope::Rows(std::move(rows));
}

long CountLogExport(CDatabase& database, std::string_view call, const CLogExportScope& scope) {
    if (scope.GetKind() == CLogExportScope::rows) return static_cast<long>(scope.RowList().size());
    std::string statement = "SELECT COUNT(*) FROM " + SqlQuoteName(call);
    const std::string condition = scope.Condition();
    if (!condition.empty()) statement += " WHERE " + condition;
    CRecordset count(&database);
    count.Open(CRecordset::forwardOnly, statement, CRecordset::readOnly);
    if (count.IsEOF() || count.GetRowValues().empty()) return 0;
    const CDbValue& value = count.GetRowValues().front();
    if (const auto* n = std::get_if<std::int64_t>(&value)) return static_cast<long>(*n);
    if (const auto* d = std::get_if<double>(&value)) return static_cast<long>(*d);
    if (const auto* s = std::get_if<std::string>(&value)) return std::atol(s->c_str());
    return 0;
}

CLogExportResult ExportLog(CDatabase& database, std::string_view call, const CLogExportScope& scope,
                           const std::string& path, CImportRun& run,
                           std::string_view createdTimestamp) {
    CLogExportReader reader(database, call, scope);
    CLogExportResult result;
    result.written = AdifExportLent(
        path, [&reader] { return reader.Next(); }, run, createdTimestamp);
    result.aborted = run.Aborted();
    return result;
}
