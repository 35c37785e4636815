#pragma once

#include <cstdint>

#include "import/ThlRecord.h"
#include "store/QsoRecord.h"

// Fills NO with the number and the sixteen data fields of the QSO from a Turbo Hamlog record
// and its texts: the report at offset 50 into HIS, the one at 52 into MY, the whole
// seven-character frequency, an invalid date for impossible date bytes. Each text is limited
// to the 255 CP932 bytes a column of the QSO table holds. The editing state, position and
// bookmark stay as they were.
void SetFromThl(CQsoRecord& qso, std::int32_t number, const CThlRecord& record,
                const CThlTexts& texts);
