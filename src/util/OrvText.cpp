#include "util/OrvText.h"

#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

constexpr char16_t kNoChar = 0xFFFF;       // a noncharacter: CP932 never decodes to it
constexpr std::uint16_t kNoCode = 0xFFFF;  // 0xFF is no CP932 lead byte
constexpr char32_t kReplacement = 0xFFFD;

constexpr bool IsCp932TrailByte(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

constexpr bool IsCp932SingleByte(unsigned char c) { return c <= 0x7F || (c >= 0xA1 && c <= 0xDF); }

// One unit of UTF-8 input: a well-formed character, or (length 1, valid false) a byte that
// does not start one. Overlong forms, surrogates and values above U+10FFFF are malformed.
struct Utf8Unit {
    char32_t cp;
    std::size_t length;
    bool valid;
};

Utf8Unit NextUtf8(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return {c, 1, true};
    std::size_t length;
    char32_t cp;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        cp = c & 0x0F;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        cp = c & 0x07;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return {0, 1, false};
    }
    if (i + length > s.size()) return {0, 1, false};
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char t = byte(i + k);
        const unsigned char lo = k == 1 ? low : 0x80;
        const unsigned char hi = k == 1 ? high : 0xBF;
        if (t < lo || t > hi) return {0, 1, false};
        cp = (cp << 6) | (t & 0x3F);
    }
    return {cp, length, true};
}

class CIconv {
public:
    CIconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CIconv() {
        if (Ok()) iconv_close(m_cd);
    }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;

    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts one complete character; false when iconv rejects it.
    bool Convert(std::string_view in, std::string& out) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[16];
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
            inLeft != 0)
            return false;
        if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
            return false;
        out.assign(buffer, static_cast<std::size_t>(outPtr - buffer));
        return true;
    }

private:
    iconv_t m_cd;
};

// The CP932 mapping, taken from glibc's iconv once and then used from memory: asking iconv for
// every character of a million-row log is far too slow.
class CCp932Tables {
public:
    CCp932Tables()
        : m_single(256, kNoChar), m_double(0x10000, kNoChar), m_encode(0x10000, kNoCode) {
        CIconv decoder("UTF-8", "CP932");
        CIconv encoder("CP932", "UTF-8");
        if (!decoder.Ok() || !encoder.Ok()) {
            // Without the gconv modules only ASCII can be trusted.
            std::fputs("Korvane: iconv has no CP932; non-ASCII text is replaced\n", stderr);
            for (char16_t c = 0; c < 0x80; ++c) {
                m_single[c] = c;
                m_encode[c] = c;
            }
            return;
        }
        std::string out;
        for (unsigned b = 0; b < 0x100; ++b) {
            if (!IsCp932SingleByte(static_cast<unsigned char>(b))) continue;
            const char in = static_cast<char>(b);
            m_single[b] = DecodeOne(decoder, std::string_view(&in, 1), out);
        }
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!OrvIsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (!IsCp932TrailByte(static_cast<unsigned char>(trail))) continue;
                const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                m_double[(lead << 8) | trail] = DecodeOne(decoder, std::string_view(in, 2), out);
            }
        }
        // Several codes decode to the same character (NEC and IBM extensions); iconv's own
        // choice for the way back is the one Windows makes. iconv also maps a few characters
        // one way only (U+301C WAVE DASH, U+2212 MINUS SIGN, U+00A5 and others that Linux
        // input methods produce), so every BMP character is asked, not just decoded ones.
        std::string in;
        for (char32_t cp = 0; cp < 0x10000; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF) continue;
            in.clear();
            OrvAppendUtf8(in, cp);
            if (!encoder.Convert(in, out)) continue;
            const std::uint16_t code = CodeOf(out);
            if (code != kNoCode && Decodes(code)) m_encode[cp] = code;
        }
        // Should iconv refuse a character it decodes, the lowest code of that character is used.
        for (unsigned code = 0; code < 0xFFFF; ++code) {
            const char16_t cp = code < 0x100 ? m_single[code] : m_double[code];
            if (cp != kNoChar && m_encode[cp] == kNoCode)
                m_encode[cp] = static_cast<std::uint16_t>(code);
        }
    }

    // The character of a single byte, or kNoChar.
    char16_t Single(unsigned char b) const { return m_single[b]; }
    // The character of a lead and trail byte, or kNoChar.
    char16_t Double(unsigned char lead, unsigned char trail) const {
        return m_double[(static_cast<unsigned>(lead) << 8) | trail];
    }
    // The CP932 code of a character (below 0x100: one byte), or kNoCode.
    std::uint16_t Encode(char32_t cp) const { return cp < 0x10000 ? m_encode[cp] : kNoCode; }

private:
    static char16_t DecodeOne(CIconv& decoder, std::string_view in, std::string& out) {
        if (!decoder.Convert(in, out) || out.empty()) return kNoChar;
        const Utf8Unit unit = NextUtf8(out, 0);
        if (!unit.valid || unit.length != out.size() || unit.cp >= 0xFFFF) return kNoChar;
        return static_cast<char16_t>(unit.cp);
    }

    static std::uint16_t CodeOf(const std::string& bytes) {
        if (bytes.size() == 1) return static_cast<unsigned char>(bytes[0]);
        if (bytes.size() == 2 && OrvIsCp932LeadByte(static_cast<unsigned char>(bytes[0])))
            return static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[0]) << 8) |
                                              static_cast<unsigned char>(bytes[1]));
        return kNoCode;
    }

    bool Decodes(std::uint16_t code) const {
        return (code < 0x100 ? m_single[code] : m_double[code]) != kNoChar;
    }

    std::vector<char16_t> m_single;
    std::vector<char16_t> m_double;
    std::vector<std::uint16_t> m_encode;
};

const CCp932Tables& Tables() {
    static const CCp932Tables tables;
    return tables;
}

// The number of CP932 bytes (1 or 2) the UTF-8 unit becomes.
std::size_t Cp932Size(const CCp932Tables& tables, const Utf8Unit& unit) {
    if (!unit.valid) return 1;
    const std::uint16_t code = tables.Encode(unit.cp);
    return code != kNoCode && code >= 0x100 ? 2 : 1;
}

// The length of the CP932 unit at i: 2 for a lead byte followed by a byte in the trail range
// (even an undefined pair is one character), otherwise 1.
std::size_t Cp932UnitLength(std::string_view s, std::size_t i) {
    return OrvIsCp932LeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
                   IsCp932TrailByte(static_cast<unsigned char>(s[i + 1]))
               ? 2
               : 1;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string OrvCp932ToUtf8(std::string_view cp932) {
    const CCp932Tables& tables = Tables();
    std::string out;
    out.reserve(cp932.size() + cp932.size() / 2);
    for (std::size_t i = 0; i < cp932.size();) {
        const std::size_t length = Cp932UnitLength(cp932, i);
        const auto first = static_cast<unsigned char>(cp932[i]);
        const char16_t c = length == 2
                               ? tables.Double(first, static_cast<unsigned char>(cp932[i + 1]))
                               : tables.Single(first);
        OrvAppendUtf8(out, c == kNoChar ? kReplacement : c);
        i += length;
    }
    return out;
}

std::string OrvUtf8ToCp932(std::string_view utf8) {
    const CCp932Tables& tables = Tables();
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Unit unit = NextUtf8(utf8, i);
        i += unit.length;
        const std::uint16_t code = unit.valid ? tables.Encode(unit.cp) : kNoCode;
        if (code == kNoCode) {
            out += '?';
        } else if (code < 0x100) {
            out += static_cast<char>(code);
        } else {
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        }
    }
    return out;
}

std::size_t OrvCp932Length(std::string_view utf8) {
    const CCp932Tables& tables = Tables();
    std::size_t length = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Unit unit = NextUtf8(utf8, i);
        i += unit.length;
        length += Cp932Size(tables, unit);
    }
    return length;
}

std::string OrvCutCp932(std::string_view utf8, std::size_t maxBytes) {
    const CCp932Tables& tables = Tables();
    std::size_t length = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const Utf8Unit unit = NextUtf8(utf8, i);
        const std::size_t size = Cp932Size(tables, unit);
        if (length + size > maxBytes) break;
        length += size;
        i += unit.length;
    }
    return std::string(utf8.substr(0, i));
}

std::size_t OrvCp932CutPosition(std::string_view cp932, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < cp932.size()) {
        const std::size_t length = Cp932UnitLength(cp932, i);
        if (i + length > maxBytes) break;
        i += length;
    }
    return i;
}

std::string OrvCutUtf8(std::string_view utf8, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t length = NextUtf8(utf8, i).length;
        if (i + length > maxBytes) break;
        i += length;
    }
    return std::string(utf8.substr(0, i));
}

bool OrvIsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Unit unit = NextUtf8(text, i);
        if (!unit.valid) return false;
        i += unit.length;
    }
    return true;
}

std::string OrvAsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

std::string OrvAsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

bool OrvEqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

std::int32_t OrvLeadingInt(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::int64_t value = 0;
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        if (value > limit) value = limit;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        value = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

void OrvAppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
