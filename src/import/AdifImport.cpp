#include "import/AdifImport.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "import/AdifMerge.h"
#include "store/ExtRecordset.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/Recordset.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvException.h"
#include "util/OrvString.h"

std::vector<CAdifImportRow> AdifImportRows(const CAdifFile& file, std::string_view fileName,
                                           ModeSpelling spelling) {
    std::vector<CAdifImportRow> rows(file.records.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].outcome = AdifToQso(file.records[i], fileName, rows[i].qso, spelling);
        rows[i].confirms = AdifRecordConfirms(file.records[i]);
    }
    return rows;
}

void AdifRespellRows(std::vector<CAdifImportRow>& rows, ModeSpelling spelling) {
    for (CAdifImportRow& row : rows)
        if (row.IsQso()) row.qso.MODE = AdifRespellMode(row.qso.MODE, spelling);
}

CAdifImport::CAdifImport(CKorvaneSet& logSet, std::string table, QsoBandOf bandOf)
    : m_logSet(logSet), m_table(std::move(table)), m_bandOf(bandOf) {}

CAdifImportResult CAdifImport::Run(std::vector<CAdifImportRow>& rows,
                                   const std::function<bool(int item)>& isSelected,
                                   bool duplicateCheck, int windowMinutes,
                                   const ProgressFn& progress, const bool* abort) {
    m_result = CAdifImportResult();
    std::vector<int> refusedItems;
    CQsoImportItems items;
    items.count = static_cast<int>(rows.size());
    items.isSelected = isSelected;
    items.record = [&](int item) -> CQsoRecord* {
        CAdifImportRow& row = rows[static_cast<std::size_t>(item)];
        if (row.IsQso()) return &row.qso;
        ++m_result.refused;
        m_result.refusals.push_back(row.outcome.refusal);
        refusedItems.push_back(item);
        return nullptr;
    };
    const int minutes = std::clamp(windowMinutes, 0, kLargestWindowMinutes);
    CQsoImport import(m_logSet, m_table);
    import.SetDuplicateWindow(minutes, m_bandOf);
    try {
        TakeEngineResult(import.Run(items, duplicateCheck, progress, abort), rows, refusedItems,
                         minutes);
    } catch (...) {
        TakeEngineResult(import.GetResult(), rows, refusedItems, minutes);
        throw;
    }
    return m_result;
}

void CAdifImport::TakeEngineResult(const CQsoImportResult& engine,
                                   const std::vector<CAdifImportRow>& rows,
                                   const std::vector<int>& refusedItems, int windowMinutes) {
    m_result.imported = engine.imported;
    m_result.duplicates = engine.duplicates;
    m_result.aborted = engine.aborted;
    m_result.rolledBack = engine.rolledBack;
    m_result.added = engine.added;
    m_result.notes.clear();
    m_result.windowMinutes = windowMinutes;
    using Entry = CAdifImportResult::Entry;
    std::vector<Entry>& report = m_result.report;
    report.clear();
    for (const CQsoImportAdded& added : engine.added) {
        const CAdifImportRow& row = rows[static_cast<std::size_t>(added.item)];
        for (const std::string& note : row.outcome.notes) {
            report.push_back({added.item, Entry::note, m_result.notes.size()});
            m_result.notes.push_back(note);
        }
    }
    for (std::size_t i = 0; i < refusedItems.size() && i < m_result.refusals.size(); ++i)
        report.push_back({refusedItems[i], Entry::refusal, i});
    for (const int item : engine.duplicateItems) report.push_back({item, Entry::duplicate, 0});
    // Each kind is in file order already, and no item is of two kinds.
    std::stable_sort(report.begin(), report.end(),
                     [](const Entry& a, const Entry& b) { return a.item < b.item; });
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

std::string AdifImportCounts(const CAdifImportResult& result) {
    if (result.merge)
        return OrvFormat(
            "受領にしたQSO: %i 件\n受領済みだったQSO: %i 件\nﾛｸﾞにQSOがない確認: %i 件\n"
            "確認でないﾚｺｰﾄﾞ: %i 件\n取り込めなかったﾚｺｰﾄﾞ: %i 件",
            result.marked, result.alreadyReceived, static_cast<int>(result.unmatchedItems.size()),
            result.notConfirmations, result.refused);
    return OrvFormat(
        "追加したQSO: %i 件\n重複のため追加しなかったQSO: %i 件\n取り込めなかったﾚｺｰﾄﾞ: %i 件",
        result.imported, result.duplicates, result.refused);
}

std::string AdifImportReportLine(const CAdifImportResult& result,
                                 const std::vector<CAdifImportRow>& rows, std::size_t i) {
    if (i >= result.report.size()) return {};
    const CAdifImportResult::Entry& entry = result.report[i];
    switch (entry.kind) {
        case CAdifImportResult::Entry::note:
            return entry.index < result.notes.size() ? result.notes[entry.index] : std::string();
        case CAdifImportResult::Entry::refusal:
            return entry.index < result.refusals.size() ? result.refusals[entry.index]
                                                        : std::string();
        case CAdifImportResult::Entry::duplicate:
        case CAdifImportResult::Entry::unmatched:
        case CAdifImportResult::Entry::notConfirmation:
            break;
    }
    if (entry.item < 0 || static_cast<std::size_t>(entry.item) >= rows.size()) return {};
    const CQsoRecord& qso = rows[static_cast<std::size_t>(entry.item)].qso;
    const std::string call = qso.PTBL.empty() ? qso.CALL : qso.CALL + "/" + qso.PTBL;
    if (entry.kind == CAdifImportResult::Entry::unmatched)
        return OrvFormat(
            "%i 件目のﾚｺｰﾄﾞ %s %s %s %s: ﾛｸﾞに ±%i 分以内の同じﾊﾞﾝﾄﾞ、同じﾓｰﾄﾞのQSOがありません｡",
            entry.item + 1, call, qso.DATE.Format("%Y-%m-%d %H:%M"), qso.FREQ, qso.MODE,
            result.windowMinutes);
    if (entry.kind == CAdifImportResult::Entry::notConfirmation)
        return OrvFormat("%i 件目のﾚｺｰﾄﾞ %s %s %s %s: 受領の確認ではないため記録しませんでした｡",
                         entry.item + 1, call, qso.DATE.Format("%Y-%m-%d %H:%M"), qso.FREQ,
                         qso.MODE);
    return OrvFormat(
        "%i 件目のﾚｺｰﾄﾞ %s %s %s %s: ﾛｸﾞに ±%i 分以内の同じﾊﾞﾝﾄﾞ、同じﾓｰﾄﾞのQSOがあるため"
        "追加しませんでした｡",
        entry.item + 1, call, qso.DATE.Format("%Y-%m-%d %H:%M"), qso.FREQ, qso.MODE,
        result.windowMinutes);
}

std::string AdifImportReportText(const CAdifImportResult& result,
                                 const std::vector<CAdifImportRow>& rows) {
    std::string text = AdifImportCounts(result) + "\n";
    if (!result.report.empty()) text += "\n";
    for (std::size_t i = 0; i < result.report.size(); ++i)
        text += AdifImportReportLine(result, rows, i) + "\n";
    return text;
}

void AdifSaveImportReport(const CAdifImportResult& result, const std::vector<CAdifImportRow>& rows,
                          const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string text = AdifImportReportText(result, rows);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) throw COrvException("%s に書き込めません｡", path);
}

CModeSpellingCount AdifCountLogSpelling(CDatabase& database, std::string_view table) {
    CModeSpellingCount count;
    CRecordset modes(&database);
    modes.Open(CRecordset::forwardOnly,
               "SELECT [MODE], COUNT(*) FROM " + SqlQuoteName(table) + " GROUP BY [MODE]",
               CRecordset::readOnly);
    for (; !modes.IsEOF(); modes.MoveNext()) {
        const std::vector<CDbValue>& row = modes.GetRowValues();
        if (row.size() != 2) continue;
        const auto* mode = std::get_if<std::string>(&row[0]);
        if (mode != nullptr) count.Add(*mode, CExtRecordset::CountValue(row[1]));
    }
    return count;
}

ModeSpelling AdifLogSpelling(CDatabase& database, std::string_view table,
                             const std::vector<std::string>& modeHistory) {
    CModeSpellingCount history;
    for (const std::string& mode : modeHistory) history.Add(mode, 1);
    CModeSpellingCount rows;
    try {
        rows = AdifCountLogSpelling(database, table);
    } catch (const CDBException&) {
        // Only a preset, which the operator sees and can change: the history's then.
    }
    return AdifPresetSpelling(rows, history);
}

std::string AdifImportSummary(const CAdifImportResult& result) {
    std::string text = AdifImportCounts(result);
    AppendLines(text, "取り込めなかった理由:", result.refusals);
    AppendLines(text, "変更して追加した項目:", result.notes);
    return text;
}
