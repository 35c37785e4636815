#pragma once

// What the fuzzers share: a private folder for the files each input is written to, and
// checks of what the readers promise about every text they answer. A broken promise aborts
// with its name, so that libFuzzer keeps the input that broke it.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "util/OrvText.h"

namespace fuzz {

[[noreturn]] inline void Fail(const char* what, const char* detail = "") {
    std::fprintf(stderr, "broken promise: %s%s%s\n", what, *detail ? ": " : "", detail);
    std::abort();
}

inline void Check(bool holds, const char* what, const char* detail = "") {
    if (!holds) Fail(what, detail);
}

// A folder of the process's own under the system's temporary folder, removed at exit. The
// readers take paths, so every input goes through a file there.
class CFolder {
public:
    CFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "korvane-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) Fail("a temporary folder can be made");
        m_path = pattern;
    }
    ~CFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    CFolder(const CFolder&) = delete;
    CFolder& operator=(const CFolder&) = delete;

    std::string File(std::string_view name) const { return m_path + "/" + std::string(name); }

    // Replaces the file's contents with the bytes; answers its path.
    std::string Write(std::string_view name, std::string_view bytes) const {
        const std::string path = File(name);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) Fail("the input file can be written");
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (std::fclose(file) != 0 || !written) Fail("the input file can be written");
        return path;
    }

private:
    std::string m_path;
};

inline const CFolder& Folder() {
    static const CFolder folder;
    return folder;
}

// Well-formed UTF-8: no overlong form, no surrogate, nothing beyond U+10FFFF.
inline bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length;
        char32_t value;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            value = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            value = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            value = c & 0x07u;
        } else {
            return false;
        }
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            value = value << 6 | (next & 0x3Fu);
        }
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// A text as every reader answers it: UTF-8 without NUL bytes, its terminator in place, and at
// most maxCp932 bytes once written back as CP932.
inline void CheckText(const std::string& text, std::size_t maxCp932, const char* what) {
    Check(text.c_str()[text.size()] == '\0', what, "its terminator was overwritten");
    Check(text.find('\0') == std::string::npos, what, "it holds a NUL byte");
    Check(IsUtf8(text), what, "it is not UTF-8");
    Check(OrvCp932Length(text) <= maxCp932, what, "it is longer than its field");
}

}  // namespace fuzz
