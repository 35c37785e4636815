#include "import/AdifImportForm.h"

#include <algorithm>

#include "toolkit/docview/Messages.h"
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
    m_rows = AdifImportRows(file, name);
    m_refused = static_cast<int>(
        std::count_if(m_rows.begin(), m_rows.end(), [](const auto& r) { return !r.IsQso(); }));
    if (m_rows.empty()) OrvMessage(kNoRecordsMessage, name);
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
    switch (column) {
        case 0:
            return OrvFormat("%i", item + 1);
        case 1:
            return r.PTBL.empty() ? r.CALL : r.CALL + "/" + r.PTBL;
        case 2:
            return r.NAME;
        case 3:
            return r.CODE;
        case 4:
            return r.QTH;
        case 5:
            return r.DATE.Format("%y-%m-%d %H:%M");
        case 6:
            return r.HIS;
        case 7:
            return r.MY;
        case 8:
            return r.FREQ;
        case 9:
            return r.MODE;
        case 10:
            return r.QSL;
        case 11:
            return r.SEND;
        case 12:
            return r.RCV;
        case 13:
            return r.REM1;
        case 14:
            return r.REM2;
        case 15:
            return r.GL;
        default:
            return {};
    }
}

COrvDateTime CAdifImportForm::DateOf(int item) const {
    if (item < 0 || item >= ItemCount()) return COrvDateTime::Invalid();
    const CAdifImportRow& row = m_rows[static_cast<std::size_t>(item)];
    return row.IsQso() ? row.qso.DATE : COrvDateTime::Invalid();
}

CQsoImportItems CAdifImportForm::ImportItems(std::function<bool(int item)> isSelected) {
    CQsoImportItems items;
    items.count = ItemCount();
    items.isSelected = std::move(isSelected);
    items.record = [this](int item) -> CQsoRecord* {
        CAdifImportRow& row = m_rows[static_cast<std::size_t>(item)];
        return row.IsQso() ? &row.qso : nullptr;
    };
    return items;
}

int CAdifImportForm::Import(CKorvaneSet& log, const std::string& table,
                            std::function<bool(int item)> isSelected, bool duplicateCheck,
                            const CImportRun::ProgressFn& progress, const bool* abort) {
    CAdifImport import(log, table);
    try {
        m_result = import.Run(m_rows, isSelected, duplicateCheck, m_windowMinutes, progress, abort);
    } catch (...) {
        m_result = import.GetResult();
        throw;
    }
    return m_result.imported;
}

void CAdifImportForm::SetWindowMinutes(int minutes) { m_windowMinutes = minutes; }
