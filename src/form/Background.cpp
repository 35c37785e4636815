#include "form/Background.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "form/FormRules.h"

namespace {

double RelativeLuminance(const CRgb& c) {
    const auto linear = [](int component) {
        const double v = std::clamp(component, 0, 255) / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

}  // namespace

double ContrastRatio(const CRgb& a, const CRgb& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool TextReads(const CRgb& text, const CRgb& ground) { return ContrastRatio(text, ground) >= 4.5; }

CRgb ColorComponents(int color) {
    const auto bits = static_cast<std::uint32_t>(color);
    return {static_cast<int>(bits & 0xFFu), static_cast<int>((bits >> 8) & 0xFFu),
            static_cast<int>((bits >> 16) & 0xFFu)};
}

namespace {

int Byte(int component) { return ((component % 256) + 256) % 256; }

// start + trunc(k × (end − start) / 64): C++ division truncates toward zero, as the bands must.
int BandComponent(int start, int end, int band) {
    return start + band * (end - start) / kBackgroundBands;
}

int BandEdge(int band, int size) {
    return static_cast<int>(static_cast<long long>(band) * size / kBackgroundBands);
}

}  // namespace

int ColorOfComponents(const CRgb& rgb) {
    return Byte(rgb.red) + 256 * Byte(rgb.green) + 65536 * Byte(rgb.blue);
}

bool IsStandardBackground(int type) { return type == backgroundNone; }

std::vector<CBackgroundFill> BackgroundFills(int type, int startColor, int endColor, int width,
                                             int height) {
    std::vector<CBackgroundFill> fills;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    const CRgb start = ColorComponents(startColor);
    const CRgb end = ColorComponents(endColor);
    switch (type) {
        case backgroundSolid:
            fills.push_back({0, 0, width, height, start});
            break;
        case backgroundTopToBottom:
        case backgroundLeftToRight:
            fills.reserve(kBackgroundBands);
            for (int k = 0; k < kBackgroundBands; ++k) {
                const CRgb color{BandComponent(start.red, end.red, k),
                                 BandComponent(start.green, end.green, k),
                                 BandComponent(start.blue, end.blue, k)};
                if (type == backgroundTopToBottom)
                    fills.push_back(
                        {0, BandEdge(k, height), width, BandEdge(k + 1, height), color});
                else
                    fills.push_back({BandEdge(k, width), 0, BandEdge(k + 1, width), height, color});
            }
            break;
        default:
            break;  // none, and a type the program does not paint
    }
    return fills;
}

FormControlColors FormControlColorsOf(int control, int backgroundType, bool locked) {
    if (control == ctlNo) return FormControlColors::standard;
    if (IsRingField(control))
        return locked ? FormControlColors::lockedRow : FormControlColors::blackOnWhite;
    return backgroundType == backgroundNone ? FormControlColors::standard
                                            : FormControlColors::darkBlueOnPaint;
}

bool DialogStaticsOverPaint(int type) { return type != backgroundNone; }

std::optional<int> ParseDialogInt(std::string_view text) {
    constexpr std::string_view kBlank = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(kBlank) - first + 1);
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}
