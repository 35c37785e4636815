#include "import/AdifImport.h"

#include <algorithm>

#include "util/OrvString.h"

std::vector<CAdifImportRow> AdifImportRows(const CAdifFile& file, std::string_view fileName) {
    std::vector<CAdifImportRow> rows(file.records.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].outcome = AdifToQso(file.records[i], fileName, rows[i].qso);
    return rows;
}

CAdifImport::CAdifImport(CKorvaneSet& logSet, std::string table)
    : m_logSet(logSet), m_table(std::move(table)) {}

CAdifImportResult CAdifImport::Run(std::vector<CAdifImportRow>& rows,
                                   const std::function<bool(int item)>& isSelected,
                                   bool duplicateCheck, int windowMinutes,
                                   const ProgressFn& progress, const bool* abort) {
    m_result = CAdifImportResult();
    CQsoImportItems items;
    items.count = static_cast<int>(rows.size());
    items.isSelected = isSelected;
    items.record = [&](int item) -> CQsoRecord* {
        CAdifImportRow& row = rows[static_cast<std::size_t>(item)];
        if (row.IsQso()) return &row.qso;
        ++m_result.refused;
        m_result.refusals.push_back(row.outcome.refusal);
        return nullptr;
    };
    CQsoImport import(m_logSet, m_table);
    import.SetDuplicateWindow(std::clamp(windowMinutes, 0, kLargestWindowMinutes));
    try {
        TakeEngineResult(import.Run(items, duplicateCheck, progress, abort), rows);
    } catch (...) {
        TakeEngineResult(import.GetResult(), rows);
        throw;
    }
    return m_result;
}

void CAdifImport::TakeEngineResult(const CQsoImportResult& engine,
                                   const std::vector<CAdifImportRow>& rows) {
    m_result.imported = engine.imported;
    m_result.duplicates = engine.duplicates;
    m_result.aborted = engine.aborted;
    m_result.rolledBack = engine.rolledBack;
    m_result.added = engine.added;
    m_result.notes.clear();
    for (const CQsoImportAdded& added : engine.added) {
        const CAdifImportRow& row = rows[static_cast<std::size_t>(added.item)];
        m_result.notes.insert(m_result.notes.end(), row.outcome.notes.begin(),
                              row.outcome.notes.end());
    }
}

namespace {

void AppendLines(std::string& text, const char* title, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    text += "\n\n";
    text += title;
    const std::size_t shown = std::min(lines.size(), kAdifSummaryLines);
    for (std::size_t i = 0; i < shown; ++i) text += "\n" + lines[i];
    if (shown < lines.size())
        text += OrvFormat("\n(ほか %i 件)", static_cast<int>(lines.size() - shown));
}

}  // namespace

std::string AdifImportSummary(const CAdifImportResult& result) {
    std::string text = OrvFormat(
        "追加したQSO: %i 件\n重複のため追加しなかったQSO: %i 件\n取り込めなかったﾚｺｰﾄﾞ: %i 件",
        result.imported, result.duplicates, result.refused);
    AppendLines(text, "取り込めなかった理由:", result.refusals);
    AppendLines(text, "変更して追加した項目:", result.notes);
    return text;
}
