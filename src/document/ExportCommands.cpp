#include "document/DocCommands.h"
#include "document/KorvaneDoc.h"
#include "toolkit/docview/CommandIds.h"

namespace {

constexpr CDocCommand kCommands[] = {
    {ID_FILE_EXPORT_ADIF, ID_FILE_EXPORT_ADIF,
     [](const CKorvaneDoc& doc, int) { return CCommandState{.enabled = doc.IsLogOpen()}; },
     [](CKorvaneDoc& doc, int) { doc.ExportAdif(); }},
};

}  // namespace

std::span<const CDocCommand> ExportCommands() { return kCommands; }
