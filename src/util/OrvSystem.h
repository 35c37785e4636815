#pragma once

#include <cstdint>

// Sets the process up: the user's locale for messages and text, "." in numbers whatever the
// locale (SQL and INI text depend on it), and Japan Standard Time (TZ=JST-9, re-read).
void OrvInitLocale();

// Sets up what the process needs before it writes any file: under a file-size limit a write
// that goes beyond it fails with EFBIG and is reported like a full disk, instead of the
// signal ending the program without a word and losing what was being saved.
void OrvInitProcess();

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
