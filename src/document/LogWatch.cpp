#include "document/LogWatch.h"

#include "document/KorvaneDoc.h"

bool RefreshIfChangedElsewhere(CKorvaneDoc& doc) {
    CDatabase* database = doc.GetDatabase();
    if (!doc.IsLogOpen() || database == nullptr || !database->IsOpen() ||
        database->InTransaction() || database->HasStatementTransaction())
        return false;
    try {
        if (!database->ChangedElsewhere()) return false;
    } catch (const CException&) {
        return false;
    }
    doc.RequeryLog();
    return true;
}
