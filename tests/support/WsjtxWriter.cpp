#include "support/WsjtxWriter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The Julian day of a date of the Gregorian calendar.
std::int64_t JulianDay(int year, int month, int day) {
    const int a = (14 - month) / 12;
    const std::int64_t y = year + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

std::string Field(const char* name, const std::string& value) {
    return "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + value + " ";
}

std::string AsciiOnly(const std::string& text) {
    std::string ascii;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ascii += static_cast<char>(c);
        } else if ((c & 0xc0) != 0x80) {
            ascii += '?';  // one for each character, at its first byte
        }
    }
    return ascii;
}

}  // namespace

CWsjtxWriter::CWsjtxWriter(std::uint32_t type, std::uint32_t schema) {
    U32(0xadbccbda);
    U32(schema);
    U32(type);
}

CWsjtxWriter& CWsjtxWriter::U8(std::uint8_t v) {
    m_bytes.push_back(v);
    return *this;
}

CWsjtxWriter& CWsjtxWriter::U32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        m_bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    return *this;
}

CWsjtxWriter& CWsjtxWriter::U64(std::uint64_t v) {
    U32(static_cast<std::uint32_t>(v >> 32));
    return U32(static_cast<std::uint32_t>(v));
}

CWsjtxWriter& CWsjtxWriter::Utf8(std::string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    return *this;
}

CWsjtxWriter& CWsjtxWriter::DateTime(int year, int month, int day, int hour, int minute, int second,
                                     std::uint8_t timeSpec, std::int32_t offsetSeconds) {
    U64(static_cast<std::uint64_t>(JulianDay(year, month, day)));
    U32(static_cast<std::uint32_t>(((hour * 60 + minute) * 60 + second) * 1000));
    U8(timeSpec);
    if (timeSpec == 2) U32(static_cast<std::uint32_t>(offsetSeconds));
    return *this;
}

CWsjtxBytes WsjtxQsoLogged(const CWsjtxTestQso& q, std::uint32_t schema, std::string_view id) {
    CWsjtxWriter w(5, schema);
    w.Utf8(id)
        .DateTime(q.year, q.month, q.day, q.hour, q.minute, q.second)
        .Utf8(q.call)
        .Utf8(q.grid)
        .U64(q.txHz)
        .Utf8(q.mode)
        .Utf8(q.sent)
        .Utf8(q.received)
        .Utf8(q.power)
        .Utf8(q.comments)
        .Utf8(q.name)
        .DateTime(q.year, q.month, q.day, q.hour, q.minute, q.second)
        .Utf8("")        // operator call
        .Utf8("JA1ABC")  // my call
        .Utf8("PM95")    // my grid
        .Utf8("")        // exchange sent
        .Utf8("")        // exchange received
        .Utf8("");       // propagation mode
    return w.Bytes();
}

std::string WsjtxAdifOf(const CWsjtxTestQso& q) {
    char date[16];
    char time[16];
    char freq[32];
    std::snprintf(date, sizeof date, "%04d%02d%02d", q.year, q.month, q.day);
    std::snprintf(time, sizeof time, "%02d%02d%02d", q.hour, q.minute, q.second);
    std::snprintf(freq, sizeof freq, "%.6f", static_cast<double>(q.txHz) / 1e6);
    std::string mode = q.mode;
    std::string submode;
    if (mode == "FT4") {
        mode = "MFSK";
        submode = "FT4";
    }
    std::string record =
        Field("call", q.call) + Field("gridsquare", q.grid) + Field("mode", mode) +
        (submode.empty() ? "" : Field("submode", submode)) + Field("rst_sent", q.sent) +
        Field("rst_rcvd", q.received) + Field("qso_date", date) + Field("time_on", time) +
        Field("qso_date_off", date) + Field("time_off", time) + Field("band", "20m") +
        Field("freq", freq) + Field("station_callsign", "JA1ABC") + Field("my_gridsquare", "PM95") +
        Field("tx_pwr", q.power);
    if (!q.comments.empty()) record += Field("comment", AsciiOnly(q.comments));
    if (!q.name.empty()) record += Field("name", AsciiOnly(q.name));
    return "\n<adif_ver:5>3.1.0\n<programid:6>WSJT-X\n<EOH>\n" + record + "<EOR>";
}

CWsjtxBytes WsjtxLoggedAdif(const CWsjtxTestQso& qso, std::uint32_t schema, std::string_view id) {
    CWsjtxWriter w(12, schema);
    w.Utf8(id).Utf8(WsjtxAdifOf(qso));
    return w.Bytes();
}

CWsjtxBytes WsjtxHeartbeat(std::uint32_t maximumSchema, std::uint32_t schema, std::string_view id) {
    CWsjtxWriter w(0, schema);
    w.Utf8(id).U32(maximumSchema).Utf8("2.6.1").Utf8("");
    return w.Bytes();
}

CWsjtxBytes WsjtxStatus(std::string_view dxCall, std::uint64_t dialHz, std::string_view mode,
                        std::string_view dxGrid, std::uint32_t schema) {
    CWsjtxWriter w(1, schema);
    w.Utf8("WSJT-X")
        .U64(dialHz)
        .Utf8(mode)
        .Utf8(dxCall)
        .Utf8("-10")  // report
        .Utf8(mode)   // Tx mode
        .Bool(false)  // Tx enabled
        .Bool(false)  // transmitting
        .Bool(true)   // decoding
        .U32(1200)    // Rx DF
        .U32(1500)    // Tx DF
        .Utf8("JA1ABC")
        .Utf8("PM95")
        .Utf8(dxGrid)
        .Bool(false)  // Tx watchdog
        .NullUtf8()   // sub-mode
        .Bool(false)  // fast mode
        .U8(0)        // special operation mode
        .U32(0xffffffffu)
        .U32(15)  // T/R period
        .Utf8("Default")
        .Utf8("");
    return w.Bytes();
}

CWsjtxBytes WsjtxClose(std::string_view id) {
    CWsjtxWriter w(6, 2);
    w.Utf8(id);
    return w.Bytes();
}

bool WsjtxSendDatagram(const CWsjtxBytes& datagram, int port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const ssize_t sent = sendto(fd, datagram.data(), datagram.size(), 0,
                                reinterpret_cast<const sockaddr*>(&to), sizeof to);
    close(fd);
    return sent == static_cast<ssize_t>(datagram.size());
}

int WsjtxFreePort() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    int port = 0;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) == 0)
        port = ntohs(at.sin_port);
    close(fd);
    return port;
}
