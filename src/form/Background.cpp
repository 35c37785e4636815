#include "form/Background.h"

#include <charconv>
#include <cstdint>

#include "form/FormRules.h"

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
