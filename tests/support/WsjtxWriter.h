#pragma once

// The messages WSJT-X and its kin send, written as their published protocol describes them
// (Qt's QDataStream, big-endian: a magic number, the schema, the type, the fields), for the
// tests of the listener and the live logging. Also a message cut or changed at will.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using CWsjtxBytes = std::vector<std::uint8_t>;

class CWsjtxWriter {
public:
    // A message of that type: its header written.
    CWsjtxWriter(std::uint32_t type, std::uint32_t schema = 2);
    // Only the bytes given, nothing before them.
    CWsjtxWriter() = default;

    CWsjtxWriter& U8(std::uint8_t v);
    CWsjtxWriter& U32(std::uint32_t v);
    CWsjtxWriter& U64(std::uint64_t v);
    CWsjtxWriter& Bool(bool v) { return U8(v ? 1 : 0); }
    // A QByteArray of UTF-8: its length, then its bytes.
    CWsjtxWriter& Utf8(std::string_view text);
    CWsjtxWriter& NullUtf8() { return U32(0xffffffffu); }
    // A QDateTime: the Julian day (qint64), the milliseconds of the day, the time spec
    // (0 local, 1 UTC, 2 offset), and for 2 the offset in seconds.
    CWsjtxWriter& DateTime(int year, int month, int day, int hour, int minute, int second,
                           std::uint8_t timeSpec = 1, std::int32_t offsetSeconds = 0);

    const CWsjtxBytes& Bytes() const { return m_bytes; }

private:
    CWsjtxBytes m_bytes;
};

// A QSO as WSJT-X's Log QSO window holds it; times in UTC.
struct CWsjtxTestQso {
    std::string call = "JA1XYZ";
    std::string grid = "PM95";
    std::uint64_t txHz = 14075500;  // the dial 14.074 MHz and 1500 Hz of audio
    std::string mode = "FT8";
    std::string sent = "-10";
    std::string received = "-12";
    std::string power = "50";
    std::string comments;
    std::string name;
    int year = 2024, month = 5, day = 1, hour = 10, minute = 30, second = 15;
};

// Message 5, QSO Logged, with every field of the newest version; time on and off the same.
CWsjtxBytes WsjtxQsoLogged(const CWsjtxTestQso& qso, std::uint32_t schema = 2,
                           std::string_view id = "WSJT-X");
// Message 12, Logged ADIF, with the record WsjtxAdifOf writes.
CWsjtxBytes WsjtxLoggedAdif(const CWsjtxTestQso& qso, std::uint32_t schema = 2,
                            std::string_view id = "WSJT-X");
// The ADIF text of the QSO as WSJT-X writes it: a header, one record, each character that is
// not ASCII as "?".
std::string WsjtxAdifOf(const CWsjtxTestQso& qso);
// Message 0, Heartbeat.
CWsjtxBytes WsjtxHeartbeat(std::uint32_t maximumSchema = 3, std::uint32_t schema = 2,
                           std::string_view id = "WSJT-X");
// Message 1, Status, with the fields of the newest version.
CWsjtxBytes WsjtxStatus(std::string_view dxCall, std::uint64_t dialHz = 14074000,
                        std::string_view mode = "FT8", std::string_view dxGrid = "",
                        std::uint32_t schema = 2);
// Message 6, Close.
CWsjtxBytes WsjtxClose(std::string_view id = "WSJT-X");

// Sends the datagram to 127.0.0.1:port from a socket of its own; false when it could not.
bool WsjtxSendDatagram(const CWsjtxBytes& datagram, int port);
// A UDP port of 127.0.0.1 free now.
int WsjtxFreePort();
