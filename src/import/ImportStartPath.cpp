/*
 * Probes the disk for each candidate in order of preference and returns the first that exists;
 * home, the last resort, is returned without a probe.
 */
#include "import/ImportStartPath.h"

#include <array>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string ImportStartPath(std::string_view named, std::string_view home) {
    std::error_code error;
    if (!named.empty()) {
        const fs::path path{std::string(named)};
        // With the error_code overload a path that cannot be examined counts as no match instead
        // of throwing, so the next candidate gets its turn.
        if (fs::is_regular_file(path, error)) return path.string();
        // A bare file name has no parent path and goes on to the folders below.
        if (path.has_parent_path() && fs::is_directory(path.parent_path(), error))
            return path.parent_path().string();
    }
    // Turbo Hamlog runs under Wine here; its logs stay where it keeps them.
    static constexpr std::array<const char*, 2> kHamlogFolders = {
        ".wine/drive_c/Program Files/HAMLOG", ".wine/drive_c/Program Files (x86)/HAMLOG"};
    for (const char* folder : kHamlogFolders) {
        const fs::path hamlog = fs::path(std::string(home)) / folder;
        if (fs::is_directory(hamlog, error)) return hamlog.string();
    }
    return std::string(home);
}
