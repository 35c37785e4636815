/*
 * Sets the locale, time zone and signal handling for the whole process, and answers the program's
 * version block. Both version numbers are checked and packed during compilation, so a malformed
 * one stops the build and reading the block is a plain copy.
 */
#include "util/OrvSystem.h"

#include <array>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "OrvVersionInfo.h"

void OrvInitLocale() {
    // A locale named in the environment but not installed makes the whole call fail.
    if (std::setlocale(LC_ALL, "") == nullptr) std::setlocale(LC_ALL, "C.UTF-8");
    // These two must follow the LC_ALL call, which would overwrite them.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    ::setenv("TZ", "JST-9", 1);
    ::tzset();
}

void OrvInitProcess() { std::signal(SIGXFSZ, SIG_IGN); }

namespace {

using VersionParts = std::array<std::uint32_t, 4>;

// "1.0.0.0" to its four numbers; anything else stops the build (a throw is not constant).
constexpr VersionParts ParseVersion(std::string_view text) {
    VersionParts parts{};
    std::size_t index = 0;
    bool digits = false;
    for (const char c : text) {
        if (c == '.') {
            // The index may reach 3 at most, so a fourth dot fails here before parts is read out
            // of bounds.
            if (!digits || ++index == parts.size()) throw "malformed version";
            digits = false;
        } else if (c >= '0' && c <= '9') {
            parts[index] = parts[index] * 10 + static_cast<std::uint32_t>(c - '0');
            // Checked after each digit, so the product never exceeds 655359 and cannot wrap
            // around.
            if (parts[index] > 0xFFFF) throw "version number above 65535";
            digits = true;
        } else {
            throw "malformed version";
        }
    }
    // Rejects an empty text, a trailing dot and too few numbers: "1.0" ends with index 1, not 3.
    if (!digits || index != parts.size() - 1) throw "malformed version";
    return parts;
}

// Packs two 16-bit numbers: 1 and 2 give 0x00010002. A low above 0xFFFF would spill into high.
constexpr std::uint32_t HighLow(std::uint32_t high, std::uint32_t low) { return high << 16 | low; }

constexpr VersionParts kFileVersion = {KORVANE_FILE_VERSION_MAJOR, KORVANE_FILE_VERSION_MINOR,
                                       KORVANE_FILE_VERSION_PATCH, KORVANE_FILE_VERSION_TWEAK};
constexpr VersionParts kProductVersion = ParseVersion(KORVANE_PRODUCT_VERSION_STRING);
// These numbers bypass ParseVersion, so their range is checked here before HighLow packs them.
static_assert(kFileVersion[0] <= 0xFFFF && kFileVersion[1] <= 0xFFFF && kFileVersion[2] <= 0xFFFF &&
              kFileVersion[3] <= 0xFFFF);

// The values a Windows version resource of the program holds.
constexpr std::uint32_t kSignature = 0xFEEF04BD;
constexpr std::uint32_t kStructureVersion = 0x00010000;
constexpr std::uint32_t kFlagsMask = 0x3F;
constexpr std::uint32_t kOsNtWindows32 = 0x00040004;
constexpr std::uint32_t kTypeApplication = 1;

// The values are matched to the struct's fields by position, so the order must follow its
// declaration.
constexpr OrvFixedFileInfo kVersionBlock = {
    kSignature,
    kStructureVersion,
    HighLow(kFileVersion[0], kFileVersion[1]),
    HighLow(kFileVersion[2], kFileVersion[3]),
    HighLow(kProductVersion[0], kProductVersion[1]),
    HighLow(kProductVersion[2], kProductVersion[3]),
    kFlagsMask,
    0,
    kOsNtWindows32,
    kTypeApplication,
    0,
    0,
    0,
};

}  // namespace

int OrvReadVersion(int resource, OrvFixedFileInfo& info) {
    // On an unknown number info is left untouched.
    if (resource != kOrvVersionResource) return 1;
    info = kVersionBlock;
    return 0;
}
