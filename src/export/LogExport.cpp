#include "export/LogExport.h"

#include <algorithm>
#include <cstdlib>

#include "import/AdifWriter.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/dialect/AccessSql.h"

namespace {

constexpr const char* kExportOrder = " ORDER BY [DATE], [NO]";

// How many rows of a selection are read between two progress calls.
constexpr std::size_t kRowsPerKeepAlive = 256;

std::string DateLiteral(const COrvDateTime& date) { return date.Format("#%Y/%m/%d %H:%M:%S#"); }

bool Before(const CLogExportRow& a, const CLogExportRow& b) {
    if (a.date.IsValid() != b.date.IsValid()) return !a.date.IsValid();
    if (a.date.IsValid() && a.date.GetDays() != b.date.GetDays())
        return a.date.GetDays() < b.date.GetDays();
    return a.number < b.number;
}

// The QSOs of a scope, one by one, from forward-only reads of the table: one statement for a
// whole log or a date range, one for every few hundred numbers of a list of rows (their numbers
// in the order of the list, which each statement keeps by its own order).
class CLogExportReader {
public:
    CLogExportReader(CDatabase& database, std::string_view call, const CLogExportScope& scope)
        : m_set(&database), m_select(CKorvaneSet::SelectAllStatement(call)), m_scope(scope) {}

    bool Next(CQsoRecord& qso) {
        for (;;) {
            if (m_set.IsOpen() && !m_set.IsEOF()) {
                const bool take = m_scope.Takes(m_set.m_record.DATE);
                if (take) qso.CopyFrom(m_set.m_record);
                m_set.MoveNext();
                if (take) return true;
                continue;
            }
            if (!OpenNext()) return false;
        }
    }

private:
    bool OpenNext() {
        if (m_scope.GetKind() != CLogExportScope::rows) {
            if (m_opened) return false;
            m_opened = true;
            const std::string condition = m_scope.Condition();
            Open(condition.empty() ? m_select : m_select + " WHERE " + condition);
            return true;
        }
        const std::vector<CLogExportRow>& rows = m_scope.RowList();
        if (m_nextRow >= rows.size()) return false;
        const std::size_t end = std::min(rows.size(), m_nextRow + kExportNumbersPerRead);
        std::string numbers;
        for (std::size_t i = m_nextRow; i < end; ++i) {
            if (i > m_nextRow) numbers += ',';
            numbers += std::to_string(rows[i].number);
        }
        m_nextRow = end;
        Open(m_select + " WHERE [NO] IN (" + numbers + ")");
        return true;
    }

    void Open(const std::string& statement) {
        m_set.Open(CRecordset::forwardOnly, statement + kExportOrder, CRecordset::readOnly);
    }

    CKorvaneSet m_set;
    const std::string m_select;
    const CLogExportScope& m_scope;
    bool m_opened = false;
    std::size_t m_nextRow = 0;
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
    if (scope.GetKind() == CLogExportScope::rows)
        return static_cast<long>(scope.RowList().size());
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

CLogExportResult ExportLog(CDatabase& database, std::string_view call,
                           const CLogExportScope& scope, const std::string& path, CImportRun& run,
                           std::string_view createdTimestamp) {
    CLogExportReader reader(database, call, scope);
    CLogExportResult result;
    result.written = AdifExport(
        path, [&reader](CQsoRecord& qso) { return reader.Next(qso); }, run, createdTimestamp);
    result.aborted = run.Aborted();
    if (result.aborted) result.written = 0;
    return result;
}
