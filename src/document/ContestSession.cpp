#include "document/ContestSession.h"

#include "store/KorvaneSet.h"
#include "store/QsoRecord.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvText.h"

namespace {

std::string DateLiteral(const COrvDateTime& date) { return date.Format("#%Y/%m/%d %H:%M:%S#"); }

std::string CallOf(const CQsoRecord& record) {
    return record.PTBL.empty() ? record.CALL : record.CALL + "/" + record.PTBL;
}

}  // namespace

CContestSession::CContestSession(CContestDefinition definition, COrvDateTime start,
                                 COrvDateTime end, CContestEntrant entrant)
    : m_log(std::move(definition)), m_start(start), m_end(end), m_entrant(std::move(entrant)) {}

void CContestSession::Load(CDatabase& database, const std::string& table) {
    m_log.Clear();
    // The index on [DATE] finds the period; only its rows are read, however large the log.
    CKorvaneSet rows(&database);
    rows.m_strFilter = "[DATE] >= " + DateLiteral(m_start) +
                       " AND [DATE] <= " + DateLiteral(m_end) + " AND [REM2] LIKE " +
                       SqlQuoteText(SqlLikeLiteral(Definition().id + " ") + "%");
    rows.m_strSort = "[DATE], [NO]";
    rows.Open(CRecordset::forwardOnly, CKorvaneSet::SelectAllStatement(table),
              CRecordset::readOnly);
    for (; !rows.IsEOF(); rows.MoveNext())
        if (const auto qso = ReadContestQso(Definition(), rows.m_record)) m_log.Add(*qso);
    rows.Close();
    Notify();
}

std::string CContestSession::NextSentNumber() const {
    std::string number;
    if (Definition().HasSerial()) number = m_log.SerialText(m_log.NextSerial());
    return number + OrvAsciiUpper(m_entrant.myNumber);
}

const CCallAnswer& CContestSession::Typed(const CQsoRecord& typed) {
    m_answer = m_log.Check(CallOf(typed), typed.FREQ, typed.MODE,
                           ReceivedNumberOf(Definition(), typed.CODE, typed.REM1));
    Notify();
    return m_answer;
}

CContestSession::CPrepared CContestSession::Prepare(const CQsoRecord& record) const {
    CPrepared prepared;
    if (!record.DATE.IsValid() || record.DATE.GetDays() < m_start.GetDays() ||
        record.DATE.GetDays() > m_end.GetDays())
        return prepared;
    prepared.contest = true;
    CContestQso& qso = prepared.qso;
    qso.date = record.DATE;
    qso.call = CallOf(record);
    qso.freq = record.FREQ;
    qso.mode = record.MODE;
    qso.sentRst = record.HIS;
    qso.receivedRst = record.MY;
    qso.sent = NextSentNumber();
    qso.received = ReceivedNumberOf(Definition(), record.CODE, record.REM1);
    prepared.error = m_log.Validate(qso);
    return prepared;
}

void CContestSession::Fill(const CPrepared& prepared, CQsoRecord& record) const {
    if (prepared.contest) StoreContestQso(Definition(), prepared.qso, record);
}

void CContestSession::Stored(const CPrepared& prepared) {
    if (!prepared.contest) return;
    m_log.Add(prepared.qso);
    m_answer = CCallAnswer();
    Notify();
}

std::string CContestStartModel::Check() const {
    if (definitions.empty()) return "コンテスト定義がありません。";
    if (chosen < 0 || chosen >= static_cast<int>(definitions.size()))
        return "コンテストを選んでください。";
    const COrvDateTime from = COrvDateTime::Parse(start);
    const COrvDateTime to = COrvDateTime::Parse(end);
    if (!from.IsValid()) return "開始日時が正しくありません。";
    if (!to.IsValid()) return "終了日時が正しくありません。";
    if (to.GetDays() <= from.GetDays()) return "終了日時が開始日時より前です。";
    if (entrants.size() != definitions.size()) return "参加者情報がありません。";
    const CContestDefinition& def = definitions[static_cast<std::size_t>(chosen)];
    const CContestEntrant& entrant = entrants[static_cast<std::size_t>(chosen)];
    std::vector<EExchangeItem> own;
    for (const EExchangeItem item : def.sent)
        if (item != EExchangeItem::Serial) own.push_back(item);
    const CExchangeReading reading = ReadExchange(def, own, entrant.myNumber);
    if (!reading.error.empty()) return "自局のナンバー: " + reading.error;
    return {};
}
