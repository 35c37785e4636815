#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// One INI file with the semantics of the Windows private-profile functions, on a CP932 file:
// sections and keys are found without regard to ASCII letter case; a write replaces the key
// where it stands and keeps every other line of the file byte for byte (unknown keys,
// comments, blank lines, line ends); a missing file is created on the first write. Every call
// holds the object's re-entrant lock for its duration.
//
// A write reaches the disk through a temporary file that is flushed to the disk, renamed over
// the old one, and its folder flushed too, so a failing disk, a crash or a power loss during a
// save leaves the previous file or the new one whole, never an empty one. The parsed file is
// kept in memory and read again only when the file's identity, size or times have changed.
//
// Deliberately unlike Windows: a line break inside a section, key or value would end the line
// early and let the rest of the text become a key of its own, so each run of CR and LF is
// written as one blank. Values are answered as stored: quotes around them stay.
class COrvProfile {
public:
    COrvProfile();
    explicit COrvProfile(std::string path);
    ~COrvProfile();
    COrvProfile(const COrvProfile&) = delete;
    COrvProfile& operator=(const COrvProfile&) = delete;

    void SetPath(std::string path);
    std::string GetPath() const;

    // The whole stored value (blanks around it trimmed), or the default when the file, the
    // section or the key is missing.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue = {}) const;
    // The stored value read as a decimal integer (leading sign and digits; what follows is
    // ignored), or the default when the key is missing or holds no number.
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;

    // Stores the value; without a value (nullopt) the key is removed; without a key (nullopt)
    // the whole section is removed. Throws CFileException when the file cannot be written, or
    // is there but cannot be read (it is not replaced by what this write knows); the file on
    // disk then stays as it was. Removing what is not there writes nothing.
    void WriteString(std::string_view section, std::optional<std::string_view> key,
                     std::optional<std::string_view> value);
    void WriteInt(std::string_view section, std::string_view key, int value);

    // Between BeginUpdate and the matching EndUpdate, writes change the file in memory only and
    // EndUpdate writes it once. A save of a whole settings file uses this.
    void BeginUpdate();
    void EndUpdate();

    // The lock every call holds; re-entrant, so a caller may hold it across several calls.
    std::recursive_mutex& Lock() const { return m_lock; }

private:
    struct Content;

    void LoadIfChanged() const;
    void Flush();

    mutable std::recursive_mutex m_lock;
    std::string m_path;
    mutable std::unique_ptr<Content> m_content;
    int m_updateDepth = 0;
    bool m_dirty = false;
};

// The call that flushes a file, or a folder, to the disk during a save (fsync unless replaced).
// Tests put in one that fails; answers the one it replaces.
using OrvProfileSync = int (*)(int fd);
OrvProfileSync OrvSetProfileSync(OrvProfileSync sync);

// RAII form of BeginUpdate / EndUpdate. Commit writes the file and reports a failure; a
// guard that goes out of scope without Commit (an exception on the way) still writes what was
// changed but swallows a failure, since a destructor must not throw.
class COrvProfileUpdate {
public:
    explicit COrvProfileUpdate(COrvProfile& profile) : m_profile(profile) {
        m_profile.BeginUpdate();
    }
    ~COrvProfileUpdate() {
        if (!m_ended) {
            try {
                m_profile.EndUpdate();
            } catch (...) {
            }
        }
    }
    void Commit() {
        m_ended = true;
        m_profile.EndUpdate();
    }
    COrvProfileUpdate(const COrvProfileUpdate&) = delete;
    COrvProfileUpdate& operator=(const COrvProfileUpdate&) = delete;

private:
    COrvProfile& m_profile;
    bool m_ended = false;
};
