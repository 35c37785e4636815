#include "import/AdifWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

#include "OrvVersionInfo.h"
#include "import/AdifQso.h"
#include "util/OrvException.h"
#include "util/OrvReplaceFile.h"
#include "util/OrvString.h"

namespace {

// Large writes: an export of a million QSOs is a few hundred megabytes.
constexpr std::size_t kBufferBytes = 1 << 20;
// How much is written between two starts of the disk's writing.
constexpr std::size_t kWritebackBytes = 32 << 20;

// Appends "<NAME:length>value", the length in bytes.
void AppendTag(std::string& text, std::string_view name, std::string_view value) {
    char length[16];
    const auto written = std::to_chars(length, length + sizeof length, value.size()).ptr - length;
    text += '<';
    text += name;
    text += ':';
    text.append(length, static_cast<std::size_t>(written));
    text += '>';
    text += value;
}

std::atomic<AdifExportSync> g_sync{&::fsync};
std::atomic<bool> g_unnamed{true};

[[noreturn]] void ThrowCannotWrite(const std::string& path) {
    throw COrvException("%s に書き込めません｡", path);
}

// The name of an open file by its descriptor, which linkat can give a name.
std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

AdifExportSync AdifSetExportSync(AdifExportSync sync) {
    return g_sync.exchange(sync != nullptr ? sync : &::fsync);
}

bool AdifSetExportUnnamedFiles(bool tried) { return g_unnamed.exchange(tried); }

std::string AdifTag(std::string_view name, std::string_view value) {
    std::string tag;
    // The 8 spare bytes are three for the punctuation and five for the digits of the length; a
    // longer length only costs a reallocation.
    tag.reserve(name.size() + value.size() + 8);
    AppendTag(tag, name, value);
    return tag;
}

std::string AdifHeader(std::string_view createdTimestamp) {
    std::string header = "ADIF export of Korvane\n";
    header += AdifTag("ADIF_VER", kAdifVersion) + "\n";
    header += AdifTag("PROGRAMID", "Korvane") + "\n";
    header += AdifTag("PROGRAMVERSION", KORVANE_PRODUCT_VERSION_STRING) + "\n";
    header += AdifTag("CREATED_TIMESTAMP", createdTimestamp) + "\n";
    header += "<EOH>\n";
    return header;
}

std::string AdifRecordText(const std::vector<CAdifField>& fields) {
    std::string text;
    AdifAppendRecordText(text, fields);
    return text;
}

void AdifAppendRecordText(std::string& text, const std::vector<CAdifField>& fields) {
    for (const CAdifField& field : fields) {
        AppendTag(text, field.name, field.value);
        text += ' ';
    }
    text += "<EOR>\n";
}

std::string AdifTimestampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return OrvFormat("%04d%02d%02d %02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                     utc.tm_hour, utc.tm_min, utc.tm_sec);
}

CAdifWriter::CAdifWriter(std::string path, std::string_view createdTimestamp)
    : m_path(std::move(path)) {
    // A link stays a link; the new file is readable as the one it replaces, or as any new file
    // of the operator's.
    const COrvReplacement replacement = OrvReplacementOf(m_path);
    m_target = replacement.target;
    const mode_t mode = replacement.mode;

    // A file without a name until Finish, so that an export killed on the way leaves nothing
    // behind; where the file system cannot make one, a new file of a name of its own.
    int fd = g_unnamed.load()
                 ? ::open(OrvFolderOf(m_target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode)
                 : -1;
    if (fd >= 0 && ::access(ProcPath(fd).c_str(), F_OK) != 0) {
        ::close(fd);  // no /proc to give it its name by
        fd = -1;
    }
    if (fd < 0) {
        std::string temporary = m_target + ".tmp-XXXXXX";
        fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) ThrowCannotWrite(m_path);
        m_temporary = std::move(temporary);
    }
    (void)::fchmod(fd, mode);
    m_file = ::fdopen(fd, "wb");
    if (m_file == nullptr) {
        ::close(fd);
        Discard();
        ThrowCannotWrite(m_path);
    }
    // The records are gathered in the writer's own buffer and go out a megabyte at a time.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    m_text.reserve(kBufferBytes + (64 << 10));
    try {
        Put(AdifHeader(createdTimestamp));
    } catch (...) {
        // No destructor runs for a writer that was never made.
        Discard();
        throw;
    }
}

CAdifWriter::~CAdifWriter() { Discard(); }

void CAdifWriter::Discard() {
    if (m_file != nullptr) std::fclose(m_file);
    m_file = nullptr;
    if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

bool CAdifWriter::NameUnnamedFile() {
    const std::string proc = ProcPath(::fileno(m_file));
    static unsigned counter = 0;
    std::minstd_rand random(static_cast<unsigned>(::getpid()) * 7919u + ++counter +
                            static_cast<unsigned>(std::time(nullptr)));
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = m_target + ".tmp-";
        for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
        // A new name only: whatever stands at a name taken, a link too, makes it fail.
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_temporary = std::move(name);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

void CAdifWriter::Put(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size())
        throw COrvException("%s に書き込めません｡", m_path);
    // The disk gets the file as it grows, so that the flush in Finish, where the window cannot
    // answer, has little left to wait for.
    m_unstarted += text.size();
    if (m_unstarted >= kWritebackBytes) {
        m_unstarted = 0;
        if (std::fflush(m_file) == 0)
            (void)::sync_file_range(::fileno(m_file), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
}

void CAdifWriter::Write(const CQsoRecord& qso) {
    // The tags go straight into the output buffer: no list of the fields, no text of the record.
    AdifPutQsoFields(
        qso,
        [](void* text, std::string_view name, std::string_view value) {
            std::string& out = *static_cast<std::string*>(text);
            AppendTag(out, name, value);
            out += ' ';
        },
        &m_text);
    m_text += "<EOR>\n";
    if (m_text.size() >= kBufferBytes) {
        Put(m_text);
        m_text.clear();
    }
}

void CAdifWriter::Finish() {
    Put(m_text);
    m_text.clear();
    // Without the flush a power loss soon after the rename can leave an empty file in its place.
    bool written = std::fflush(m_file) == 0 && g_sync.load()(::fileno(m_file)) == 0;
    // The file without a name gets one beside the path, for the rename.
    written = written && (!m_temporary.empty() || NameUnnamedFile());
    std::FILE* file = m_file;
    m_file = nullptr;
    written = std::fclose(file) == 0 && written;
    if (!written || ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        Discard();
        ThrowCannotWrite(m_path);
    }
    m_temporary.clear();
    // The new file is in place; a disk failing now is reported all the same, as the file may
    // not survive a power loss.
    if (OrvSyncFolderOf(m_target, g_sync.load()) != 0) ThrowCannotWrite(m_path);
}

int AdifExport(const std::string& path, const std::function<bool(CQsoRecord&)>& next,
               CImportRun& run, std::string_view createdTimestamp) {
    CQsoRecord qso;
    return AdifExportLent(
        path, [&]() -> const CQsoRecord* { return next(qso) ? &qso : nullptr; }, run,
        createdTimestamp);
}

int AdifExportLent(const std::string& path, const std::function<const CQsoRecord*()>& next,
                   CImportRun& run, std::string_view createdTimestamp) {
    CAdifWriter writer(path, createdTimestamp);
    int written = 0;
    for (;;) {
        if (!run.Continue(written)) return 0;
        const CQsoRecord* qso = next();
        if (qso == nullptr) break;
        writer.Write(*qso);
        run.CountImported();
        ++written;
    }
    writer.Finish();
    return written;
}
