#include "wsjtx/WsjtxQso.h"

#include <cmath>

#include "form/Bands.h"
#include "import/AdifModes.h"
#include "util/OrvString.h"
#include "util/OrvText.h"

namespace {

void Add(CAdifRecord& record, const char* name, std::string value) {
    if (!value.empty()) record.fields.push_back({name, std::move(value)});
}

}  // namespace

CAdifRecord WsjtxQsoRecord(const CWsjtxQsoLogged& qso) {
    CAdifRecord record;
    record.number = 1;
    Add(record, "CALL", qso.dxCall);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (qso.timeOn.ToUtc(year, month, day, hour, minute, second)) {
        Add(record, "QSO_DATE", OrvFormat("%04i%02i%02i", year, month, day));
        Add(record, "TIME_ON", OrvFormat("%02i%02i%02i", hour, minute, second));
    }
    if (qso.txFrequency > 0) {
        const std::uint64_t hz = qso.txFrequency;
        Add(record, "FREQ",
            OrvFormat("%llu.%06llu", static_cast<unsigned long long>(hz / 1000000),
                      static_cast<unsigned long long>(hz % 1000000)));
    }
    Add(record, "MODE", qso.mode);
    Add(record, "RST_SENT", qso.reportSent);
    Add(record, "RST_RCVD", qso.reportReceived);
    Add(record, "GRIDSQUARE", qso.dxGrid);
    Add(record, "NAME", qso.name);
    Add(record, "COMMENT", qso.comments);
    return record;
}

bool WsjtxAdifRecord(const CWsjtxLoggedAdif& message, CAdifRecord& record, std::string& refusal) {
    CAdifFile file = AdifParse(message.adif, "WSJT-X", AdifFormat::adi);
    if (file.records.empty()) {
        refusal = "WSJT-X の ADIF にﾚｺｰﾄﾞがありません。";
        return false;
    }
    record = std::move(file.records.front());
    return true;
}

bool WsjtxSameQso(const CQsoRecord& a, const CQsoRecord& b) {
    if (!OrvEqualsNoCase(a.CALL, b.CALL) || !OrvEqualsNoCase(a.PTBL, b.PTBL)) return false;
    if (GetBandIndexOfText(a.FREQ) != GetBandIndexOfText(b.FREQ)) return false;
    if (AdifModeKey(a.MODE) != AdifModeKey(b.MODE)) return false;
    if (!a.DATE.IsValid() || !b.DATE.IsValid()) return false;
    const double seconds = std::fabs(a.DATE.GetDays() - b.DATE.GetDays()) * 86400.0;
    return seconds <= 60.0 + 1e-3;
}
