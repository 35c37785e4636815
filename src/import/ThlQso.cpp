#include "import/ThlQso.h"

#include "import/ImportStore.h"

void SetFromThl(CQsoRecord& qso, std::int32_t number, const CThlRecord& record,
                const CThlTexts& texts) {
    qso.NO = number;
    qso.CALL = ImportStoredText(record.GetCall());
    qso.PTBL = ImportStoredText(record.GetPortable());
    qso.DATE = record.GetDateTime();
    qso.HIS = ImportStoredText(record.GetHis());
    qso.MY = ImportStoredText(record.GetMy());
    qso.FREQ = ImportStoredText(record.GetFreq());
    qso.MODE = ImportStoredText(record.GetMode());
    qso.GL = ImportStoredText(record.GetLocator());
    qso.CODE = ImportStoredText(record.GetCode());
    qso.NAME = ImportStoredText(record.GetName());
    qso.QTH = ImportStoredText(texts.GetQth());
    qso.QSL = ImportStoredText(record.GetQsl());
    qso.SEND = ImportStoredText(record.GetSend());
    qso.RCV = ImportStoredText(record.GetRcv());
    qso.REM1 = ImportStoredText(texts.GetRem1());
    qso.REM2 = ImportStoredText(texts.GetRem2());
}
