#pragma once

#include <string>

#include "import/AdifReader.h"
#include "store/QsoRecord.h"
#include "wsjtx/WsjtxMessage.h"

// A logged QSO of WSJT-X as the log takes it: as an ADIF record, which the ADIF import's own
// mapping makes a row of (UTC to Japanese time, the log's mode spelling, the reports, the
// locator, the frequency in MHz, the name and the comments).

// The record of a QSO Logged message: the fields its ADIF would hold.
CAdifRecord WsjtxQsoRecord(const CWsjtxQsoLogged& qso);
// The first record of a Logged ADIF message; false, with the reason, when it holds none.
bool WsjtxAdifRecord(const CWsjtxLoggedAdif& message, CAdifRecord& record, std::string& refusal);

// Whether two rows are one QSO, as WSJT-X and the relays after it send it more than once: the
// same call sign, band and mode (however spelt) and a start within a minute of each other.
bool WsjtxSameQso(const CQsoRecord& a, const CQsoRecord& b);
