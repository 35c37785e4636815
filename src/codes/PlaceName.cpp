#include "codes/PlaceName.h"

#include "codes/CodeSet.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Recordset.h"

std::optional<std::string> LookupPlaceName(CDatabase& database, std::string_view code) {
    // A log whose codes were never imported has no code table; that is "not known", not a
    // failure to show at every Enter in Call or Code. Other failures are still reported.
    try {
        CRecordset probe(&database);
        probe.Open(CRecordset::forwardOnly,
                   CCodeSet::SelectAllStatement(CCodeSet::kDefaultTable) + " WHERE 1=0",
                   CRecordset::readOnly);
    } catch (const CDBException& e) {
        if (e.m_nRetCode == SQL_ERROR) return std::nullopt;
    }
    CCodeSet codes(&database);
    codes.FindCode(code);
    if (!codes.IsOnRow()) return std::nullopt;
    return codes.GetPlaceName();
}
