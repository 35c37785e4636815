#include "document/WsjtxIntake.h"

#include <algorithm>

#include "document/KorvaneDoc.h"
#include "form/Bands.h"
#include "form/QsoStatus.h"
#include "import/AdifImport.h"
#include "import/AdifQso.h"
#include "import/ImportStore.h"
#include "import/QsoImport.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "toolkit/docview/Messages.h"
#include "util/OrvProfile.h"
#include "util/OrvString.h"
#include "wsjtx/WsjtxQso.h"

namespace {

// The one name of a QSO in the status bar: the call and its suffix.
std::string CallOf(const CQsoRecord& qso) {
    return qso.PTBL.empty() ? qso.CALL : qso.CALL + "/" + qso.PTBL;
}

// Whether the log's connection is inside a transaction that is not this intake's: an import
// dialog's, which may still be taken back, or one a statement of the operator left open.
bool LogIsHeld(CDatabase& database) {
    return database.InTransaction() || database.HasStatementTransaction();
}

}  // namespace

CWsjtxIntake::CWsjtxIntake(CKorvaneDoc& doc) : m_doc(doc) {}

CWsjtxIntake::~CWsjtxIntake() { Stop(); }

void CWsjtxIntake::SetProfile(COrvProfile* profile) {
    m_profile = profile;
    m_settings = profile ? CWsjtxSettings::Read(*profile) : CWsjtxSettings();
    Start();
}

void CWsjtxIntake::Apply(const CWsjtxSettings& settings) {
    m_settings = settings;
    if (m_profile) {
        try {
            settings.Write(*m_profile);
        } catch (const CException& e) {
            OrvMessage("%s",
                       "WSJT-X 連携の設定を Korvane.ini に保存できませんでした。\n"
                       "設定はこのﾌﾟﾛｸﾞﾗﾑが終わるまで使われます。\n\n" +
                           DbErrorWithCause(e));
        }
    }
    Start();
}

void CWsjtxIntake::Start() {
    Stop();
    m_startProblem.clear();
    if (!m_settings.enabled) return;
    m_listener = std::make_unique<CWsjtxListener>(
        m_socketFactory ? m_socketFactory() : MakeWsjtxUdpSocket(),
        [](std::function<void()> work) { UiServices().PostToGui(std::move(work)); },
        [this](const CWsjtxMessage& message) { Take(message); });
    const CWsjtxEndpoint& at = m_settings.endpoint;
    std::string failure;
    switch (m_listener->Start(at, failure)) {
        case IWsjtxSocket::OpenResult::opened:
            UiServices().SetStatusText(
                at.multicastGroup.empty()
                    ? OrvFormat("WSJT-X からの QSO を %s:%i で受信しています。", at.address,
                                at.port)
                    : OrvFormat("WSJT-X からの QSO をﾏﾙﾁｷｬｽﾄ %s:%i で受信しています。",
                                at.multicastGroup, at.port));
            return;
        case IWsjtxSocket::OpenResult::portInUse:
            m_startProblem = OrvFormat(
                "WSJT-X の受信ﾎﾟｰﾄ %s:%i は他のﾌﾟﾛｸﾞﾗﾑが使用中のため、QSO を受信していません。"
                "同時に使うには、WSJT-X と両方のﾌﾟﾛｸﾞﾗﾑでﾏﾙﾁｷｬｽﾄ ｸﾞﾙｰﾌﾟを設定してください"
                " (環境設定 > WSJT-X 連携の設定)。",
                at.address, at.port);
            break;
        case IWsjtxSocket::OpenResult::failed:
            m_startProblem = failure;
            break;
    }
    m_listener.reset();
    UiServices().SetStatusText(m_startProblem);
}

void CWsjtxIntake::Stop() {
    if (m_listener) m_listener->Stop();
    m_listener.reset();
}

void CWsjtxIntake::ForgetLog() {
    m_recent.clear();
    m_spelling.reset();
    m_lastStatusCall.clear();
}

// ---------------------------------------------------------------------------------------------
// Messages

void CWsjtxIntake::Take(const CWsjtxMessage& message) {
    // Held QSOs go in once the import that held the log has ended: any message is the chance.
    if (std::any_of(m_pending.begin(), m_pending.end(),
                    [](const CPending& p) { return p.waitingForImport; }) &&
        m_doc.GetDatabase() && !LogIsHeld(*m_doc.GetDatabase())) {
        std::vector<CPending> waiting;
        std::vector<CPending> failed;
        for (CPending& p : m_pending) (p.waitingForImport ? waiting : failed).push_back(p);
        m_pending = std::move(failed);
        for (CPending& p : waiting) TakeQso(p.qso, p.fromQsoLogged);
    }
    if (const auto* logged = std::get_if<CWsjtxQsoLogged>(&message.body)) {
        CQsoRecord qso;
        const CAdifImported mapped =
            AdifToQso(WsjtxQsoRecord(*logged), "WSJT-X", qso, LogSpelling());
        if (!mapped.Taken()) {
            ++m_refused;
            UiServices().SetStatusText("WSJT-X: " + mapped.refusal);
            return;
        }
        TakeQso(std::move(qso), true);
    } else if (const auto* adif = std::get_if<CWsjtxLoggedAdif>(&message.body)) {
        CAdifRecord record;
        std::string refusal;
        CQsoRecord qso;
        if (WsjtxAdifRecord(*adif, record, refusal)) {
            const CAdifImported mapped = AdifToQso(record, "WSJT-X", qso, LogSpelling());
            refusal = mapped.refusal;
        }
        if (!refusal.empty()) {
            ++m_refused;
            UiServices().SetStatusText("WSJT-X: " + refusal);
            return;
        }
        TakeQso(std::move(qso), false);
    } else if (const auto* status = std::get_if<CWsjtxStatus>(&message.body)) {
        if (m_settings.lookUpStatusCall) LookUpStatusCall(*status);
    } else if (std::holds_alternative<CWsjtxHeartbeat>(message.body)) {
        // Counting the log's spellings reads every row's mode once (a few hundred ms on a
        // million rows): done when WSJT-X starts and says so, not while a QSO is logged.
        LogSpelling();
    }
}

void CWsjtxIntake::TakeQso(CQsoRecord qso, bool fromQsoLogged) {
    if (CRecent* recent = FindRecent(qso)) {
        ++m_repeats;
        if (fromQsoLogged && !recent->fromQsoLogged) KeepTheTextsOfQsoLogged(*recent, qso);
        return;
    }
    for (CPending& pending : m_pending) {
        if (!WsjtxSameQso(pending.qso, qso)) continue;
        ++m_repeats;
        if (fromQsoLogged && !pending.fromQsoLogged) {
            pending.qso.NAME = qso.NAME;
            pending.qso.REM1 = qso.REM1;
            pending.fromQsoLogged = true;
        }
        return;
    }
    std::string failure;
    const bool waiting = m_doc.GetDatabase() && LogIsHeld(*m_doc.GetDatabase());
    const Outcome outcome = waiting ? Outcome::failed : StoreRow(qso, failure);
    switch (outcome) {
        case Outcome::stored:
            ++m_stored;
            Remember(qso, fromQsoLogged);
            UiServices().SetStatusText(
                OrvFormat("WSJT-X: %s %s %s を記録しました。", CallOf(qso), qso.FREQ, qso.MODE));
            return;
        case Outcome::duplicate:
            // Stored before (by an earlier run, or another program on the log): a repeat.
            ++m_repeats;
            Remember(qso, true);
            return;
        case Outcome::failed:
            break;
    }
    if (waiting) failure = "取り込みの完了を待っています。";
    m_pending.push_back({std::move(qso), failure, waiting, fromQsoLogged});
    UiServices().SetStatusText(OrvFormat(
        "WSJT-X: %s を保存できませんでした (未保存 %i 件、環境設定 > WSJT-X の未保存 QSO)。%s",
        CallOf(m_pending.back().qso), static_cast<int>(m_pending.size()), failure));
}

std::size_t CWsjtxIntake::Retry() {
    std::vector<CPending> pending;
    pending.swap(m_pending);
    for (CPending& p : pending) TakeQso(std::move(p.qso), p.fromQsoLogged);
    return m_pending.size();
}

CWsjtxIntake::Outcome CWsjtxIntake::StoreRow(CQsoRecord& qso, std::string& failure) {
    CKorvaneSet* log = m_doc.GetLogSet();
    if (!log || !m_doc.GetDatabase()) {
        failure = "ﾛｸﾞが開かれていません。";
        return Outcome::failed;
    }
    Outcome outcome = Outcome::failed;
    try {
        // The imports' store: the next number under the write lock, and a QSO the log already
        // holds (the same call, band and mode within a minute) is not added again.
        CQsoImport store(*log, m_doc.Call());
        store.SetDuplicateWindow(1, GetBandIndexOfText);
        CQsoImportItems items;
        items.count = 1;
        items.record = [&qso](int) { return &qso; };
        const CQsoImportResult result = store.Run(items, true);
        outcome = result.imported == 1 ? Outcome::stored : Outcome::duplicate;
    } catch (const CException& e) {
        qso.NO = 0;
        failure = DbErrorWithCause(e);
    }
    if (outcome == Outcome::stored) m_doc.RequeryLog();
    return outcome;
}

void CWsjtxIntake::KeepTheTextsOfQsoLogged(CRecent& recent, const CQsoRecord& qso) {
    recent.fromQsoLogged = true;
    if (recent.qso.NAME == qso.NAME && recent.qso.REM1 == qso.REM1) return;
    CDatabase* database = m_doc.GetDatabase();
    if (!database || recent.qso.NO == 0 || LogIsHeld(*database)) return;
    try {
        database->ExecuteSQL("UPDATE " + SqlQuoteName(m_doc.Call()) +
                             " SET [NAME]=" + SqlQuoteText(ImportStoredText(qso.NAME)) +
                             ", [REM1]=" + SqlQuoteText(ImportStoredText(qso.REM1)) +
                             " WHERE [NO]=" + std::to_string(recent.qso.NO));
        recent.qso.NAME = qso.NAME;
        recent.qso.REM1 = qso.REM1;
        m_doc.RequeryLog();
    } catch (const CException& e) {
        UiServices().SetStatusText(OrvFormat("WSJT-X: %s の名前とｺﾒﾝﾄを直せませんでした。%s",
                                             CallOf(qso), DbErrorWithCause(e)));
    }
}

CWsjtxIntake::CRecent* CWsjtxIntake::FindRecent(const CQsoRecord& qso) {
    for (CRecent& recent : m_recent)
        if (WsjtxSameQso(recent.qso, qso)) return &recent;
    return nullptr;
}

void CWsjtxIntake::Remember(const CQsoRecord& qso, bool fromQsoLogged) {
    m_recent.push_front({qso, fromQsoLogged});
    if (m_recent.size() > kRecentQsos) m_recent.pop_back();
}

ModeSpelling CWsjtxIntake::LogSpelling() {
    if (m_spelling) return *m_spelling;
    CDatabase* database = m_doc.GetDatabase();
    if (!database || !m_doc.GetLogSet()) return ModeSpelling::designator;
    const CHistoryList& modes = m_doc.History(CKorvaneDoc::historyMode);
    m_spelling = AdifLogSpelling(*database, m_doc.Call(),
                                 std::vector<std::string>(modes.begin(), modes.end()));
    return *m_spelling;
}

// ---------------------------------------------------------------------------------------------
// The station being worked

void CWsjtxIntake::LookUpStatusCall(const CWsjtxStatus& status) {
    if (status.dxCall.empty() || status.dxCall == m_lastStatusCall) return;
    CDatabase* database = m_doc.GetDatabase();
    if (!database || !m_doc.GetLogSet()) return;
    m_lastStatusCall = status.dxCall;
    // The record Enter in Call would search with, never the form's: the call, the band of the
    // dial and the mode as the log spells it.
    CQsoRecord record;
    record.CALL = OrvAsciiUpper(status.dxCall);
    if (const std::size_t slash = record.CALL.rfind('/');
        slash != std::string::npos && record.CALL.size() - slash - 1 <= 3) {
        record.PTBL = record.CALL.substr(slash + 1);
        record.CALL.resize(slash);
    }
    if (status.dialFrequency > 0)
        record.FREQ = OrvFormat("%.3f", static_cast<double>(status.dialFrequency) / 1e6);
    record.MODE = AdifModeToLog(status.mode, "", LogSpelling());
    record.GL = status.dxGrid;
    for (int i = 0; i < CKorvaneDoc::kSearches; ++i) {
        CSearchCondition& search = m_doc.Search(i);
        if (!search.results || search.autoSearch == 0) continue;
        m_doc.RunSearch(i, record);
        if (search.ResultCount() > 0)
            search.Capture(record, [](std::string_view) { return std::optional<std::string>(); });
    }
    m_doc.UpdateAllViews(nullptr, HintSearchResults, 0);
    std::string text = OrvFormat("WSJT-X: %s", CallOf(record));
    if (!record.CODE.empty()) {
        // Told in the status bar, as everything of the live logging is: no box over the QSO.
        const CQsoStatusResult kind = ComputeQsoStatus(*database, m_doc.Call(), record);
        text += kind.failure.empty()
                    ? OrvFormat(" %s %s", record.CODE, std::string(QsoStatusText(kind.status)))
                    : OrvFormat(" %s (交信状況を調べられません)", record.CODE);
    }
    UiServices().SetStatusText(text);
}
