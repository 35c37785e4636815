#include "import/ImportTarget.h"

#include "store/KorvaneSet.h"
#include "util/OrvString.h"
#include "util/OrvText.h"

CImportTarget CImportTarget::Examine(CDatabase& database, std::string_view table,
                                     std::string_view logTable, bool replaces) {
    CImportTarget target;
    // Table names are told apart without regard to ASCII case, as the engines do.
    if (OrvEqualsNoCase(table, logTable)) {
        target.refusal = kLogTableMessage;
        return target;
    }
    const std::optional<CTableProbe> probe = CExtRecordset::ProbeTable(database, table);
    if (!probe) return target;
    if (CKorvaneSet::IsLogTable(database, table, *probe)) {
        target.refusal = kLogTableMessage;
        return target;
    }
    if (replaces && probe->rows > 0) target.question = ReplaceQuestion(table, probe->rows);
    return target;
}

std::string CImportTarget::ReplaceQuestion(std::string_view table, long rows) {
    return OrvFormat("テーブル %s には %ld 件のデータがあります。\n置き換えてもよろしいですか？",
                     std::string(table), rows);
}
