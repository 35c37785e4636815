#include "util/OrvString.h"

#include <cstdarg>
#include <cstdio>

namespace orv_detail {

std::string FormatPrintf(const char* format, ...) {
    if (format == nullptr) return {};
    std::va_list args;
    va_start(args, format);
    std::va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        // The terminating zero lands on text[length], which std::string keeps for it.
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    return text;
}

}  // namespace orv_detail
