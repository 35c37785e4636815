#include "import/AdifImportForm.h"

#include <algorithm>

#include "import/AdifMerge.h"
#include "import/QsoTextArray.h"
#include "util/OrvString.h"

namespace {

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string CAdifImportForm::DateToDefault(const COrvDateTime& now) const {
    return now.Format("%Y-%m-%d %H:%M");
}

bool CAdifImportForm::Read(const std::string& path) {
    const std::string name = FileNameOf(path);
    // Read whole before the rows are replaced: a file that cannot be read leaves them.
    const CAdifFile file = AdifReadFile(path, name);
    m_rows = AdifImportRows(file, name, m_spelling);
    m_refused = static_cast<int>(
        std::count_if(m_rows.begin(), m_rows.end(), [](const auto& r) { return !r.IsQso(); }));
    if (m_rows.empty()) m_message = OrvFormat(kNoRecordsMessage, name);
    return true;
}

std::string CAdifImportForm::CellText(int item, int column) const {
    if (item < 0 || item >= ItemCount()) return {};
    const CAdifImportRow& row = m_rows[static_cast<std::size_t>(item)];
    const CQsoRecord& r = row.qso;
    if (!row.IsQso()) {
        if (column == 0) return OrvFormat("%i*", item + 1);
        return column == 13 ? row.outcome.refusal : std::string();
    }
    if (column == 0) return OrvFormat("%i", item + 1);
    return QsoCellText(r, column, true);
}

COrvDateTime CAdifImportForm::DateOf(int item) const {
    if (item < 0 || item >= ItemCount()) return COrvDateTime::Invalid();
    const CAdifImportRow& row = m_rows[static_cast<std::size_t>(item)];
    return row.IsQso() ? row.qso.DATE : COrvDateTime::Invalid();
}

int CAdifImportForm::Import(CKorvaneSet& log, const std::string& table,
                            std::function<bool(int item)> isSelected, bool duplicateCheck,
                            const CImportRun::ProgressFn& progress, const bool* abort) {
    if (m_action == Action::merge) {
        CAdifMerge merge(log, table, m_bandOf);
        try {
            m_merge = merge.Run(m_rows, isSelected, m_windowMinutes, progress, abort);
        } catch (...) {
            m_merge = merge.GetResult();
            m_result = m_merge;
            throw;
        }
        m_result = m_merge;
        return m_merge.marked;
    }
    CAdifImport import(log, table, m_bandOf);
    try {
        m_result = import.Run(m_rows, isSelected, duplicateCheck, m_windowMinutes, progress, abort);
    } catch (...) {
        m_result = import.GetResult();
        throw;
    }
    return m_result.imported;
}

int CAdifImportForm::AddUnmatched(CKorvaneSet& log, const std::string& table,
                                  const CImportRun::ProgressFn& progress, const bool* abort) {
    std::vector<bool> unmatched(m_rows.size());
    for (const int item : m_merge.unmatchedItems)
        if (item >= 0 && static_cast<std::size_t>(item) < unmatched.size())
            unmatched[static_cast<std::size_t>(item)] = true;
    const auto isUnmatched = [&unmatched](int item) {
        return item >= 0 && static_cast<std::size_t>(item) < unmatched.size() &&
               unmatched[static_cast<std::size_t>(item)];
    };
    CAdifImport import(log, table, m_bandOf);
    try {
        m_result = import.Run(m_rows, isUnmatched, true, m_windowMinutes, progress, abort);
    } catch (...) {
        m_result = import.GetResult();
        throw;
    }
    return m_result.imported;
}

void CAdifImportForm::SetWindowMinutes(int minutes) { m_windowMinutes = minutes; }

void CAdifImportForm::SetModeSpelling(ModeSpelling spelling) {
    if (spelling == m_spelling) return;
    m_spelling = spelling;
    AdifRespellRows(m_rows, spelling);
}
