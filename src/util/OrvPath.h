#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Path helpers. Paths are POSIX paths, where "/" is a root and a separator; the Windows forms
// that old settings files may hold keep their answers: "\" is a separator too, "C:\" is a drive
// root and "\\server\share\" a UNC root.

std::string OrvGetCurrentDir();
// The name made absolute against the current folder, "." and ".." steps resolved.
std::string OrvGetFullPath(std::string_view name);

// Everything from the last "." of the whole path is replaced by the extension (which includes
// its dot); without a "." the extension is appended.
void OrvChangeExtension(std::string& path, std::string_view extension);

bool OrvIsDriveRoot(std::string_view path);  // "C:\" and nothing more
bool OrvIsUncRoot(std::string_view path);    // "\\server", "\\server\share", "\\server\share\"
bool OrvIsRoot(std::string_view path);       // "/", a drive root or a UNC root

// True when the path is not empty and ends with a separator ("/" or "\").
bool OrvEndsWithBackslash(std::string_view path);
// Drops a final separator unless the path is a root.
void OrvStripBackslash(std::string& path);

struct OrvFileAttributes {
    bool directory = false;
    bool readOnly = false;
    std::uint64_t size = 0;
};

// True when a file or folder of that name exists (a final separator is ignored).
bool OrvFileExists(std::string_view path, OrvFileAttributes* attributes = nullptr);
