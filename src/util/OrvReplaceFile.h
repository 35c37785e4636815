#pragma once

#include <sys/types.h>

#include <string>

// What the files that are saved by writing a new file beside the old one and renaming it over
// it (the settings files, an export) share.

// Where the new file goes and how it may be read: a link's target (the link stays a link), and
// the mode of the file it replaces, or the one a new file of the operator's gets.
struct COrvReplacement {
    std::string target;
    mode_t mode = 0644;
};
COrvReplacement OrvReplacementOf(const std::string& path);

// The folder that holds path ("." for a bare name, "/" for a name at the root).
std::string OrvFolderOf(const std::string& path);

// Flushes the folder that holds path with sync, so that a rename into it survives a power
// loss: 0, or the errno of the failure. A file system that cannot flush a folder at all is no
// failure.
int OrvSyncFolderOf(const std::string& path, int (*sync)(int fd));
