#pragma once

#include <optional>
#include <string>
#include <string_view>

class CDatabase;
class CQsoRecord;

// Whether the code of a QSO being typed was worked before on its band and mode, and whether
// such a QSO is confirmed. The value is what the form keeps in its statusKind.
enum class QsoStatus : int {
    none = 0,       // not computed
    first = 1,      // "1ST": no QSO with this code on this band and mode
    qso = 2,        // "QSO": at least one
    worked = 3,     // "Wkd": one of them with QSL and SEND present and not N
    confirmed = 4,  // "Cfm": one of those with RCV present, not N and not a single blank
};

// "1ST", "QSO", "Wkd" or "Cfm" for 1 to 4; empty for any other value.
std::string_view QsoStatusText(QsoStatus status);
std::string_view QsoStatusText(int statusKind);

// The status of code on the QSO table of the own call sign myCall, counting QSOs whose code is
// the code itself or the code followed by one letter, on mode (when not empty) and on the band
// the LIKE pattern bandPattern selects (when present and not empty). A failing query answers
// the status reached before it (first when the first query fails) and the database's message
// for the caller to show.
struct CQsoStatusResult {
    QsoStatus status = QsoStatus::first;
    std::string failure;  // empty when every query ran
};
CQsoStatusResult ComputeQsoStatus(CDatabase& database, std::string_view myCall,
                                  std::string_view code, std::string_view mode,
                                  const std::optional<std::string>& bandPattern);
// The same for the record's CODE, MODE and the band of its FREQ.
CQsoStatusResult ComputeQsoStatus(CDatabase& database, std::string_view myCall,
                                  const CQsoRecord& record);

// The two tests of one QSO row behind "Wkd" and "Cfm", as SQL conditions: sent (QSL and SEND
// present and not N) and received (RCV present, not N and not a single blank). "Cfm" takes a row
// that passes both. The status queries and the award tables' counts both use these.
inline constexpr std::string_view kQsoSentTest = "(NOT QSL='N') and (NOT SEND='N')";
inline constexpr std::string_view kQsoReceivedTest =
    "(NOT RCV='N') and (NOT RCV is NULL) and (NOT RCV=' ')";

// The status of a set of QSOs of one code, band and mode from how many there are, how many of
// them pass the sent test and how many pass both tests: first for none, else qso, worked or
// confirmed as the status queries decide it.
QsoStatus QsoStatusOfCounts(long qsos, long sent, long sentAndReceived);

// The condition that selects the QSOs of that code, mode and band, as the status queries use it.
std::string QsoStatusCondition(std::string_view code, std::string_view mode,
                               const std::optional<std::string>& bandPattern);
