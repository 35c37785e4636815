// Feeds the input to the reader of WSJT-X's datagrams as one datagram, and a logged QSO it read
// on through the mapping the live logging stores it by, as the import maps a record.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "FuzzSupport.h"
#include "import/AdifQso.h"
#include "import/ImportStore.h"
#include "store/QsoRecord.h"
#include "wsjtx/WsjtxMessage.h"
#include "wsjtx/WsjtxQso.h"

namespace {

void CheckQso(const CQsoRecord& qso) {
    const std::string* texts[] = {&qso.CALL, &qso.PTBL, &qso.HIS,  &qso.MY,   &qso.FREQ,
                                  &qso.MODE, &qso.GL,   &qso.CODE, &qso.NAME, &qso.QTH,
                                  &qso.QSL,  &qso.SEND, &qso.RCV,  &qso.REM1, &qso.REM2};
    for (const std::string* text : texts) fuzz::CheckText(*text, kImportTextBytes, "WSJT-X QSO");
    fuzz::Check(!qso.CALL.empty(), "WSJT-X QSO", "a QSO without a call sign was taken");
    fuzz::Check(qso.DATE.IsValid(), "WSJT-X QSO", "a QSO without a valid date was taken");
    fuzz::Check(WsjtxSameQso(qso, qso), "WsjtxSameQso", "a QSO is not the same as itself");
}

void Map(const CAdifRecord& record) {
    CQsoRecord qso;
    if (AdifToQso(record, "WSJT-X", qso).Taken()) CheckQso(qso);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> datagram(data, size);
    const CWsjtxRead read = WsjtxReadMessage(datagram);
    fuzz::Check(read.message.has_value() == read.refusal.empty(), "WsjtxReadMessage",
                "a datagram was both read and refused, or neither");
    fuzz::Check(!read.unknownType || !read.message, "WsjtxReadMessage",
                "a message of an unknown type was read");
    if (!read.message) return 0;
    fuzz::Check(read.message->schema >= 1 && read.message->schema <= kWsjtxListenerSchema,
                "WsjtxReadMessage", "a schema the listener does not speak was read");
    if (const auto* logged = std::get_if<CWsjtxQsoLogged>(&read.message->body)) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        if (logged->timeOn.ToUtc(y, mo, d, h, mi, s))
            fuzz::Check(mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h < 24 && mi < 60 && s < 60,
                        "CWsjtxDateTime::ToUtc", "a time out of its range");
        Map(WsjtxQsoRecord(*logged));
    } else if (const auto* adif = std::get_if<CWsjtxLoggedAdif>(&read.message->body)) {
        CAdifRecord record;
        std::string refusal;
        if (WsjtxAdifRecord(*adif, record, refusal))
            Map(record);
        else
            fuzz::Check(!refusal.empty(), "WsjtxAdifRecord", "a record refused without a reason");
    }
    return 0;
}
