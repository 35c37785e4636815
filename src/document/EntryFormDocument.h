#pragma once

#include "form/EntryForm.h"

class CKorvaneDoc;

// The log document as the entry form sees it: CKorvaneDoc behind the form's interface.
class CEntryFormDocument final : public IEntryFormDocument {
public:
    explicit CEntryFormDocument(CKorvaneDoc& document) : m_doc(document) {}

    int CurrentSlot() const override;
    long Position() const override;
    bool IsLogOpen() const override;
    CQsoRecord& Slot(int index) override;
    int LastWorkSlot() const override;
    void GoToWorkSlot(int slot) override;
    void ResetCurrent() override;
    int StoreQso(CQsoRecord& record) override;
    const CQsoRecord& DefaultQso() const override;
    void MakeDefault(const CQsoRecord& record) override;
    bool NoBeforeCheck() const override;
    bool ImeControl() const override;
    std::string_view MyCall() const override;
    CDatabase* GetDatabase() const override;
    std::pair<std::string, int> CodeListFont() const override;
    CHistoryList& History(HistoryIndex index) override;
    bool HistoryFixed(HistoryIndex index) const override;
    bool IsAutoSearch(int index) const override;
    long RunSearch(int index, const CQsoRecord& record) override;
    void Capture(
        int index, CQsoRecord& record,
        const std::function<std::optional<std::string>(std::string_view code)>& placeName) override;
    void RunFifthSearch(const CQsoRecord& record) override;
    void CloseSearches() override;
    void SearchResultsChanged() override;
    void FormEdited(const CQsoRecord& typed) override;
    bool WantsFormEdits() const override;
    void FrequencyEntered(std::string_view text) override;

private:
    CKorvaneDoc& m_doc;
};

// The operator as the entry form reaches them, through the program's message boxes, its code
// search dialog and its status bar (the UI services).
class CUiFormOperator final : public IFormOperator {
public:
    int Ask(const std::string& question, unsigned type) override;
    void Tell(const std::string& failure) override;
    int SearchCode(CCodeSearchModel& search) override;
    void SetStatusText(const std::string& text) override;
};
