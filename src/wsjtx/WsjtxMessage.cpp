#include "wsjtx/WsjtxMessage.h"

#include <limits>

namespace {

// The protocol's texts are UTF-8, but a datagram may hold any bytes: a sequence that is not
// UTF-8 becomes U+FFFD, as undecodable bytes of a file do, so that every text the log gets is
// whole UTF-8.
std::string WholeUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xc2 && lead <= 0xdf ? 2
                             : lead >= 0xe0 && lead <= 0xef ? 3
                             : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                            : 0;
        char32_t code = length == 1   ? lead
                        : length == 2 ? lead & 0x1f
                        : length == 3 ? lead & 0x0f
                                      : lead & 0x07;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = i + k < bytes.size() ? static_cast<unsigned char>(bytes[i + k]) : 0;
            if ((next & 0xc0) != 0x80) {
                length = 0;
                break;
            }
            code = (code << 6) | (next & 0x3f);
        }
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (length == 0 || code < smallest[length] || code > 0x10ffff ||
            (code >= 0xd800 && code <= 0xdfff)) {
            text += "\xef\xbf\xbd";
            ++i;
            continue;
        }
        text.append(bytes.substr(i, length));
        i += length;
    }
    return text;
}

// Reads the stream's big-endian fields; the first field that the bytes do not hold whole stops
// every later read.
class CStreamReader {
public:
    explicit CStreamReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_at == m_bytes.size(); }

    template <class T>
    bool Unsigned(T& value) {
        if (!m_ok || m_bytes.size() - m_at < sizeof(T)) return m_ok = false;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) v = (v << 8) | m_bytes[m_at + i];
        m_at += sizeof(T);
        value = static_cast<T>(v);
        return true;
    }
    bool Bool(bool& value) {
        std::uint8_t byte = 0;
        if (!Unsigned(byte)) return false;
        value = byte != 0;
        return true;
    }
    // A QByteArray holding UTF-8: its length, then its bytes; 0xffffffff is the null array.
    bool Utf8(std::string& value) {
        std::uint32_t length = 0;
        if (!Unsigned(length)) return false;
        value.clear();
        if (length == 0xffffffffu) return true;
        if (m_bytes.size() - m_at < length) return m_ok = false;
        value = WholeUtf8(
            std::string_view(reinterpret_cast<const char*>(m_bytes.data() + m_at), length));
        m_at += length;
        return true;
    }
    bool DateTime(CWsjtxDateTime& value) {
        std::uint64_t day = 0;
        if (!Unsigned(day) || !Unsigned(value.msecs) || !Unsigned(value.timeSpec)) return false;
        value.julianDay = static_cast<std::int64_t>(day);
        if (value.timeSpec == 2) {
            std::uint32_t offset = 0;
            if (!Unsigned(offset)) return false;
            value.offsetSeconds = static_cast<std::int32_t>(offset);
        } else if (value.timeSpec > 2) {
            // A named time zone follows, whose form the sender's Qt decides: not read.
            return m_ok = false;
        }
        // Qt writes a null date as the smallest day and a null time as 0xffffffff ms.
        value.valid = value.julianDay > 0 && value.julianDay < 5373484 /* 9999-12-31 */ &&
                      value.msecs < 86400000u && value.offsetSeconds > -86400 &&
                      value.offsetSeconds < 86400;
        return true;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
    bool m_ok = true;
};

bool ReadStatus(CStreamReader& in, CWsjtxStatus& s) {
    if (!in.Utf8(s.id) || !in.Unsigned(s.dialFrequency) || !in.Utf8(s.mode) || !in.Utf8(s.dxCall) ||
        !in.Utf8(s.report) || !in.Utf8(s.txMode) || !in.Bool(s.txEnabled) ||
        !in.Bool(s.transmitting))
        return false;
    // Decoding and what follows came with later versions; the rest (the watchdog, sub-mode,
    // special operation and configuration) is not a logger's.
    using Read = bool (*)(CStreamReader&, CWsjtxStatus&);
    for (const Read read : {+[](CStreamReader&r, CWsjtxStatus&t) { return r.Bool(t.decoding); },
                            +[](CStreamReader&r, CWsjtxStatus&t) { return r.Unsigned(t.rxDf); },
                            +[](CStreamReader&r, CWsjtxStatus&t) { return r.Unsigned(t.txDf); },
                            +[](CStreamReader&r, CWsjtxStatus&t) { return r.Utf8(t.deCall); },
                            +[](CStreamReader&r, CWsjtxStatus&t) { return r.Utf8(t.deGrid); },
                            +[](CStreamReader&r, CWsjtxStatus&t) { return r.Utf8(t.dxGrid); }}) {
        if (in.AtEnd()) break;
        if (!read(in, s)) return false;
    }
    return in.Ok();
}

bool ReadQsoLogged(CStreamReader& in, CWsjtxQsoLogged& q) {
    if (!in.Utf8(q.id) || !in.DateTime(q.timeOff) || !in.Utf8(q.dxCall) || !in.Utf8(q.dxGrid) ||
        !in.Unsigned(q.txFrequency) || !in.Utf8(q.mode) || !in.Utf8(q.reportSent) ||
        !in.Utf8(q.reportReceived) || !in.Utf8(q.txPower) || !in.Utf8(q.comments) ||
        !in.Utf8(q.name))
        return false;
    q.timeOn = q.timeOff;
    using Read = bool (*)(CStreamReader&, CWsjtxQsoLogged&);
    for (const Read read : {
             +[](CStreamReader&r, CWsjtxQsoLogged&t) { return r.DateTime(t.timeOn); },
             +[](CStreamReader&r, CWsjtxQsoLogged&t) { return r.Utf8(t.operatorCall); },
             +[](CStreamReader&r, CWsjtxQsoLogged&t) { return r.Utf8(t.myCall); },
             +[](CStreamReader&r, CWsjtxQsoLogged&t) { return r.Utf8(t.myGrid); },
             +[](CStreamReader&r, CWsjtxQsoLogged&t) { return r.Utf8(t.exchangeSent); },
             +[](CStreamReader&r, CWsjtxQsoLogged&t) { return r.Utf8(t.exchangeReceived); },
             +[](CStreamReader&r, CWsjtxQsoLogged&t) { return r.Utf8(t.propagationMode); },
         }) {
        if (in.AtEnd()) break;
        if (!read(in, q)) return false;
    }
    return in.Ok();
}

// The civil date of a Julian day (Fliegel and Van Flandern), valid for every day after 4713 BC.
void CivilDate(std::int64_t jd, int& year, int& month, int& day) {
    std::int64_t l = jd + 68569;
    const std::int64_t n = 4 * l / 146097;
    l -= (146097 * n + 3) / 4;
    const std::int64_t i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    const std::int64_t j = 80 * l / 2447;
    day = static_cast<int>(l - 2447 * j / 80);
    l = j / 11;
    month = static_cast<int>(j + 2 - 12 * l);
    year = static_cast<int>(100 * (n - 49) + i + l);
}

class CStreamWriter {
public:
    template <class T>
    void Unsigned(T value) {
        for (int shift = 8 * (static_cast<int>(sizeof(T)) - 1); shift >= 0; shift -= 8)
            m_bytes.push_back(
                static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> shift));
    }
    void Utf8(std::string_view text) {
        Unsigned(static_cast<std::uint32_t>(text.size()));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    }
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace

bool CWsjtxDateTime::ToUtc(int& year, int& month, int& day, int& hour, int& minute,
                           int& second) const {
    if (!valid) return false;
    std::int64_t seconds = static_cast<std::int64_t>(msecs / 1000);
    if (timeSpec == 0) seconds -= 9 * 3600;
    if (timeSpec == 2) seconds -= offsetSeconds;
    std::int64_t jd = julianDay;
    while (seconds < 0) {
        seconds += 86400;
        --jd;
    }
    while (seconds >= 86400) {
        seconds -= 86400;
        ++jd;
    }
    CivilDate(jd, year, month, day);
    hour = static_cast<int>(seconds / 3600);
    minute = static_cast<int>(seconds / 60 % 60);
    second = static_cast<int>(seconds % 60);
    return year >= 1 && year <= 9999;
}

CWsjtxRead WsjtxReadMessage(std::span<const std::uint8_t> datagram) {
    CWsjtxRead read;
    if (datagram.size() > kWsjtxLargestDatagram) {
        read.refusal = "大きすぎるﾃﾞｰﾀｸﾞﾗﾑを受け取りませんでした。";
        return read;
    }
    CStreamReader in(datagram);
    std::uint32_t magic = 0, schema = 0, type = 0;
    if (!in.Unsigned(magic) || magic != kWsjtxMagic) {
        read.refusal = "WSJT-X のﾒｯｾｰｼﾞではないﾃﾞｰﾀｸﾞﾗﾑを受け取りませんでした。";
        return read;
    }
    if (!in.Unsigned(schema) || schema < 1 || schema > kWsjtxListenerSchema) {
        read.refusal = "知らないｽｷｰﾏのﾒｯｾｰｼﾞを受け取りませんでした。";
        return read;
    }
    if (!in.Unsigned(type)) {
        read.refusal = "種類のないﾒｯｾｰｼﾞを受け取りませんでした。";
        return read;
    }
    CWsjtxMessage message;
    message.schema = schema;
    bool whole = false;
    switch (static_cast<WsjtxType>(type)) {
        case WsjtxType::heartbeat: {
            CWsjtxHeartbeat h;
            whole = in.Utf8(h.id) && in.Unsigned(h.maximumSchema) &&
                    (in.AtEnd() || (in.Utf8(h.version) && (in.AtEnd() || in.Utf8(h.revision))));
            message.body = std::move(h);
            break;
        }
        case WsjtxType::status: {
            CWsjtxStatus s;
            whole = ReadStatus(in, s);
            message.body = std::move(s);
            break;
        }
        case WsjtxType::qsoLogged: {
            CWsjtxQsoLogged q;
            whole = ReadQsoLogged(in, q);
            message.body = std::move(q);
            break;
        }
        case WsjtxType::close: {
            CWsjtxClose c;
            whole = in.Utf8(c.id);
            message.body = std::move(c);
            break;
        }
        case WsjtxType::loggedAdif: {
            CWsjtxLoggedAdif a;
            whole = in.Utf8(a.id) && in.Utf8(a.adif);
            message.body = std::move(a);
            break;
        }
        default:
            read.unknownType = true;
            read.refusal = "記録に使わない種類のﾒｯｾｰｼﾞです。";
            return read;
    }
    if (!whole) {
        read.refusal = "壊れたﾒｯｾｰｼﾞを受け取りませんでした。";
        return read;
    }
    read.message = std::move(message);
    return read;
}

std::vector<std::uint8_t> WsjtxHeartbeatReply(std::string_view id, std::uint32_t schema,
                                              std::string_view version) {
    CStreamWriter out;
    out.Unsigned(kWsjtxMagic);
    out.Unsigned(schema);
    out.Unsigned(static_cast<std::uint32_t>(WsjtxType::heartbeat));
    out.Utf8(id);
    out.Unsigned(kWsjtxListenerSchema);
    out.Utf8(version);
    out.Utf8("");
    return out.Take();
}
