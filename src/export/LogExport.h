#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/ImportRun.h"
#include "import/ImportSelection.h"
#include "util/OrvDateTime.h"

class CDatabase;
class CKorvaneSet;

// The QSOs of a log written to an ADI file, read forward-only from the log's table in the order
// of [DATE], then [NO]: the log never scrolls a cursor row by row for an export.

// A row named for an export: its number, and its date, which gives it its place in the file.
struct CLogExportRow {
    std::int32_t number = 0;
    COrvDateTime date;
};

// Which QSOs of a log an export writes: all of them, those of a date range (its start included,
// its end not, as the imports' date selection), or rows named by their numbers.
class CLogExportScope {
public:
    enum Kind { wholeLog, dateRange, rows };

    static CLogExportScope WholeLog() { return CLogExportScope(wholeLog); }
    // A range that was refused (CImportDateRange::Refusal) takes no QSO.
    static CLogExportScope Dates(const CImportDateRange& range);
    // Each number once, however often it is named.
    static CLogExportScope Rows(std::vector<CLogExportRow> rows);

    Kind GetKind() const { return m_kind; }
    const CImportDateRange& Range() const { return m_range; }
    // In the order they are written: by date (those without a valid date first), then number.
    const std::vector<CLogExportRow>& RowList() const { return m_rows; }

    // The condition on the table's rows of a whole log or a date range ("" for none), with the
    // bounds as #...# literals, which every engine reads as its own date form.
    std::string Condition() const;
    // Whether a row read with that condition belongs to the scope: the range compares as the
    // imports' selection does, whatever the engine made of the literals.
    bool Takes(const COrvDateTime& date) const;

private:
    explicit CLogExportScope(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    CImportDateRange m_range;
    std::vector<CLogExportRow> m_rows;
};

// Numbers named in one statement when rows are read by their numbers.
inline constexpr std::size_t kExportNumbersPerRead = 500;
// Rows of one date an export keeps waiting to put them in number order; a date of more is read
// again in that order by a statement of its own.
inline constexpr std::size_t kExportRowsOfOneDate = 1000;

// The scope of the rows at these 1-based positions of the log recordset (as the log list hands
// its selection over: ascending). Positions that cover every row of the recordset are the whole
// log, read as such; otherwise each row's number and date are read through the recordset, which
// is left on the last of them. Positions that name no row (past the end, deleted) are passed
// over. run's KeepAlive is called as the rows are read; once it answers false the scope holds
// the rows read until then and run.Aborted() tells so.
CLogExportScope SelectedRowsScope(CKorvaneSet& log, const std::vector<long>& positions,
                                  CImportRun& run);

// How many QSOs of the QSO table of call the scope takes now: what an export of it would write,
// unless the log changes meanwhile.
long CountLogExport(CDatabase& database, std::string_view call, const CLogExportScope& scope);

struct CLogExportResult {
    int written = 0;  // 0 after an abort: no file was written
    bool aborted = false;
};

// Writes the QSOs of the scope from the QSO table of call to an ADI file at path (AdifExport):
// run's progress before every QSO, and on 中断 no file, the one at the path as it was. A file
// that cannot be written throws COrvException, a database failure CDBException; either way the
// file at the path stays as it was.
CLogExportResult ExportLog(CDatabase& database, std::string_view call, const CLogExportScope& scope,
                           const std::string& path, CImportRun& run,
                           std::string_view createdTimestamp);
