// A lost connection found again: the server restarted or the network came back.

#include <string>

#include "document/KorvaneDoc.h"
#include "toolkit/db/DBException.h"
#include "toolkit/docview/Messages.h"

bool CKorvaneDoc::NoteIfConnectionLost(const CException& e) {
    const auto* db = dynamic_cast<const CDBException*>(&e);
    if (db == nullptr || db->m_cause != DbCause::connectionLost) return false;
    m_connectionLost = true;
    return true;
}

bool CKorvaneDoc::Reconnect(std::string& failure) {
    m_connectionLost = true;
    std::string sort = m_logOrder;
    std::string filter;
    if (m_pLogSet) {
        sort = m_pLogSet->m_strSort;
        filter = m_pLogSet->m_strFilter;
    }
    // What went with the connection, dropped without a word: closing it could only fail again.
    m_pLogSet.reset();
    for (CSearchCondition& search : m_searches) search.ReleaseResults();
    m_pDatabase.reset();

    m_connectFailure = &failure;
    const int connected = Connect();
    m_connectFailure = nullptr;
    if (connected != 0) {
        if (failure.empty()) failure = "データベースに接続できません。";
        return false;
    }
    try {
        auto logSet = std::make_unique<CKorvaneSet>(m_pDatabase.get());
        logSet->m_strSort = sort;
        logSet->m_strFilter = filter;
        logSet->OpenLog(m_strCall);
        m_pLogSet = std::move(logSet);
    } catch (const CException& e) {
        failure = e.ErrorMessage();
        m_pDatabase.reset();
        return false;
    }
    m_connectionLost = false;
    // The conditions as they were, each given its results on the new connection.
    for (int i = 0; i < kSearches; ++i) {
        const CSearchCondition& search = Search(i);
        const std::string caption = search.caption, sql = search.sql, sound = search.sound;
        SetSearch(i, caption, sql, search.capture, search.autoSearch, sound);
    }
    // The place kept as what it was: a work slot as that slot, a stored row as that row.
    RequeryLog();
    return true;
}

void CKorvaneDoc::ReportConnectionLost(std::string_view failed, std::string_view kept,
                                       bool reconnected, std::string_view reason) const {
    const std::string keptLine = kept.empty() ? std::string() : std::string(kept) + "\n";
    if (reconnected)
        OrvMessage(
            "データベースとの接続が切れていたため、%s。\n%s"
            "接続し直しました。もう一度試してください。\n\n%s",
            std::string(failed), keptLine, std::string(reason));
    else
        OrvMessage(
            "データベースとの接続が切れているため、%s。\n%s"
            "サーバーに接続し直せませんでした。サーバーが動いているか、ネットワークを確かめて"
            "から、もう一度試してください。\n\n%s",
            std::string(failed), keptLine, std::string(reason));
}

bool CKorvaneDoc::EnsureConnection(std::string_view failed, std::string_view kept) {
    if (!m_connectionLost) return true;
    std::string failure;
    if (Reconnect(failure)) return true;
    ReportConnectionLost(failed, kept, false, failure);
    return false;
}
