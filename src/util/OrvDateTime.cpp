#include "util/OrvDateTime.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// days_from_civil(1899, 12, 30): the day count of the epoch relative to 1970-01-01.
constexpr std::int64_t kEpochFromUnixDays = -25569;
constexpr int kMinYear = 100;
constexpr int kMaxYear = 9999;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Proleptic Gregorian day number relative to 1970-01-01 (H. Hinnant's days_from_civil), exact
// for every year and free of the time zone that mktime would bring in.
std::int64_t DaysFromCivil(int year, int month, int day) {
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool PartsInRange(int year, int month, int day, int hour, int minute, int second) {
    return year >= kMinYear && year <= kMaxYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
           minute <= 59 && second >= 0 && second <= 59;
}

// Wide enough to hold every valid value; anything beyond cannot be a date and is refused before
// it reaches the integer conversion.
constexpr double kDaysLimit = 3.0e6;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads between minDigits and maxDigits decimal digits at pos.
bool ReadNumber(std::string_view text, std::size_t& pos, std::size_t minDigits,
                std::size_t maxDigits, int& value) {
    std::size_t count = 0;
    value = 0;
    while (pos < text.size() && IsDigit(text[pos]) && count < maxDigits) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    return count >= minDigits && (pos >= text.size() || !IsDigit(text[pos]));
}

}  // namespace

COrvDateTime::COrvDateTime(double days, DateTimeStatus status) : m_days(days), m_status(status) {
    if (!std::isfinite(days)) {
        // NaN would make the value unequal to itself.
        m_days = 0.0;
        if (m_status == valid) m_status = invalid;
        return;
    }
    Parts parts{};
    if (m_status == valid && !GetParts(parts)) m_status = invalid;
}

COrvDateTime::COrvDateTime(int year, int month, int day, int hour, int minute, int second) {
    SetDateTime(year, month, day, hour, minute, second);
}

COrvDateTime COrvDateTime::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) {
        return Invalid();
    }
    // A leap second reads as the last second of its minute.
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return COrvDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, second);
}

bool COrvDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    if (!PartsInRange(year, month, day, hour, minute, second)) {
        m_days = 0.0;
        m_status = invalid;
        return false;
    }
    const std::int64_t dayNumber = DaysFromCivil(year, month, day) - kEpochFromUnixDays;
    const double fraction = static_cast<double>(hour * 3600 + minute * 60 + second) /
                            static_cast<double>(kSecondsPerDay);
    const double whole = static_cast<double>(dayNumber);
    // Before the epoch the whole days count back while the time still counts forward.
    m_days = dayNumber >= 0 ? whole + fraction : whole - fraction;
    m_status = valid;
    return true;
}

COrvDateTime COrvDateTime::AddHours(int hours) const {
    Parts at{};
    if (!GetParts(at)) return *this;
    const std::int64_t total = static_cast<std::int64_t>(at.hour) + hours;
    const std::int64_t days = FloorDiv(total, 24);
    int year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(DaysFromCivil(at.year, at.month, at.day) + days, year, month, day);
    // A day past the years a date can hold makes the value invalid.
    return COrvDateTime(year, month, day, static_cast<int>(total - days * 24), at.minute,
                        at.second);
}

bool COrvDateTime::GetParts(Parts& parts) const {
    if (m_status != valid || !std::isfinite(m_days) || std::fabs(m_days) > kDaysLimit) {
        return false;
    }
    // Turn the split encoding into a plain linear day count: -1.25 (1899-12-29 06:00) is
    // -0.75 days from the epoch.
    const double whole = std::trunc(m_days);
    const double linear = m_days < 0.0 ? whole + (whole - m_days) : m_days;
    // Rounding the whole instant (not the fraction alone) lets 23:59:59.7 carry into the next
    // day and keeps 10:29:59.9999 from reading back as 10:29:59.
    const std::int64_t seconds =
        static_cast<std::int64_t>(std::llround(linear * static_cast<double>(kSecondsPerDay)));
    const std::int64_t dayNumber = FloorDiv(seconds, kSecondsPerDay);
    const auto secondOfDay = static_cast<int>(seconds - dayNumber * kSecondsPerDay);

    Parts result{};
    CivilFromDays(dayNumber + kEpochFromUnixDays, result.year, result.month, result.day);
    if (result.year < kMinYear || result.year > kMaxYear) return false;
    result.hour = secondOfDay / 3600;
    result.minute = secondOfDay / 60 % 60;
    result.second = secondOfDay % 60;
    parts = result;
    return true;
}

int COrvDateTime::GetYear() const {
    Parts parts{};
    return GetParts(parts) ? parts.year : -1;
}

int COrvDateTime::GetMonth() const {
    Parts parts{};
    return GetParts(parts) ? parts.month : -1;
}

int COrvDateTime::GetDay() const {
    Parts parts{};
    return GetParts(parts) ? parts.day : -1;
}

int COrvDateTime::GetHour() const {
    Parts parts{};
    return GetParts(parts) ? parts.hour : -1;
}

int COrvDateTime::GetMinute() const {
    Parts parts{};
    return GetParts(parts) ? parts.minute : -1;
}

int COrvDateTime::GetSecond() const {
    Parts parts{};
    return GetParts(parts) ? parts.second : -1;
}

std::string COrvDateTime::Format(const char* format) const {
    Parts parts{};
    if (format == nullptr || *format == '\0' || !GetParts(parts)) return {};

    // glibc writes %Y of the years 100 to 999 with three digits; the form and Parse want four.
    std::string pattern;
    const std::size_t length = std::strlen(format);
    pattern.reserve(length + 8);
    for (std::size_t i = 0; i < length; ++i) {
        if (format[i] == '%' && i + 1 < length) {
            if (format[i + 1] == 'Y') {
                const std::string digits = std::to_string(parts.year);
                pattern.append(4 - digits.size(), '0');
                pattern += digits;
                ++i;
                continue;
            }
            pattern += format[i];
            pattern += format[++i];
            continue;
        }
        pattern += format[i];
    }

    const std::int64_t unixDay = DaysFromCivil(parts.year, parts.month, parts.day);
    std::tm tm{};
    tm.tm_year = parts.year - 1900;
    tm.tm_mon = parts.month - 1;
    tm.tm_mday = parts.day;
    tm.tm_hour = parts.hour;
    tm.tm_min = parts.minute;
    tm.tm_sec = parts.second;
    // 1970-01-01 was a Thursday.
    tm.tm_wday = static_cast<int>(((unixDay % 7) + 11) % 7);
    tm.tm_yday = static_cast<int>(unixDay - DaysFromCivil(parts.year, 1, 1));
    tm.tm_isdst = -1;

    // strftime answers 0 both for a buffer too small and for an empty result, so the buffer
    // grows only up to a bound.
    const std::size_t limit = 4096 + pattern.size() * 64;
    for (std::size_t size = 64 + pattern.size() * 4; size <= limit; size *= 2) {
        std::vector<char> buffer(size);
        const std::size_t written =
            std::strftime(buffer.data(), buffer.size(), pattern.c_str(), &tm);
        if (written > 0) return std::string(buffer.data(), written);
    }
    return {};
}

COrvDateTime COrvDateTime::Parse(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    const std::string_view body = text.substr(begin, end - begin);

    // A two-digit year would need a guess at the century, so only four digits are taken.
    std::size_t pos = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    if (!ReadNumber(body, pos, 4, 4, year) || pos >= body.size()) return Invalid();
    const char separator = body[pos];
    if (separator != '-' && separator != '/') return Invalid();
    ++pos;
    if (!ReadNumber(body, pos, 1, 2, month)) return Invalid();
    if (pos >= body.size() || body[pos] != separator) return Invalid();
    ++pos;
    if (!ReadNumber(body, pos, 1, 2, day)) return Invalid();

    int hour = 0;
    int minute = 0;
    int second = 0;
    if (pos < body.size()) {
        if (!IsBlank(body[pos])) return Invalid();
        while (pos < body.size() && IsBlank(body[pos])) ++pos;
        if (!ReadNumber(body, pos, 1, 2, hour)) return Invalid();
        if (pos >= body.size() || body[pos] != ':') return Invalid();
        ++pos;
        if (!ReadNumber(body, pos, 1, 2, minute)) return Invalid();
        if (pos < body.size()) {
            if (body[pos] != ':') return Invalid();
            ++pos;
            if (!ReadNumber(body, pos, 1, 2, second)) return Invalid();
        }
        if (pos != body.size()) return Invalid();
    }

    COrvDateTime result;
    if (!result.SetDateTime(year, month, day, hour, minute, second)) return Invalid();
    return result;
}
