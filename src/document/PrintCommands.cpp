#include "document/DocCommands.h"
#include "document/KorvaneDoc.h"
#include "document/LogPrintModel.h"
#include "toolkit/db/DBException.h"
#include "toolkit/docview/CommandIds.h"
#include "toolkit/docview/Messages.h"
#include "util/Exception.h"

void CKorvaneDoc::PrintLog(bool preview) {
    if (!m_pLogSet || !m_pDatabase) return;
    const CShownRows shown = ShownRows();
    try {
        CLogPrintModel model(m_pLogSet.get(), m_nRows, shown.rows, shown.caption, LogSelection(),
                             m_strCall, preview);
        const CFontSetting& font = m_fonts[fontLogList];
        model.fontName = font.name;
        model.fontSize = font.size;
        // The rows the operator picked are the ones to print first.
        if (model.Offers(CLogPrintModel::selectedRows) &&
            model.Count(CLogPrintModel::selectedRows) > 1)
            model.choice = CLogPrintModel::selectedRows;
        UiServices().ShowDialog(model);
    } catch (const CException& e) {
        OrvMessage(CLogPrintModel::kReadFailedText, DbErrorWithCause(e));
    }
}

namespace {

CCommandState PrintState(const CKorvaneDoc& doc, int) {
    return CCommandState{.enabled = doc.IsLogOpen() && doc.RowCount() > 0};
}

constexpr CDocCommand kCommands[] = {
    {ID_FILE_PRINT, ID_FILE_PRINT, PrintState, [](CKorvaneDoc& doc, int) { doc.PrintLog(false); }},
    {ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_PREVIEW, PrintState,
     [](CKorvaneDoc& doc, int) { doc.PrintLog(true); }},
};

}  // namespace

std::span<const CDocCommand> PrintCommands() { return kCommands; }
