#pragma once

#include <cstdint>

// Sets the process up: the user's locale for messages and text, "." in numbers whatever the
// locale (SQL and INI text depend on it), and Japan Standard Time (TZ=JST-9, re-read).
void OrvInitLocale();

// The fixed version block of the program (thirteen 32-bit words, 52 bytes).
struct OrvFixedFileInfo {
    std::uint32_t dwSignature;
    std::uint32_t dwStrucVersion;
    std::uint32_t dwFileVersionMS;
    std::uint32_t dwFileVersionLS;
    std::uint32_t dwProductVersionMS;
    std::uint32_t dwProductVersionLS;
    std::uint32_t dwFileFlagsMask;
    std::uint32_t dwFileFlags;
    std::uint32_t dwFileOS;
    std::uint32_t dwFileType;
    std::uint32_t dwFileSubtype;
    std::uint32_t dwFileDateMS;
    std::uint32_t dwFileDateLS;
};
static_assert(sizeof(OrvFixedFileInfo) == 52);

// The number of the program's version block.
inline constexpr int kOrvVersionResource = 1;

// Copies the version block of that number into info and answers 0; answers 1 when the program
// has no block of that number.
int OrvReadVersion(int resource, OrvFixedFileInfo& info);
