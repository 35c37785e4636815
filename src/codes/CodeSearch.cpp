#include "codes/CodeSearch.h"

#include <array>

#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/Exception.h"
#include "util/OrvString.h"

namespace {

constexpr std::array<std::string_view, CCodeSearch::kTypeCount> kTypes{"",   "市", "郡",
                                                                       "区", "町", "村"};

struct CSearchColumn {
    const char* title;
    int width;
};
constexpr std::array<CSearchColumn, CCodeSearch::kColumnCount> kColumns{{
    {"CODE", 8},
    {"市区郡町村名", 26},
    {"AREA", 4},
    {"読み", 16},
    {"消滅年月日", 11},
}};

}  // namespace

CCodeSearch::CCodeSearch(CDatabase* database) : m_database(database), m_codes(database) {}

int CCodeSearch::AreaChoiceOf(int callArea) {
    if (callArea < 0 || callArea > 9) return kAreaAll;
    return callArea == 0 ? kAreaZero : callArea;
}

std::string_view CCodeSearch::TypeText(int typeChoice) {
    if (typeChoice < 0 || typeChoice >= kTypeCount) return {};
    return kTypes[static_cast<std::size_t>(typeChoice)];
}

std::string CCodeSearch::Filter(int areaChoice, int typeChoice, std::string_view reading) {
    std::string filter;
    if (const std::string_view type = TypeText(typeChoice); !type.empty())
        CExtRecordset::AddCondition(filter, "TYPE=" + SqlQuoteText(type), "AND");
    if (areaChoice >= 1 && areaChoice <= kAreaZero)
        CExtRecordset::AddCondition(filter, OrvFormat("AREA=%i", areaChoice % 10), "AND");
    if (!reading.empty())
        CExtRecordset::AddCondition(
            filter, "YOMI like " + SqlQuoteText(SqlLikeLiteral(reading) + "%"), "AND");
    return filter;
}

const char* CCodeSearch::ColumnTitle(int column) {
    if (column < 0 || column >= kColumnCount) return "";
    return kColumns[static_cast<std::size_t>(column)].title;
}

int CCodeSearch::ColumnWidth(int column) {
    if (column < 0 || column >= kColumnCount) return 0;
    return kColumns[static_cast<std::size_t>(column)].width;
}

bool CCodeSearch::Query(int areaChoice, int typeChoice, std::string_view reading) {
    m_codes.m_strFilter = Filter(areaChoice, typeChoice, reading);
    m_rowCount = 0;
    m_cachedRow = -1;
    m_chosenRow = -1;
    m_message.clear();
    try {
        // The engine's "no such table" names no way out; the catalog tells it before the open.
        if (!m_codes.IsOpen() && m_database && !m_database->HasTable(CCodeSet::kDefaultTable)) {
            if (!m_toldNoTable) m_message = kNoCodeTableMessage;
            m_toldNoTable = true;
            return false;
        }
        if (m_codes.IsOpen())
            m_codes.Requery();
        else
            m_codes.Open();
        m_rowCount = m_codes.CountRows();
    } catch (const CException& e) {
        m_rowCount = 0;
        m_message = DbErrorWithCause(e);
        return false;
    }
    return true;
}

bool CCodeSearch::MoveToRow(long row) {
    if (row < 0 || row >= m_rowCount) return false;
    if (m_cachedRow != row + 1) {
        m_cachedRow = -1;
        m_codes.SetAbsolutePosition(row + 1);
        m_cachedRow = row + 1;
    }
    return m_codes.IsOnRow();
}

std::string CCodeSearch::CellText(long row, int column) {
    try {
        if (!MoveToRow(row)) return {};
    } catch (const CException&) {
        // A row another program deleted since the query shows empty; the next query drops it.
        return {};
    }
    const CCodeRow& r = m_codes.m_record;
    switch (column) {
        case 0:
            return r.CODE;
        case 1:
            return r.PlaceName();
        case 2:
            return OrvFormat("%i", r.AREA);
        case 3:
            return r.YOMI;
        case 4:
            return r.DEL;
        default:
            return {};
    }
}

std::optional<CCodeRow> CCodeSearch::Take() {
    m_message.clear();
    long row = -1;
    if (m_rowCount == 1)
        row = 0;
    else if (m_rowCount > 1 && m_chosenRow >= 0 && m_chosenRow < m_rowCount)
        row = m_chosenRow;
    if (row < 0) {
        m_message = kSeveralCandidatesMessage;
        return std::nullopt;
    }
    try {
        m_cachedRow = -1;
        if (MoveToRow(row)) return m_codes.m_record;
    } catch (const CException& e) {
        m_message = DbErrorWithCause(e);
        return std::nullopt;
    }
    // The row went away under the list (another program deleted it).
    m_message = kSeveralCandidatesMessage;
    return std::nullopt;
}
