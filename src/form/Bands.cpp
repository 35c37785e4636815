#include "form/Bands.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <system_error>

#include "form/FieldConversions.h"
#include "toolkit/db/dialect/AccessSql.h"

namespace {

struct CBandRow {
    double below;  // the row takes frequencies under this value
    const char* pattern;
};

// Rows 1 to 16 by their upper bound; everything from 10000 MHz up is row 17.
constexpr std::array<CBandRow, 16> kBandRows{{
    {3.5, "1.9%"},
    {3.7, "3.5%"},
    {7.0, "3.[78]%"},
    {10.0, "7.%"},
    {14.0, "10.%"},
    {18.0, "14.%"},
    {21.0, "18.%"},
    {24.0, "21.%"},
    {28.0, "24.%"},
    {50.0, "2[89].%"},
    {144.0, "5[0-3].%"},
    {430.0, "14[45].%"},
    {1200.0, "43%"},
    {2400.0, "12%"},
    {5600.0, "24[0-4]%"},
    {10000.0, "5[678]%"},
}};
constexpr const char* kTopBandPattern = "10[012]%";
constexpr int kTopBandIndex = static_cast<int>(kBandRows.size()) + 1;
static_assert(kTopBandIndex == kBandCount);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The longest leading decimal number of the text: blanks, optional sign, digits with at most
// one point (at least one digit), optional exponent. No such number reads as 0. Written by
// hand rather than with strtod so that neither the locale's decimal point nor "inf", "nan"
// or hexadecimal forms can creep in.
double ReadLeadingNumber(std::string_view text) {
    bool negative = false;
    std::size_t pos = SkipToNumberDigits(text, negative);
    const std::size_t start = pos;
    // Significant integer digits and the zeros after the point before the first significant
    // one: the decimal magnitude that tells an overflow from an underflow.
    long long integerDigits = 0;
    long long fractionZeros = 0;
    bool fractionSignificant = false;
    std::size_t digits = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos, ++digits) {
        if (integerDigits > 0 || text[pos] != '0') ++integerDigits;
    }
    if (pos < text.size() && text[pos] == '.') {
        for (++pos; pos < text.size() && IsDigit(text[pos]); ++pos, ++digits) {
            if (text[pos] != '0') fractionSignificant = true;
            if (!fractionSignificant) ++fractionZeros;
        }
    }
    if (digits == 0) return 0.0;
    const long long magnitude = integerDigits > 0 ? integerDigits - 1 : -(fractionZeros + 1);

    std::size_t end = pos;
    long long exponent = 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t e = pos + 1;
        bool negativeExponent = false;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) {
            negativeExponent = text[e] == '-';
            ++e;
        }
        if (e < text.size() && IsDigit(text[e])) {
            for (; e < text.size() && IsDigit(text[e]); ++e) {
                if (exponent < 1000000) exponent = exponent * 10 + (text[e] - '0');
            }
            if (negativeExponent) exponent = -exponent;
            end = e;
        }
    }

    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, value);
    if (ec == std::errc::result_out_of_range) {
        value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc{} || ptr != text.data() + end) {
        return 0.0;
    }
    return negative ? -value : value;
}

}  // namespace

int GetBandIndex(double mhz) {
    if (mhz == 0.0 || std::isnan(mhz)) return 0;
    for (std::size_t i = 0; i < kBandRows.size(); ++i) {
        if (mhz < kBandRows[i].below) return static_cast<int>(i) + 1;
    }
    return kTopBandIndex;
}

int GetBandIndexOfText(std::string_view frequency) {
    return GetBandIndex(ReadLeadingNumber(frequency));
}

std::optional<std::string> GetBandPattern(std::optional<std::string_view> frequency) {
    if (!frequency) return std::nullopt;
    const int index = GetBandIndex(ReadLeadingNumber(*frequency));
    if (index == 0) return std::nullopt;
    if (index == kTopBandIndex) return std::string(kTopBandPattern);
    return std::string(kBandRows[static_cast<std::size_t>(index - 1)].pattern);
}

std::optional<std::string> GetBandPatternOfIndex(int index) {
    if (index < 1 || index > kTopBandIndex) return std::nullopt;
    if (index == kTopBandIndex) return std::string(kTopBandPattern);
    return std::string(kBandRows[static_cast<std::size_t>(index - 1)].pattern);
}

int GetStoredBandIndex(std::string_view storedFrequency) {
    for (int index = 1; index <= kTopBandIndex; ++index)
        if (SqlLikeMatch(*GetBandPatternOfIndex(index), storedFrequency)) return index;
    return 0;
}

std::string_view GetBandName(int index) {
    static constexpr std::array<std::string_view, kTopBandIndex> kNames{
        "1.9", "3.5", "3.8", "7",   "10",   "14",   "18",   "21", "24",
        "28",  "50",  "144", "430", "1200", "2400", "5600", "10G"};
    if (index < 1 || index > kTopBandIndex) return {};
    return kNames[static_cast<std::size_t>(index - 1)];
}
