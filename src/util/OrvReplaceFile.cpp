/*
 * Finds the real target and permission bits for a file about to be replaced, and flushes its
 * folder through the caller's sync function.
 */
#include "util/OrvReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace {

// Read without umask(), which would change the process's mask for a moment.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The number is octal and strtoul skips the blank before it: "0022" gives 022.
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    // Reached when /proc cannot be read or has no such line.
    return 022;
}

}  // namespace

COrvReplacement OrvReplacementOf(const std::string& path) {
    COrvReplacement replacement;
    replacement.target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            replacement.target = resolved;
            std::free(resolved);
        }
    }
    // For a file not there yet: umask 022 gives 0644.
    replacement.mode = 0666 & ~CurrentUmask();
    if (::stat(replacement.target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        replacement.mode = st.st_mode & 07777;
    return replacement;
}

std::string OrvFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // A slash at 0 keeps one character, since an empty folder name could not be opened.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

int OrvSyncFolderOf(const std::string& path, int (*sync)(int fd)) {
    const int fd = ::open(OrvFolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    // errno is saved before close, which may overwrite it.
    if (sync(fd) != 0 && errno != EINVAL) error = errno;
    ::close(fd);
    return error;
}
