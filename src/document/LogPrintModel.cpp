#include "document/LogPrintModel.h"

#include "store/KorvaneSet.h"
#include "util/OrvString.h"

CLogPrintModel::CLogPrintModel(CKorvaneSet* log, long logRows, CKorvaneSet* shown,
                               std::string shownCaption, std::vector<long> selected,
                               std::string call, bool printPreview)
    : preview(printPreview),
      m_log(log),
      m_logRows(log != nullptr && log->IsOpen() ? logRows : 0),
      m_shown(shown != nullptr && shown->IsOpen() ? shown : nullptr),
      m_shownCaption(std::move(shownCaption)),
      m_selected(std::move(selected)),
      m_call(std::move(call)) {
    if (m_shown != nullptr) m_shownRows = m_shown->CountRows();
}

long CLogPrintModel::Count(Choice c) const {
    switch (c) {
        case allRows:
            return m_logRows;
        case shownRows:
            return m_shownRows;
        case selectedRows:
            return m_log != nullptr && m_log->IsOpen() ? static_cast<long>(m_selected.size()) : 0;
    }
    return 0;
}

std::string CLogPrintModel::ChoiceText(Choice c) const {
    switch (c) {
        case allRows:
            return OrvFormat(kAllText, Count(c));
        case shownRows:
            return OrvFormat(kShownText, m_shownCaption, Count(c));
        case selectedRows:
            return OrvFormat(kSelectedText, Count(c));
    }
    return {};
}

bool CLogPrintModel::ReadRow(long index, CQsoRecord& record) {
    if (index < 0 || index >= RowCount()) return false;
    CKorvaneSet* rows = choice == shownRows ? m_shown : m_log;
    const long position =
        choice == selectedRows ? m_selected[static_cast<std::size_t>(index)] : index + 1;
    ++m_rowsRead;
    rows->SetAbsolutePosition(position);
    if (!rows->IsOnRow()) return false;
    record = rows->m_record;
    return true;
}

std::string CLogPrintModel::Heading() const {
    std::string what;
    switch (choice) {
        case allRows:
            what = "ﾛｸﾞ一覧";
            break;
        case shownRows:
            what = "検索結果 " + m_shownCaption;
            break;
        case selectedRows:
            what = "ﾛｸﾞ一覧で選択した QSO";
            break;
    }
    return OrvFormat(kHeadingText, m_call, what);
}

std::string CLogPrintModel::PageText(int page, int pages) {
    return OrvFormat(kPageText, page, pages);
}
