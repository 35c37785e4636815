#include "document/EntryFormDocument.h"

#include "codes/CodeSearch.h"
#include "document/ContestSession.h"
#include "document/KorvaneDoc.h"
#include "document/RigIntake.h"
#include "toolkit/docview/Messages.h"

static_assert(IEntryFormDocument::kSearches == CKorvaneDoc::kSearches);

int CEntryFormDocument::CurrentSlot() const { return m_doc.CurrentSlot(); }

bool CEntryFormDocument::IsLogOpen() const { return m_doc.IsLogOpen(); }

long CEntryFormDocument::Position() const { return m_doc.Position(); }

CQsoRecord& CEntryFormDocument::Slot(int index) { return m_doc.Slot(index); }

int CEntryFormDocument::LastWorkSlot() const { return m_doc.LastWorkSlot(); }

void CEntryFormDocument::GoToWorkSlot(int slot) { m_doc.GoToWorkSlot(slot); }

void CEntryFormDocument::ResetCurrent() { m_doc.ResetCurrent(); }

int CEntryFormDocument::StoreQso(CQsoRecord& record) { return m_doc.StoreQso(record); }

const CQsoRecord& CEntryFormDocument::DefaultQso() const { return m_doc.DefaultQso(); }

void CEntryFormDocument::MakeDefault(const CQsoRecord& record) { m_doc.MakeDefault(record); }

bool CEntryFormDocument::NoBeforeCheck() const { return m_doc.NoBeforeCheck() != 0; }

bool CEntryFormDocument::ImeControl() const { return m_doc.ImeControl() != 0; }

std::string_view CEntryFormDocument::MyCall() const { return m_doc.Call(); }

CDatabase* CEntryFormDocument::GetDatabase() const { return m_doc.GetDatabase(); }

std::pair<std::string, int> CEntryFormDocument::CodeListFont() const {
    const CKorvaneDoc::CFontSetting& font = m_doc.Fonts()[CKorvaneDoc::fontCodeList];
    return {font.name, font.size};
}

CHistoryList& CEntryFormDocument::History(HistoryIndex index) { return m_doc.History(index); }

bool CEntryFormDocument::HistoryFixed(HistoryIndex index) const {
    return m_doc.HistoryFixed(index) != 0;
}

bool CEntryFormDocument::IsAutoSearch(int index) const {
    const CSearchCondition& search = m_doc.Search(index);
    return search.results && search.autoSearch != 0;
}

long CEntryFormDocument::RunSearch(int index, const CQsoRecord& record) {
    m_doc.RunSearch(index, record);
    return m_doc.Search(index).ResultCount();
}

void CEntryFormDocument::Capture(
    int index, CQsoRecord& record,
    const std::function<std::optional<std::string>(std::string_view code)>& placeName) {
    m_doc.Search(index).Capture(record, placeName);
}

void CEntryFormDocument::RunFifthSearch(const CQsoRecord& record) { m_doc.RunFifthSearch(record); }

void CEntryFormDocument::CloseSearches() { m_doc.CloseSearches(); }

void CEntryFormDocument::SearchResultsChanged() {
    m_doc.UpdateAllViews(nullptr, HintSearchResults, 0);
}

int CUiFormOperator::Ask(const std::string& question, unsigned type) {
    return UiServices().MessageBox(question, type);
}

void CUiFormOperator::Tell(const std::string& failure) { OrvTellFailure(failure); }

int CUiFormOperator::SearchCode(CCodeSearchModel& search) {
    return UiServices().ShowDialog(search);
}

void CUiFormOperator::SetStatusText(const std::string& text) { UiServices().SetStatusText(text); }

bool CEntryFormDocument::WantsFormEdits() const { return m_doc.Contest() != nullptr; }

void CEntryFormDocument::FormEdited(const CQsoRecord& typed) {
    if (CContestSession* contest = m_doc.Contest()) contest->Typed(typed);
}

void CEntryFormDocument::FrequencyEntered(std::string_view text) {
    m_doc.Rig().FrequencyEntered(text);
}
