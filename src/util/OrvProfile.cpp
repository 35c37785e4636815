#include "util/OrvProfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "util/Exception.h"
#include "util/OrvReplaceFile.h"
#include "util/OrvText.h"

namespace {

// A settings file is a few kilobytes. The largest one the program can write (every history
// full with 100 entries of 255 bytes, search conditions, colours) stays well below 1 MiB; a
// file beyond this is not one of ours and is refused, since every line held costs memory.
constexpr off_t kMaxFileSize = 2 * 1024 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsBlankLine(std::string_view raw) {
    for (char c : raw) {
        if (!IsBlank(c)) return false;
    }
    return true;
}

// A line break inside a name or value would end the line early and let the rest read as
// a key of its own; each run of CR and LF becomes one blank.
std::string WithoutLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inBreak = false;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!inBreak) out += ' ';
            inBreak = true;
        } else {
            out += c;
            inBreak = false;
        }
    }
    return out;
}

struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    static FileStamp Of(const struct stat& st) {
        return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }
    bool operator==(const FileStamp& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The clock file times are taken from.
timespec CoarseNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

class CFd {
public:
    explicit CFd(int fd = -1) : m_fd(fd) {}
    ~CFd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    // Closes now and answers close()'s errno, or 0.
    int Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// A temporary file removed again unless Keep() is called.
class CTempFile {
public:
    explicit CTempFile(std::string name) : m_name(std::move(name)) {}
    ~CTempFile() {
        if (!m_kept) ::unlink(m_name.c_str());
    }
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;
    void Keep() { m_kept = true; }

private:
    std::string m_name;
    bool m_kept = false;
};

std::atomic<OrvProfileSync> g_sync{&::fsync};

[[noreturn]] void ThrowWriteError(const std::string& path, int error) {
    throw CFileException(CFileException::writeError, path, error);
}

}  // namespace

struct COrvProfile::Content {
    enum class Kind : std::uint8_t { other, section, key };
    enum class Eol : std::uint8_t { none, crlf, lf, cr };

    static std::string_view EolText(Eol eol) {
        switch (eol) {
            case Eol::crlf:
                return "\r\n";
            case Eol::lf:
                return "\n";
            case Eol::cr:
                return "\r";
            case Eol::none:
                break;
        }
        return {};
    }

    // One line as it stands in the file, with what a lookup needs of it. Kept in one string so
    // that a file of many short lines costs little more than its bytes.
    class Line {
    public:
        // CP932 bytes without the line end.
        std::string_view Raw() const { return std::string_view(m_bytes).substr(0, m_rawLength); }
        // Section or key, UTF-8, trimmed.
        std::string_view Name() const {
            return std::string_view(m_bytes).substr(m_rawLength, m_nameLength);
        }
        // Key lines: the value, UTF-8, trimmed.
        std::string_view Value() const {
            return std::string_view(m_bytes).substr(std::size_t{m_rawLength} + m_nameLength);
        }

        void SetRaw(std::string_view raw) {
            kind = Kind::other;
            m_bytes.assign(raw);
            m_rawLength = static_cast<std::uint32_t>(raw.size());
            m_nameLength = 0;
            // Decoded first: a trail byte of a double-byte character may look like "]" or a
            // letter.
            const std::string text = OrvCp932ToUtf8(raw);
            const std::string_view line = Trim(text);
            if (line.empty() || line.front() == ';') return;
            if (line.front() == '[') {
                const std::size_t close = line.rfind(']');
                if (close != std::string_view::npos) {
                    Parsed(Kind::section, Trim(line.substr(1, close - 1)), {});
                    return;
                }
            }
            const std::size_t equals = line.find('=');
            if (equals == std::string_view::npos) return;
            const std::string_view key = Trim(line.substr(0, equals));
            if (key.empty()) return;
            // A NUL would cut short the statement or connection string the value goes into.
            std::string rawValue(line.substr(equals + 1));
            std::erase(rawValue, '\0');
            Parsed(Kind::key, key, Trim(rawValue));
        }

        Eol eol = Eol::none;
        Kind kind = Kind::other;

    private:
        void Parsed(Kind lineKind, std::string_view name, std::string_view value) {
            kind = lineKind;
            m_bytes.reserve(m_bytes.size() + name.size() + value.size());
            m_bytes += name;
            m_bytes += value;
            m_nameLength = static_cast<std::uint32_t>(name.size());
        }

        std::string m_bytes;  // the raw bytes, then name and value
        std::uint32_t m_rawLength = 0;
        std::uint32_t m_nameLength = 0;
    };

    std::vector<Line> lines;
    bool loaded = false;  // lines show the file as it was when stamp was taken
    bool exists = false;
    bool racy = false;  // the file may change again without its stamp changing
    int loadError = 0;  // errno of a file that exists but could not be read
    FileStamp stamp;

    void SetMissing() {
        lines.clear();
        loaded = true;
        exists = false;
        racy = false;
        loadError = 0;
    }

    void SetError(int error) {
        lines.clear();
        loaded = false;  // tried again by the next call
        exists = true;
        loadError = error;
    }

    void Load(const std::string& path) {
        // Taken before the file is looked at: a change after this moment gets a later time.
        const timespec now = CoarseNow();
        CFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (fd.Get() < 0) {
            if (errno == ENOENT || errno == ENOTDIR) {
                SetMissing();
            } else {
                SetError(errno);
            }
            return;
        }
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0) return SetError(errno);
        if (S_ISDIR(st.st_mode)) return SetError(EISDIR);
        if (!S_ISREG(st.st_mode)) return SetError(EINVAL);
        if (st.st_size > kMaxFileSize) return SetError(EFBIG);
        std::string bytes;
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) continue;
                return SetError(errno);
            }
            if (n == 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
            if (bytes.size() > static_cast<std::size_t>(kMaxFileSize)) return SetError(EFBIG);
        }
        Parse(bytes);
        loaded = true;
        exists = true;
        loadError = 0;
        stamp = FileStamp::Of(st);
        // File times have the resolution of the kernel's clock tick: a rewrite within the
        // tick of the last one can leave size and times as they were. Such a file is read
        // again next time.
        racy = !Before(st.st_mtim, now);
    }

    void Parse(std::string_view bytes) {
        lines.clear();
        // Counted first: a vector grown by doubling holds up to three times what it needs. Room
        // is left for the lines a save adds.
        std::size_t count = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n' ||
                (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
                ++count;
        }
        const char last = bytes.empty() ? '\n' : bytes.back();
        if (last != '\n' && last != '\r') ++count;
        lines.reserve(count + 256);
        std::size_t start = 0;
        while (start < bytes.size()) {
            const std::size_t end = bytes.find_first_of("\r\n", start);
            Line line;
            if (end == std::string_view::npos) {
                line.SetRaw(bytes.substr(start));
                start = bytes.size();
            } else {
                line.SetRaw(bytes.substr(start, end - start));
                const bool crlf =
                    bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
                line.eol = crlf ? Eol::crlf : bytes[end] == '\r' ? Eol::cr : Eol::lf;
                start = end + (crlf ? 2 : 1);
            }
            lines.push_back(std::move(line));
        }
    }

    std::string Serialize() const {
        std::string out;
        for (const Line& line : lines) {
            out += line.Raw();
            out += EolText(line.eol);
        }
        return out;
    }

    // The line end new lines get: the file's most common one; "\r\n" for a new file, since
    // the files travel with the Windows program.
    Eol DominantEol() const {
        std::size_t crlf = 0, lf = 0, cr = 0;
        for (const Line& line : lines) {
            if (line.eol == Eol::crlf) {
                ++crlf;
            } else if (line.eol == Eol::lf) {
                ++lf;
            } else if (line.eol == Eol::cr) {
                ++cr;
            }
        }
        if (lf > crlf && lf >= cr) return Eol::lf;
        if (cr > crlf && cr > lf) return Eol::cr;
        return Eol::crlf;
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    std::size_t FindSection(std::string_view section) const {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == Kind::section && OrvEqualsNoCase(lines[i].Name(), section))
                return i;
        }
        return npos;
    }

    // The line after the last one of the section whose header is at header.
    std::size_t SectionEnd(std::size_t header) const {
        std::size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != Kind::section) ++i;
        return i;
    }

    std::size_t FindKey(std::size_t header, std::string_view key) const {
        const std::size_t end = SectionEnd(header);
        for (std::size_t i = header + 1; i < end; ++i) {
            if (lines[i].kind == Kind::key && OrvEqualsNoCase(lines[i].Name(), key)) return i;
        }
        return npos;
    }

    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const {
        const std::size_t header = FindSection(section);
        if (header == npos) return std::nullopt;
        const std::size_t line = FindKey(header, key);
        if (line == npos) return std::nullopt;
        return lines[line].Value();
    }

    static Line MakeLine(std::string_view utf8, Eol eol) {
        Line line;
        line.SetRaw(OrvUtf8ToCp932(utf8));
        line.eol = eol;
        return line;
    }

    // Applies one write; answers whether the file's text changed.
    bool Apply(std::string_view section, const std::optional<std::string>& key,
               const std::optional<std::string>& value) {
        const std::size_t header = FindSection(section);
        if (!key) {
            if (header == npos) return false;
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                        lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
            return true;
        }
        const std::size_t found = header == npos ? npos : FindKey(header, *key);
        if (!value) {
            if (found == npos) return false;
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(found));
            return true;
        }
        const std::string text = *key + "=" + *value;
        if (found != npos) {
            Line line = MakeLine(text, lines[found].eol);
            if (line.Raw() == lines[found].Raw()) return false;
            lines[found] = std::move(line);
            return true;
        }
        const Eol eol = DominantEol();
        if (header == npos) {
            if (!lines.empty() && lines.back().eol == Eol::none) lines.back().eol = eol;
            lines.push_back(MakeLine("[" + std::string(section) + "]", eol));
            lines.push_back(MakeLine(text, eol));
            return true;
        }
        std::size_t last = SectionEnd(header) - 1;
        while (last > header && IsBlankLine(lines[last].Raw())) --last;
        if (lines[last].eol == Eol::none) lines[last].eol = eol;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last + 1),
                     MakeLine(text, lines[last].eol));
        return true;
    }
};

COrvProfile::COrvProfile() : m_content(std::make_unique<Content>()) {}

COrvProfile::COrvProfile(std::string path)
    : m_path(std::move(path)), m_content(std::make_unique<Content>()) {}

COrvProfile::~COrvProfile() = default;

void COrvProfile::SetPath(std::string path) {
    std::lock_guard lock(m_lock);
    m_path = std::move(path);
    m_content = std::make_unique<Content>();
    m_dirty = false;
}

std::string COrvProfile::GetPath() const {
    std::lock_guard lock(m_lock);
    return m_path;
}

std::string COrvProfile::GetString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const {
    std::lock_guard lock(m_lock);
    LoadIfChanged();
    const std::optional<std::string_view> value = m_content->Find(Trim(section), Trim(key));
    return std::string(value ? *value : defaultValue);
}

int COrvProfile::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
    std::lock_guard lock(m_lock);
    LoadIfChanged();
    const std::optional<std::string_view> value = m_content->Find(Trim(section), Trim(key));
    if (!value) return defaultValue;
    // As atoi reads it: blanks, a sign, digits; the rest is ignored.
    std::size_t i = 0;
    while (i < value->size() && (IsBlank((*value)[i]) || (*value)[i] == '\v' ||
                                 (*value)[i] == '\f' || (*value)[i] == '\r' || (*value)[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < value->size() && ((*value)[i] == '+' || (*value)[i] == '-')) {
        negative = (*value)[i] == '-';
        ++i;
    }
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long number = 0;
    const std::size_t firstDigit = i;
    for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i) {
        number = number * 10 + ((*value)[i] - '0');
        if (number > limit) return defaultValue;  // out of range: not a value of this key
    }
    if (i == firstDigit) return defaultValue;
    return static_cast<int>(negative ? -number : number);
}

void COrvProfile::WriteString(std::string_view section, std::optional<std::string_view> key,
                              std::optional<std::string_view> value) {
    std::lock_guard lock(m_lock);
    const std::string cleanSection(Trim(WithoutLineBreaks(section)));
    std::optional<std::string> cleanKey, cleanValue;
    if (key) cleanKey = std::string(Trim(WithoutLineBreaks(*key)));
    if (value) cleanValue = WithoutLineBreaks(*value);

    LoadIfChanged();
    // A file that is there but could not be read must not be replaced by what little this
    // write knows.
    if (m_content->loadError == EFBIG) {
        throw CFileException(CFileException::tooLarge, m_path, EFBIG);
    }
    if (m_content->loadError != 0) ThrowWriteError(m_path, m_content->loadError);
    if (!m_content->Apply(cleanSection, cleanKey, cleanValue)) return;
    m_dirty = true;
    if (m_updateDepth == 0) Flush();
}

void COrvProfile::WriteInt(std::string_view section, std::string_view key, int value) {
    std::lock_guard lock(m_lock);
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    WriteString(section, key, std::string_view(text));
}

void COrvProfile::BeginUpdate() {
    std::lock_guard lock(m_lock);
    ++m_updateDepth;
}

void COrvProfile::EndUpdate() {
    std::lock_guard lock(m_lock);
    if (m_updateDepth == 0) return;
    if (--m_updateDepth == 0 && m_dirty) Flush();
}

void COrvProfile::LoadIfChanged() const {
    // Changes of an update not yet written are not thrown away.
    if (m_dirty) return;
    Content& content = *m_content;
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            if (!content.loaded || content.exists) content.SetMissing();
        } else {
            content.SetError(errno);
        }
        return;
    }
    if (content.loaded && content.exists && !content.racy && content.stamp == FileStamp::Of(st))
        return;
    content.Load(m_path);
}

void COrvProfile::Flush() {
    Content& content = *m_content;
    // Whatever happens, memory no longer differs from the file: written, or read again.
    m_dirty = false;
    try {
        if (m_path.empty()) ThrowWriteError(m_path, ENOENT);
        // A link is kept a link: the file it points to is replaced.
        const COrvReplacement replacement = OrvReplacementOf(m_path);
        const std::string& target = replacement.target;
        const mode_t mode = replacement.mode;
        struct stat st {};

        const timespec now = CoarseNow();
        std::string tempName = target + ".tmp-XXXXXX";
        CFd fd(::mkostemp(tempName.data(), O_CLOEXEC));
        if (fd.Get() < 0) ThrowWriteError(m_path, errno);
        CTempFile temp(tempName);
        (void)::fchmod(fd.Get(), mode);
        const std::string bytes = content.Serialize();
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(fd.Get(), bytes.data() + written, bytes.size() - written);
            if (n < 0) {
                if (errno == EINTR) continue;
                ThrowWriteError(m_path, errno);
            }
            written += static_cast<std::size_t>(n);
        }
        // Without this a power loss soon after the rename can leave an empty file in its place.
        if (g_sync.load()(fd.Get()) != 0) ThrowWriteError(m_path, errno);
        if (const int error = fd.Close()) ThrowWriteError(m_path, error);
        if (::rename(tempName.c_str(), target.c_str()) != 0) ThrowWriteError(m_path, errno);
        temp.Keep();
        // The new file is in place; the disk failing now is reported all the same, as the
        // save may not survive a power loss.
        if (const int error = OrvSyncFolderOf(target, g_sync.load()))
            ThrowWriteError(m_path, error);

        if (::stat(target.c_str(), &st) == 0) {
            content.loaded = true;
            content.exists = true;
            content.loadError = 0;
            content.stamp = FileStamp::Of(st);
            content.racy = !Before(st.st_mtim, now);
        } else {
            content.loaded = false;
        }
    } catch (...) {
        content.loaded = false;
        throw;
    }
}

OrvProfileSync OrvSetProfileSync(OrvProfileSync sync) { return g_sync.exchange(sync); }
