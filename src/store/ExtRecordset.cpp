#include "store/ExtRecordset.h"

#include <cstdlib>
#include <optional>
#include <variant>

#include "toolkit/db/DBException.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvString.h"

namespace {
std::string g_currentConnect;
}

CExtRecordset::CExtRecordset(CDatabase* database) : CRecordset(database) {}

CExtRecordset::~CExtRecordset() {
    // The cursor goes before a connection of our own.
    CRecordset::Close();
}

void CExtRecordset::SetCurrentConnect(std::string connect) {
    g_currentConnect = std::move(connect);
}

const std::string& CExtRecordset::GetCurrentConnect() { return g_currentConnect; }

CDatabase& CExtRecordset::Database() {
    if (GetDatabase() == nullptr) {
        m_ownDatabase = std::make_unique<CDatabase>();
        m_ownDatabase->OpenEx(g_currentConnect);
        SetDatabase(m_ownDatabase.get());
    }
    return *GetDatabase();
}

bool CExtRecordset::Open(OpenType type, std::string_view sql, unsigned options) {
    Database();
    return CRecordset::Open(type, sql, options);
}

void CExtRecordset::CreateTable(std::string_view table) {
    Database().ExecuteSQL("CREATE TABLE " + SqlQuoteName(table) + " ( " + GetTableColumns() + " )");
}

void CExtRecordset::DropTable(std::string_view table) {
    Database().ExecuteSQL("DROP TABLE " + SqlQuoteName(table));
}

void CExtRecordset::RecreateTable(std::string_view table) {
    try {
        DropTable(table);
    } catch (const CDBException&) {
        // Most often the table is not there yet.
    }
    CreateTable(table);
}

std::optional<CTableProbe> CExtRecordset::ProbeTable(CDatabase& database, std::string_view table) {
    const std::string name = SqlQuoteName(table);
    CTableProbe probe;
    try {
        CRecordset columns(&database);
        columns.Open(forwardOnly, "SELECT * FROM " + name + " WHERE 1 = 0", readOnly);
        probe.columns = columns.GetColumnNames();
        columns.Close();
    } catch (const CDBException& e) {
        // A missing table is the general error on every engine; a file that fails is not hidden.
        if (e.m_nRetCode != SQL_ERROR) throw;
        return std::nullopt;
    }
    probe.rows = CountOf(database, "SELECT COUNT(*) FROM " + name);
    return probe;
}

long CExtRecordset::CountOf(CDatabase& database, std::string_view countStatement) {
    CRecordset count(&database);
    count.Open(forwardOnly, countStatement, readOnly);
    const long rows = !count.IsEOF() && !count.GetRowValues().empty()
                          ? CountValue(count.GetRowValues().front())
                          : 0;
    count.Close();
    return rows;
}

long CExtRecordset::CountValue(const CDbValue& value) {
    // Engines and drivers hand a COUNT(*) back as an integer, a number or a text.
    if (const auto* n = std::get_if<std::int64_t>(&value)) return static_cast<long>(*n);
    if (const auto* d = std::get_if<double>(&value)) return static_cast<long>(*d);
    if (const auto* text = std::get_if<std::string>(&value))
        return std::strtol(text->c_str(), nullptr, 10);
    return 0;
}

long CExtRecordset::CountRows() {
    if (!IsOpen()) return 0;
    if (IsRecordCountFinal()) return GetRecordCount();

    std::optional<CDbBookmark> bookmark;
    if (CanBookmark() && IsOnRow()) bookmark = GetBookmark();
    const long before = GetCurrentRecordIndex();

    long counted = 0;
    MoveFirst();
    while (!IsEOF()) {
        ++counted;
        MoveNext();
    }
    if (IsRecordCountFinal()) counted = GetRecordCount();

    if (bookmark) {
        SetBookmark(*bookmark);
    } else if (before >= 0 && CanScroll()) {
        SetAbsolutePosition(before + 1);
    }
    return counted;
}

long CExtRecordset::CurrentPosition() {
    const long index = GetCurrentRecordIndex();
    return index >= 0 ? index + 1 : -1;
}

bool CExtRecordset::IsOnRow() const { return IsOpen() && !IsBOF() && !IsEOF() && !IsDeleted(); }

std::string CExtRecordset::CloseReport() {
    try {
        Close();
    } catch (const CDBException& e) {
        return DbErrorWithCause(e);
    }
    return {};
}

void CExtRecordset::StripOrderBy() {
    const std::size_t at = m_strRequerySQL.find("ORDER BY");
    if (at != std::string::npos) m_strRequerySQL.erase(at);
}

void CExtRecordset::AddCondition(std::string& text, std::string_view condition,
                                 std::string_view connective) {
    if (text.empty()) {
        text = condition;
    } else {
        text += ' ';
        text += connective;
        text += ' ';
        text += condition;
    }
}

COrvDateTime CExtRecordset::ParseDateTime(std::string_view text) {
    return COrvDateTime::Parse(text);
}

COrvDateTime CExtRecordset::ParseDateAndTime(std::string_view date, std::string_view time) {
    return ParseDateTime(OrvFormat("%s %s", std::string(date), std::string(time)));
}
