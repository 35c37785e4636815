#include "form/FieldConversions.h"

#include <limits>

#include "store/ExtRecordset.h"
#include "util/OrvString.h"

namespace {

constexpr const char* kDateFormat = "%Y-%m-%d";
constexpr const char* kTimeFormat = "%H:%M";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool InRange(char c, char first, char last) { return c >= first && c <= last; }

}  // namespace

int GetCallArea(std::string_view call, std::string_view suffix) {
    if (!suffix.empty() && IsDigit(suffix[0])) return suffix[0] - '0';
    if (call.size() <= 2) return -1;
    const char c0 = Upper(call[0]);
    const char c1 = Upper(call[1]);
    const char c2 = call[2];
    if (c0 == 'J') {
        if ((c1 == 'A' || InRange(c1, 'D', 'S')) && IsDigit(c2)) return c2 - '0';
        return -1;
    }
    if (c0 == '7') {
        if (c1 == 'J') return IsDigit(c2) ? c2 - '0' : -1;
        if (InRange(c1, 'K', 'N') && InRange(c2, '1', '4')) return 1;
        return -1;
    }
    return -1;
}

std::size_t SkipToNumberDigits(std::string_view text, bool& negative) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    std::size_t pos = 0;
    while (pos < text.size() && blank(text[pos])) ++pos;
    negative = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    return pos;
}

std::int32_t ParseQsoNumber(std::string_view text) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    bool negative = false;
    std::size_t pos = SkipToNumberDigits(text, negative);
    std::int64_t value = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        // Past the range the value only needs to stay past it.
        if (value <= kMax) value = value * 10 + (text[pos] - '0');
    }
    if (negative) value = -value;
    if (value > kMax) return static_cast<std::int32_t>(kMax);
    if (value < kMin) return static_cast<std::int32_t>(kMin);
    return static_cast<std::int32_t>(value);
}

std::string FormatQsoNumber(std::int32_t no) {
    return no == 0 ? std::string() : OrvFormat("%i", no);
}

CDateTimeTexts FormatQsoDate(const COrvDateTime& value) {
    if (!value.IsValid() || value.GetDays() == 0.0) return {};
    return {value.Format(kDateFormat), value.Format(kTimeFormat)};
}

COrvDateTime DateFromTexts(std::string_view date, std::string_view time) {
    return CExtRecordset::ParseDateAndTime(date, time);
}

COrvDateTime DateFromTexts(const CDateTimeTexts& texts) {
    return DateFromTexts(texts.date, texts.time);
}

bool FillEmptyDateTime(CDateTimeTexts& texts, const COrvDateTime& now) {
    const CDateTimeTexts before = texts;
    if (texts.date.empty()) texts.date = now.Format(kDateFormat);
    if (texts.time.empty()) texts.time = now.Format(kTimeFormat);
    return texts != before;
}

void OverwriteDateTime(CDateTimeTexts& texts, const COrvDateTime& now) {
    texts.date = now.Format(kDateFormat);
    texts.time = now.Format(kTimeFormat);
}
