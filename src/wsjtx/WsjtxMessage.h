#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The datagrams WSJT-X, JTDX and compatible programs send to a logger: Qt's QDataStream in
// big-endian order behind a magic number and a schema number, then the type and the fields of
// one message. Only what a logger needs is read (Heartbeat, Status, QSO Logged, Close, Logged
// ADIF); any other type is answered as unknown. Every datagram comes from the network: each
// field is read only where the bytes hold it, and a message that does not fit is refused whole.

inline constexpr std::uint32_t kWsjtxMagic = 0xadbccbda;
// The schema a listener announces and answers in: 3 is Qt 5.4's stream format, the newest one.
inline constexpr std::uint32_t kWsjtxListenerSchema = 3;
// A UDP datagram holds no more; a larger one was cut by the socket and is refused.
inline constexpr std::size_t kWsjtxLargestDatagram = 65507;

enum class WsjtxType : std::uint32_t {
    heartbeat = 0,
    status = 1,
    qsoLogged = 5,
    close = 6,
    loggedAdif = 12,
};

// A QDateTime as the stream holds it: the Julian day, the milliseconds of that day, and whether
// the time is local (0), UTC (1) or at an offset from UTC (2, in seconds east).
struct CWsjtxDateTime {
    std::int64_t julianDay = 0;
    std::uint32_t msecs = 0;
    std::uint8_t timeSpec = 1;
    std::int32_t offsetSeconds = 0;
    bool valid = false;  // a date and a time that name an instant

    // The instant in UTC as year, month, day, hour, minute, second; false when not valid.
    // Local time is taken as Japan's, the time of the stations this program logs for.
    bool ToUtc(int& year, int& month, int& day, int& hour, int& minute, int& second) const;
};

struct CWsjtxHeartbeat {
    std::string id;
    std::uint32_t maximumSchema = 0;
    std::string version;
    std::string revision;
};

struct CWsjtxStatus {
    std::string id;
    std::uint64_t dialFrequency = 0;  // Hz
    std::string mode;
    std::string dxCall;
    std::string report;
    std::string txMode;
    bool txEnabled = false;
    bool transmitting = false;
    bool decoding = false;
    std::uint32_t rxDf = 0;
    std::uint32_t txDf = 0;
    std::string deCall;
    std::string deGrid;
    std::string dxGrid;
};

struct CWsjtxQsoLogged {
    std::string id;
    CWsjtxDateTime timeOff;
    std::string dxCall;
    std::string dxGrid;
    std::uint64_t txFrequency = 0;  // Hz: the dial plus the audio offset
    std::string mode;
    std::string reportSent;
    std::string reportReceived;
    std::string txPower;
    std::string comments;
    std::string name;
    CWsjtxDateTime timeOn;  // older programs send none: then timeOff
    std::string operatorCall;
    std::string myCall;
    std::string myGrid;
    std::string exchangeSent;
    std::string exchangeReceived;
    std::string propagationMode;
};

struct CWsjtxClose {
    std::string id;
};

struct CWsjtxLoggedAdif {
    std::string id;
    std::string adif;  // one ADIF record, with a header before it
};

struct CWsjtxMessage {
    std::uint32_t schema = 0;
    std::variant<CWsjtxHeartbeat, CWsjtxStatus, CWsjtxQsoLogged, CWsjtxClose, CWsjtxLoggedAdif>
        body;
};

// A datagram read: the message, or why it was not taken (in the operator's words).
struct CWsjtxRead {
    std::optional<CWsjtxMessage> message;
    std::string refusal;
    bool unknownType = false;  // a well-formed header of a type a logger does not read
};

CWsjtxRead WsjtxReadMessage(std::span<const std::uint8_t> datagram);

// The Heartbeat a listener answers with: its id, the schema it speaks, its version. Written in
// schema (the sender then speaks the lower of both).
std::vector<std::uint8_t> WsjtxHeartbeatReply(std::string_view id, std::uint32_t schema,
                                              std::string_view version);
