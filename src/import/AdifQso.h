#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/AdifModes.h"
#include "import/AdifReader.h"
#include "store/QsoRecord.h"

// Between ADIF records and Korvane QSOs.
//
// Import: CALL (upper case; a suffix of up to three characters after the last "/" goes into
// PTBL), QSO_DATE and TIME_ON in UTC as the Japanese time of the log (UTC + 9 h), RST_SENT into
// HIS (the report given to the other station) and RST_RCVD into MY, FREQ (or the band's lower
// edge from BAND), MODE and SUBMODE by the mode table (import/AdifModes.h) in the spelling the
// log uses, NAME, QTH, GRIDSQUARE into GL, the
// JCC/JCG code from APP_KORVANE_CODE or else a Japanese CNTY, QSL_SENT and QSL_RCVD into SEND
// and RCV, COMMENT into REM1 and NOTES into REM2 (the _INTL forms first where ADIF has them).
// Export writes the same fields back, and Korvane's own APP_KORVANE_ fields wherever the ADIF
// fields alone would not read back as the same row.

// The program name of Korvane's application fields (APP_KORVANE_CODE).
inline constexpr std::string_view kAdifProgramId = "KORVANE";

// What became of one record.
struct CAdifImported {
    // Why the record is not a QSO (no call sign, no date, a broken record); empty when taken.
    std::string refusal;
    // What was changed to fit: texts cut to a column, a missing time.
    std::vector<std::string> notes;

    bool Taken() const { return refusal.empty(); }
};

// The 16 data fields of qso from the record (NO and the editing state stay as they were), the
// mode in that spelling. Every text is cut to the 255 CP932 bytes a column holds, and each cut
// is noted.
CAdifImported AdifToQso(const CAdifRecord& record, std::string_view fileName, CQsoRecord& qso,
                        ModeSpelling spelling = ModeSpelling::designator);

// The fields of the record that export writes for the QSO, in the order written.
std::vector<CAdifField> AdifFromQso(const CQsoRecord& qso);
// The same into fields, whose elements' texts keep their storage from one QSO to the next.
void AdifFieldsFromQso(const CQsoRecord& qso, std::vector<CAdifField>& fields);
// The same fields handed one by one to put, in the order written, without a list made for them:
// an export writes a million QSOs' fields straight into its output.
using AdifFieldPut = void (*)(void* context, std::string_view name, std::string_view value);
void AdifPutQsoFields(const CQsoRecord& qso, AdifFieldPut put, void* context);

// The ADIF band of a frequency in MHz ("40m"); empty outside every band.
std::string AdifBandOf(double mhz);
