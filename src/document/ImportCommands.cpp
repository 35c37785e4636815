#include "document/DialogModels.h"
#include "document/DocCommands.h"
#include "document/KorvaneDoc.h"
#include "toolkit/docview/CommandIds.h"
#include "toolkit/docview/UiServices.h"

namespace {

// The imports and the statements need a connection, not a log table: they may make the table.
CCommandState Connected(const CKorvaneDoc& doc, int) {
    return {.enabled = doc.GetDatabase() != nullptr};
}

// Each import shows its dialog inside the import frame.
template <CImportModel::Kind kind>
void Import(CKorvaneDoc& doc, int) {
    CImportModel model(kind, doc);
    doc.RunImportFrame(model);
}

void DirectSql(CKorvaneDoc& doc, int) {
    CDirectSqlModel model(doc);
    UiServices().ShowDialog(model);
    doc.EndStatementTransaction();
    doc.RequeryLog();
}

constexpr CDocCommand kCommands[] = {
    {ID_IMPORT_HAMLOG, ID_IMPORT_HAMLOG, Connected, Import<CImportModel::hamlog>},
    {ID_IMPORT_HAMLOG_TEXT, ID_IMPORT_HAMLOG_TEXT, Connected, Import<CImportModel::hamlogText>},
    {ID_IMPORT_TEXT, ID_IMPORT_TEXT, Connected, Import<CImportModel::text>},
    {ID_IMPORT_CODES, ID_IMPORT_CODES, Connected, Import<CImportModel::codes>},
    {ID_IMPORT_ADIF, ID_IMPORT_ADIF, Connected, Import<CImportModel::adif>},
    {ID_DIRECT_SQL, ID_DIRECT_SQL, Connected, DirectSql},
};

}  // namespace

std::span<const CDocCommand> ImportCommands() { return kCommands; }
