#include "import/ThlQso.h"

#include <cstddef>
#include <string>

#include "util/OrvText.h"

namespace {

constexpr std::size_t kColumnBytes = 255;  // the width the recordset writes a text column with

std::string Limit(std::string text) {
    // A text is never shorter in UTF-8 than in CP932.
    if (text.size() <= kColumnBytes) return text;
    return OrvCutCp932(text, kColumnBytes);
}

}  // namespace

void SetFromThl(CQsoRecord& qso, std::int32_t number, const CThlRecord& record,
                const CThlTexts& texts) {
    qso.NO = number;
    qso.CALL = Limit(record.GetCall());
    qso.PTBL = Limit(record.GetPortable());
    qso.DATE = record.GetDateTime();
    qso.HIS = Limit(record.GetHis());
    qso.MY = Limit(record.GetMy());
    qso.FREQ = Limit(record.GetFreq());
    qso.MODE = Limit(record.GetMode());
    qso.GL = Limit(record.GetLocator());
    qso.CODE = Limit(record.GetCode());
    qso.NAME = Limit(record.GetName());
    qso.QTH = Limit(texts.GetQth());
    qso.QSL = Limit(record.GetQsl());
    qso.SEND = Limit(record.GetSend());
    qso.RCV = Limit(record.GetRcv());
    qso.REM1 = Limit(texts.GetRem1());
    qso.REM2 = Limit(texts.GetRem2());
}
