#include "import/ThlRecord.h"

#include <algorithm>
#include <array>

#include "util/OrvString.h"
#include "util/OrvText.h"

namespace {

// Field offsets and widths within a record.
constexpr std::size_t kState = 0;
constexpr std::size_t kCall = 1, kCallWidth = 7;
constexpr std::size_t kPortable = 8, kPortableWidth = 3;
constexpr std::size_t kCode = 11, kCodeWidth = 6;
constexpr std::size_t kLocator = 17, kLocatorWidth = 6;
constexpr std::size_t kFreq = 23;
constexpr std::size_t kMode = 27, kModeWidth = 3;
constexpr std::size_t kName = 30, kNameWidth = 12;
constexpr std::size_t kQsl = 42, kSend = 43, kRcv = 44;
constexpr std::size_t kYear = 45, kMonth = 46, kDay = 47, kHour = 48, kMinute = 49;
constexpr std::size_t kHis = 50, kMy = 52;
constexpr std::size_t kTextOffset = 54;

constexpr unsigned char kUtcMark = 0x80;

// All zero: a deleted record with every field empty, whose zero month makes its date invalid.
constexpr std::array<unsigned char, CThlRecord::kLength> kNoRecord{};

constexpr bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr bool IsTrailByte(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// A fixed-width text field: up to the first NUL, blanks at both ends removed. The end is
// found by stepping over double-byte characters whole, as the decoder pairs them, so that no
// trail byte is taken for a blank of its own.
std::string FieldText(const unsigned char* field, std::size_t width) {
    const auto* end = std::find(field, field + width, 0);
    const auto* begin = field;
    while (begin < end && IsBlank(*begin)) ++begin;
    const auto* last = begin;  // the end of the last character that is not a blank
    for (const auto* p = begin; p < end;) {
        const bool pair = OrvIsCp932LeadByte(*p) && p + 1 < end && IsTrailByte(p[1]);
        const bool blank = !pair && IsBlank(*p);
        p += pair ? 2 : 1;
        if (!blank) last = p;
    }
    return OrvCp932ToUtf8(std::string_view(reinterpret_cast<const char*>(begin),
                                           static_cast<std::size_t>(last - begin)));
}

std::string ReportText(const unsigned char* report) {
    std::string text = OrvFormat("%u", static_cast<unsigned>(report[0]));
    // A NUL would end the text where it is appended.
    if (report[1] != ' ' && report[1] != 0) {
        const char c = static_cast<char>(report[1]);
        text += OrvCp932ToUtf8(std::string_view(&c, 1));
    }
    return text;
}

}  // namespace

CThlRecord::CThlRecord() : m_bytes(kNoRecord.data()) {}

bool CThlRecord::IsDeleted() const { return m_bytes[kState] != ' '; }

std::string CThlRecord::GetCall() const { return FieldText(m_bytes + kCall, kCallWidth); }
std::string CThlRecord::GetPortable() const {
    return FieldText(m_bytes + kPortable, kPortableWidth);
}
std::string CThlRecord::GetCode() const { return FieldText(m_bytes + kCode, kCodeWidth); }
std::string CThlRecord::GetLocator() const { return FieldText(m_bytes + kLocator, kLocatorWidth); }
std::string CThlRecord::GetMode() const { return FieldText(m_bytes + kMode, kModeWidth); }
std::string CThlRecord::GetName() const { return FieldText(m_bytes + kName, kNameWidth); }
std::string CThlRecord::GetQsl() const { return FieldText(m_bytes + kQsl, 1); }
std::string CThlRecord::GetSend() const { return FieldText(m_bytes + kSend, 1); }
std::string CThlRecord::GetRcv() const { return FieldText(m_bytes + kRcv, 1); }
std::string CThlRecord::GetHis() const { return ReportText(m_bytes + kHis); }
std::string CThlRecord::GetMy() const { return ReportText(m_bytes + kMy); }

// Older files keep the frequency as four characters; newer ones set bit 7 of the last byte and
// keep a 24-bit number of digits with the place of the point and a rule for trailing zeros.
std::string CThlRecord::GetFreq() const {
    const unsigned char* f = m_bytes + kFreq;
    constexpr std::size_t kWidth = 7;
    if ((f[3] & 0x80) == 0) {
        std::string chars(reinterpret_cast<const char*>(f), 4);
        std::replace(chars.begin(), chars.end(), '\0', ' ');  // keeps the seven places
        return OrvCp932ToUtf8(chars) + "   ";
    }
    const unsigned value = f[0] | unsigned{f[1]} << 8 | unsigned{f[2]} << 16;
    const unsigned control = f[3] & 0x7Fu;
    const std::size_t point = control & 7u;
    const unsigned zeros = control >> 3;
    std::string text = OrvFormat("%-7u", value).substr(0, kWidth);
    if (zeros < 4) {
        for (std::size_t i = kWidth - 1; i >= 4; --i) {
            if (text[i] == '0')
                text[i] = ' ';
            else if (text[i] != ' ')
                break;
        }
    } else if (zeros <= 5) {
        text[6] = ' ';
        if (zeros == 4) text[5] = ' ';
    }
    // A point at 7 would fall past the seven places, onto the string's terminator.
    if (point < kWidth) text[point] = '.';
    return text;
}

COrvDateTime CThlRecord::GetDateTime() const {
    const unsigned yearByte = m_bytes[kYear];
    const int year = (yearByte & 0x80) != 0 ? 2000 + static_cast<int>(yearByte & 0x7F)
                                            : 1900 + static_cast<int>(yearByte);
    const int month = m_bytes[kMonth];
    const int day = m_bytes[kDay];
    const int hour = m_bytes[kHour];
    const int minute = m_bytes[kMinute] & 0x7F;
    const COrvDateTime date(year, month, day, hour, minute, 0);
    if (!date.IsValid()) return COrvDateTime::Invalid();
    if ((m_bytes[kMinute] & kUtcMark) != 0) return date.AddHours(COrvDateTime::kJapanHoursFromUtc);
    return date;
}

std::uint32_t CThlRecord::GetTextOffset() const {
    const unsigned char* o = m_bytes + kTextOffset;
    return o[0] | std::uint32_t{o[1]} << 8 | std::uint32_t{o[2]} << 16 | std::uint32_t{o[3]} << 24;
}

std::string CThlTexts::GetQth() const { return Text(0); }
std::string CThlTexts::GetRem1() const { return Text(1); }
std::string CThlTexts::GetRem2() const { return Text(2); }

namespace {
constexpr std::size_t kLengths = 3;
}  // namespace

bool CThlTexts::IsCut() const {
    if (m_entry.empty()) return false;  // no entry at all
    if (m_entry.size() < kLengths) return true;
    return kLengths + std::size_t{m_entry[0]} + m_entry[1] + m_entry[2] > m_entry.size();
}

std::string CThlTexts::Text(std::size_t index) const {
    const auto length = [&](std::size_t i) -> std::size_t {
        return i < m_entry.size() ? m_entry[i] : 0;
    };
    std::size_t start = kLengths;
    for (std::size_t i = 0; i < index; ++i) start += length(i);
    if (start >= m_entry.size()) return {};
    const std::size_t available = std::min(length(index), m_entry.size() - start);
    const auto* begin = m_entry.data() + start;
    const auto* end = std::find(begin, begin + available, 0);
    std::string_view text(reinterpret_cast<const char*>(begin),
                          static_cast<std::size_t>(end - begin));
    // The end of the file may fall between the two bytes of a character: the text ends before it.
    if (available < length(index) && end == begin + available) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!OrvIsCp932LeadByte(static_cast<unsigned char>(text[i]))) continue;
            if (i + 1 == text.size()) {
                text = text.substr(0, i);
                break;
            }
            if (IsTrailByte(static_cast<unsigned char>(text[i + 1]))) ++i;
        }
    }
    return OrvCp932ToUtf8(text);
}
