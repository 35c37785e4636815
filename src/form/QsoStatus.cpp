#include "form/QsoStatus.h"

#include <array>
#include <utility>

#include "codes/CodeSet.h"
#include "form/Bands.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvString.h"
#include "util/OrvText.h"

namespace {

constexpr std::array<std::string_view, 5> kStatusTexts{"", "1ST", "QSO", "Wkd", "Cfm"};

// A code of printable ASCII selects only texts that begin with a case variant of it (LIKE
// ignores the case of ASCII letters, "=" does not): the code itself, or the code followed by
// one letter A to Z of either case. All of them sort from the code in upper case up to the code
// in lower case followed by "{", the character after "z". Other codes (none that CODE.TXT
// holds) are left to the condition alone.
std::optional<std::pair<std::string, std::string>> CodeRange(std::string_view code) {
    if (code.empty()) return std::nullopt;
    for (const char c : code)
        if (c < 0x20 || c > 0x7E) return std::nullopt;
    return std::pair{OrvAsciiUpper(code), OrvAsciiLower(code) + "{"};
}

// Whether the QSO table holds a row that meets the condition.
bool HasRow(CDatabase& database, std::string_view myCall, const std::string& condition) {
    CKorvaneSet rows(&database);
    rows.m_strFilter = condition;
    rows.Open(CRecordset::forwardOnly, CKorvaneSet::SelectAllStatement(myCall),
              CRecordset::readOnly);
    return !rows.IsEOF();
}

}  // namespace

std::string_view QsoStatusText(int statusKind) {
    if (statusKind < 1 || statusKind >= static_cast<int>(kStatusTexts.size())) return {};
    return kStatusTexts[static_cast<std::size_t>(statusKind)];
}

std::string_view QsoStatusText(QsoStatus status) { return QsoStatusText(static_cast<int>(status)); }

QsoStatus QsoStatusOfCounts(long qsos, long sent, long sentAndReceived) {
    if (qsos <= 0) return QsoStatus::first;
    if (sent <= 0) return QsoStatus::qso;
    return sentAndReceived > 0 ? QsoStatus::confirmed : QsoStatus::worked;
}

std::string QsoStatusCondition(std::string_view code, std::string_view mode,
                               const std::optional<std::string>& bandPattern) {
    const std::string codeText(code);
    std::string condition = "([CODE]=" + SqlQuoteText(codeText) + " or [CODE] like " +
                            SqlQuoteText(SqlLikeLiteral(codeText) + "[A-Z]") + ")";
    // LIKE is a function of ours that no index serves, so on its own the condition reads the
    // whole log. A range that holds every row the condition can select lets the index on
    // [CODE] find them first; the condition still decides, so the rows are the same.
    if (const auto range = CodeRange(code))
        condition = "[CODE]>=" + SqlQuoteText(range->first) + " and [CODE]<" +
                    SqlQuoteText(range->second) + " and " + condition;
    if (!mode.empty()) condition += " and [MODE]=" + SqlQuoteText(mode);
    if (bandPattern && !bandPattern->empty())
        condition += " and  [FREQ] like " + SqlQuoteText(*bandPattern);
    return condition;
}

CQsoStatusResult ComputeQsoStatus(CDatabase& database, std::string_view myCall,
                                  std::string_view code, std::string_view mode,
                                  const std::optional<std::string>& bandPattern) {
    // Each query only asks whether a row is there; the counts then decide as for any set.
    CQsoStatusResult result;
    QsoStatus& status = result.status;
    status = QsoStatusOfCounts(0, 0, 0);
    try {
        std::string condition = QsoStatusCondition(code, mode, bandPattern);
        const long qsos = HasRow(database, myCall, condition) ? 1 : 0;
        status = QsoStatusOfCounts(qsos, 0, 0);
        if (qsos == 0) return result;
        condition += " and ";
        condition += kQsoSentTest;
        const long sent = HasRow(database, myCall, condition) ? 1 : 0;
        status = QsoStatusOfCounts(qsos, sent, 0);
        if (sent == 0) return result;
        condition += " and ";
        condition += kQsoReceivedTest;
        status = QsoStatusOfCounts(qsos, sent, HasRow(database, myCall, condition) ? 1 : 0);
    } catch (const CDBException& e) {
        result.failure = DbErrorWithCause(e);
    }
    return result;
}

CQsoStatusResult ComputeQsoStatus(CDatabase& database, std::string_view myCall,
                                  const CQsoRecord& record) {
    return ComputeQsoStatus(database, myCall, record.CODE, record.MODE,
                            GetBandPattern(record.FREQ));
}
