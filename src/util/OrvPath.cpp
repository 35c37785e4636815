#include "util/OrvPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Not cut to 260 bytes as on Windows: Linux paths may be longer, and a cut path would
// silently name another folder.
std::string OrvGetCurrentDir() {
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            return buffer;
        }
        // A current folder that was removed has no name to answer.
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
}

// Resolved by the name alone, as on Windows: ".." steps up the written path, not through a
// symbolic link's target. Only "/" separates here, a backslash is part of a POSIX name.
std::string OrvGetFullPath(std::string_view name) {
    std::string combined;
    if (name.empty() || name.front() != '/') {
        combined = OrvGetCurrentDir();
        // Without a current folder a relative name has no full path; "/" would be a guess.
        if (combined.empty()) return {};
        combined += '/';
    }
    combined += name;

    std::vector<std::string_view> steps;
    std::string_view rest = combined;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view step = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (step.empty() || step == ".") continue;
        if (step == "..") {
            if (!steps.empty()) steps.pop_back();
            continue;
        }
        steps.push_back(step);
    }

    std::string full;
    for (const std::string_view step : steps) {
        full += '/';
        full += step;
    }
    if (full.empty()) return "/";
    if (!name.empty() && name.back() == '/') full += '/';
    return full;
}

void OrvChangeExtension(std::string& path, std::string_view extension) {
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos) path.resize(dot);
    path += extension;
}

bool OrvIsDriveRoot(std::string_view path) {
    return path.size() == 3 && IsAsciiLetter(path[0]) && path[1] == ':' && path[2] == '\\';
}

bool OrvIsUncRoot(std::string_view path) {
    if (path.size() < 2 || path[0] != '\\' || path[1] != '\\') return false;
    const std::size_t server = path.find('\\', 2);
    if (server == std::string_view::npos) return true;
    const std::size_t share = path.find('\\', server + 1);
    if (share == std::string_view::npos) return true;
    return share + 1 == path.size();
}

bool OrvIsRoot(std::string_view path) {
    return path == "/" || OrvIsDriveRoot(path) || OrvIsUncRoot(path);
}

bool OrvEndsWithBackslash(std::string_view path) {
    return !path.empty() && IsSeparator(path.back());
}

void OrvStripBackslash(std::string& path) {
    if (OrvEndsWithBackslash(path) && !OrvIsRoot(path)) path.pop_back();
}

bool OrvFileExists(std::string_view path, OrvFileAttributes* attributes) {
    std::string name(path);
    OrvStripBackslash(name);
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0) return false;
    if (attributes != nullptr) {
        attributes->directory = S_ISDIR(status.st_mode);
        // Like the read-only attribute, a property of the file: nobody has write permission.
        attributes->readOnly = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
        attributes->size = attributes->directory
                               ? 0
                               : static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
    }
    return true;
}
