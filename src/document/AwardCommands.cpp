#include "awards/AwardTables.h"
#include "document/AwardTablesModel.h"
#include "document/DocCommands.h"
#include "document/KorvaneDoc.h"
#include "toolkit/db/DBException.h"
#include "toolkit/docview/CommandIds.h"
#include "toolkit/docview/Messages.h"
#include "util/Exception.h"

void CKorvaneDoc::ShowAwardTables() {
    if (!m_pLogSet || !m_pDatabase) return;
    CAwardTablesModel model;
    try {
        model.report = BuildAwardReport(*m_pDatabase, m_strCall);
    } catch (const CException& e) {
        OrvMessage(CAwardTablesModel::kFailedText, DbErrorWithCause(e));
        return;
    }
    model.call = m_strCall;
    model.listQsos = [this](const std::string& condition) { ListQsos(condition); };
    UiServices().ShowDialog(model);
}

void CKorvaneDoc::ListQsos(const std::string& condition) {
    if (!m_pDatabase) return;
    auto listed = std::make_unique<CKorvaneSet>(m_pDatabase.get());
    listed->m_strFilter = condition;
    listed->m_strSort = "[DATE]";
    try {
        listed->Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement(m_strCall),
                     CRecordset::useBookmarks);
    } catch (const CException& e) {
        OrvMessage("%s", DbErrorWithCause(e));
        return;
    }
    m_listed = std::move(listed);
    UpdateAllViews(nullptr, HintShowListed, 0);
}

namespace {

constexpr CDocCommand kCommands[] = {
    {ID_AWARD_TABLES, ID_AWARD_TABLES,
     [](const CKorvaneDoc& doc, int) { return CCommandState{.enabled = doc.IsLogOpen()}; },
     [](CKorvaneDoc& doc, int) { doc.ShowAwardTables(); }},
};

}  // namespace

std::span<const CDocCommand> AwardCommands() { return kCommands; }
