#include "codes/CodeSet.h"

#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvString.h"

namespace {

constexpr const char* kCodeColumns =
    "[CODE] varchar(255), [AREA] number,       [TYPE] varchar(255), [KEN]  varchar(255), "
    "[SI]   varchar(255), [TYOU] varchar(255), [YOMI] varchar(255), [DEL]  varchar(255), "
    "[POSE] float,    [POSN] float     ";

}  // namespace

CCodeSet::CCodeSet(CDatabase* database) : CExtRecordset(database) {}

void CCodeSet::DoFieldExchange(CFieldExchange& fx) {
    fx.Text("[CODE]", m_record.CODE);
    fx.Int("[AREA]", m_record.AREA);
    fx.Text("[TYPE]", m_record.TYPE);
    fx.Text("[KEN]", m_record.KEN);
    fx.Text("[SI]", m_record.SI);
    fx.Text("[TYOU]", m_record.TYOU);
    fx.Text("[YOMI]", m_record.YOMI);
    fx.Text("[DEL]", m_record.DEL);
    fx.Double("[POSE]", m_record.POSE);
    fx.Double("[POSN]", m_record.POSN);
}

std::string CCodeSet::GetTableColumns() const { return kCodeColumns; }

std::string CCodeSet::SelectAllStatement(std::string_view table) {
    return "SELECT * FROM " + SqlQuoteName(table);
}

void CCodeSet::FindCode(std::string_view code) {
    m_strFilter = "CODE=" + SqlQuoteText(code);
    if (IsOpen()) {
        Requery();
    } else {
        Open(useDefaultType, {}, useBookmarks);
    }
}
