#include "document/DocCommands.h"
#include "document/KorvaneDoc.h"
#include "document/WsjtxIntake.h"
#include "document/WsjtxModels.h"
#include "toolkit/docview/CommandIds.h"
#include "util/OrvString.h"

std::vector<std::string> CWsjtxPendingModel::Lines() const {
    std::vector<std::string> lines;
    for (const CWsjtxIntake::CPending& pending : m_intake.Pending()) {
        const CQsoRecord& q = pending.qso;
        lines.push_back(OrvFormat("%s %s %s %s: %s", q.DATE.Format("%Y-%m-%d %H:%M"),
                                  q.PTBL.empty() ? q.CALL : q.CALL + "/" + q.PTBL, q.FREQ, q.MODE,
                                  pending.failure));
    }
    return lines;
}

std::size_t CWsjtxPendingModel::Retry() const { return m_intake.Retry(); }

namespace {

CCommandState Enabled(const CKorvaneDoc&, int) { return {.enabled = true}; }

void EditSettings(CKorvaneDoc& doc, int) {
    CWsjtxSettingsModel model;
    model.settings = doc.Wsjtx().Settings();
    if (UiServices().ShowDialog(model) != IDOK) return;
    doc.Wsjtx().Apply(model.settings);
}

void ShowPending(CKorvaneDoc& doc, int) {
    CWsjtxPendingModel model(doc.Wsjtx());
    UiServices().ShowDialog(model);
}

constexpr CDocCommand kCommands[] = {
    {ID_WSJTX_SETTINGS, ID_WSJTX_SETTINGS, Enabled, EditSettings},
    {ID_WSJTX_PENDING, ID_WSJTX_PENDING, Enabled, ShowPending},
};

}  // namespace

std::span<const CDocCommand> WsjtxCommands() { return kCommands; }
