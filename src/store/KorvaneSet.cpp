#include "store/KorvaneSet.h"

#include <algorithm>
#include <iterator>

#include "toolkit/db/DBException.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvText.h"

namespace {

constexpr const char* kQsoColumns =
    "[NO] int NOT NULL, [CALL] varchar(255), [PTBL] varchar(255), [DATE] datetime, "
    "[HIS]  varchar(255), [MY]   varchar(255), [FREQ] varchar(255), [MODE] varchar(255), "
    "[GL]   varchar(255), [CODE] varchar(255), [NAME] varchar(255), [QTH]  varchar(255), "
    "[QSL]  varchar(255), [SEND] varchar(255), [RCV]  varchar(255), [REM1] varchar(255), "
    "[REM2] varchar(255) ";

constexpr int kColumnCount = 17;

}  // namespace

CKorvaneSet::CKorvaneSet(CDatabase* database) : CExtRecordset(database) {}

void CKorvaneSet::DoFieldExchange(CFieldExchange& fx) {
    fx.Int("[No]", m_record.NO);
    fx.Text("[CALL]", m_record.CALL);
    fx.Text("[PTBL]", m_record.PTBL);
    fx.DateTime("[DATE]", m_record.DATE);
    fx.Text("[HIS]", m_record.HIS);
    fx.Text("[MY]", m_record.MY);
    fx.Text("[FREQ]", m_record.FREQ);
    fx.Text("[MODE]", m_record.MODE);
    fx.Text("[GL]", m_record.GL);
    fx.Text("[CODE]", m_record.CODE);
    fx.Text("[NAME]", m_record.NAME);
    fx.Text("[QTH]", m_record.QTH);
    fx.Text("[QSL]", m_record.QSL);
    fx.Text("[SEND]", m_record.SEND);
    fx.Text("[RCV]", m_record.RCV);
    fx.Text("[REM1]", m_record.REM1);
    fx.Text("[REM2]", m_record.REM2);
}

void CKorvaneSet::GetCurrentRecord(CQsoRecord& target) {
    target.CopyFrom(m_record);
    // A row as the table holds it: the form state of the record last written through the buffer
    // is no part of it.
    target.modified = 0;
    target.focusControl = 0;
    target.caret = 0;
    target.position = static_cast<std::int32_t>(CurrentPosition());
    target.bookmark = CanBookmark() && IsOnRow() ? GetBookmark() : CDbBookmark{};
}

bool CKorvaneSet::IsColumnNull(int index) const {
    if (index < 0 || index >= kColumnCount) return true;
    return IsFieldNull(static_cast<std::size_t>(index));
}

std::string CKorvaneSet::GetTableColumns() const { return kQsoColumns; }

std::string CKorvaneSet::CreateTableStatement(std::string_view call) {
    // The name goes in brackets: call signs such as 7K1ABC start with a digit, JA1ABC/1 holds a
    // "/", and a typed name must never change the statement.
    std::string columns = kQsoColumns;
    columns.pop_back();
    return "create table " + SqlQuoteName(call) + " ( " + columns + "  )";
}

std::string CKorvaneSet::SelectAllStatement(std::string_view call) {
    return "SELECT * FROM " + SqlQuoteName(call);
}

namespace {

// The QSO table's indexes, each named after the table and its own name.
struct CQsoIndex {
    const char* name;
    const char* columns;
};
constexpr CQsoIndex kQsoIndexes[] = {
    {"CALL_DATE", "[CALL], [DATE]"}, {"DATE", "[DATE]"}, {"NO", "[NO]"}, {"CODE", "[CODE]"}};

std::string IndexName(std::string_view call, const CQsoIndex& index) {
    return std::string(call) + "_" + index.name;
}

}  // namespace

std::vector<std::string> CKorvaneSet::IndexStatements(std::string_view call) {
    std::vector<std::string> statements;
    for (const CQsoIndex& index : kQsoIndexes)
        statements.push_back("CREATE INDEX IF NOT EXISTS " + SqlQuoteName(IndexName(call, index)) +
                             " ON " + SqlQuoteName(call) + " (" + index.columns + ")");
    return statements;
}

void CKorvaneSet::EnsureIndexes(CDatabase& database, std::string_view call) {
    const std::vector<std::string> statements = IndexStatements(call);
    bool made = false;  // the first, on the call and the date
    for (std::size_t i = 0; i < statements.size(); ++i) {
        try {
            // Even with IF NOT EXISTS the statement waits for the table while another station
            // imports into it or deletes from it: an index there already is left alone.
            if (database.Engine().HasIndex(IndexName(call, kQsoIndexes[i]))) continue;
            database.ExecuteSQL(statements[i]);
            made = made || i == 0;
        } catch (const CDBException&) {
            // A missing table is reported by the statement that opens it.
        }
    }
    if (!made) return;
    try {
        database.ExecuteSQL("DROP INDEX IF EXISTS " + SqlQuoteName(std::string(call) + "_CALL"));
    } catch (const CDBException&) {
        // A read-only file keeps it; it still serves.
    }
}

std::int32_t CKorvaneSet::NextNumber(CDatabase& database, std::string_view call) {
    CKorvaneSet last(&database);
    last.Open(forwardOnly, SelectAllStatement(call) + " ORDER BY [NO] DESC", readOnly);
    std::int32_t next = last.IsEOF() ? 1 : last.m_record.NO + 1;
    last.Close();
    // Above the numbers another program's import has set aside for its rows.
    const std::int64_t aside = database.Engine().NumbersSetAside(call);
    if (aside >= next) next = static_cast<std::int32_t>(aside + 1);
    return next;
}

std::int32_t CKorvaneSet::FirstImportNumber(CDatabase& database, std::string_view call, int count) {
    if (const auto first = database.Engine().ReserveNumbers(call, std::max(1, count)))
        return static_cast<std::int32_t>(*first);
    return NextNumber(database, call);
}

bool CKorvaneSet::HasQsoColumns(const std::vector<std::string>& columns) {
    static constexpr const char* kNames[kColumnCount] = {
        "NO",   "CALL", "PTBL", "DATE", "HIS",  "MY",  "FREQ", "MODE", "GL",
        "CODE", "NAME", "QTH",  "QSL",  "SEND", "RCV", "REM1", "REM2"};
    return std::all_of(std::begin(kNames), std::end(kNames), [&](const char* name) {
        return std::any_of(columns.begin(), columns.end(),
                           [name](const std::string& c) { return OrvEqualsNoCase(c, name); });
    });
}

bool CKorvaneSet::IsLogTable(CDatabase& database, std::string_view table,
                             const CTableProbe& probe) {
    if (!HasQsoColumns(probe.columns)) return false;
    // A new log's table holds no row yet, and dropping it would hand that log the new rows.
    if (probe.rows == 0) return true;
    return CountOf(database, "SELECT COUNT(*) FROM " + SqlQuoteName(table) + " WHERE [NO] <> 0") >
           0;
}

void CKorvaneSet::OpenLog(std::string_view call) {
    Open(dynaset, SelectAllStatement(call), useBookmarks);
    EnsureIndexes(Database(), call);
}

void CKorvaneSet::AddRecord(const CQsoRecord& record, std::int32_t number) {
    AddNew();
    m_record.CopyFrom(record);
    m_record.NO = number;
    Update();
}
