/*
 * Adapts each argument to a form a C variadic call accepts, so one non-template function can do
 * the formatting.
 */
#pragma once

#include <string>
#include <type_traits>

namespace orv_detail {
std::string FormatPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

template <typename T>
decltype(auto) PrintfArg(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        // A class object has no place in a printf argument list; the pointer stays valid because
        // the caller's string outlives the call.
        return value.c_str();
    } else {
        return value;
    }
}
}  // namespace orv_detail

// printf-style formatting into a new text; std::string arguments may be passed for "%s".
template <typename... Args>
std::string OrvFormat(const char* format, const Args&... args) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-zero-length"
    return orv_detail::FormatPrintf(format, orv_detail::PrintfArg(args)...);
#pragma GCC diagnostic pop
}
