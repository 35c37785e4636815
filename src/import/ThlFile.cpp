#include "import/ThlFile.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <span>
#include <system_error>
#include <vector>

#include "import/ThlException.h"
#include "util/Exception.h"
#include "util/OrvPath.h"
#include "util/OrvText.h"

namespace {

// What every Turbo Hamlog .DBS header holds: a leading EOF byte, then at offsets 8 and 10 the
// header and record lengths. A newer .HDB file, or any other, fails it.
constexpr unsigned char kHeaderMark = 0x1A;
constexpr std::uint32_t kSignatureLength = 12;
constexpr std::uint32_t kCountOffset = 4;

std::uint32_t Le16(const unsigned char* p) { return p[0] | std::uint32_t{p[1]} << 8; }
std::uint32_t Le32(const unsigned char* p) {
    return p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

bool IsRegularFile(const std::string& path) {
    OrvFileAttributes attributes;
    return OrvFileExists(path, &attributes) && !attributes.directory;
}

// The file stem + "." + extension in the folder, the extension in any case: the spelling in the
// case asked for first, then in the other case, then any other found in the folder (the first
// by name). When there is none, the spelling asked for, so that reading it names that file.
std::string FindCompanion(const std::string& folder, const std::string& stem,
                          const std::string& extension, bool lowerCase) {
    const std::string upper = folder + stem + "." + OrvAsciiUpper(extension);
    const std::string lower = folder + stem + "." + OrvAsciiLower(extension);
    const std::string& preferred = lowerCase ? lower : upper;
    const std::string& other = lowerCase ? upper : lower;
    if (IsRegularFile(preferred)) return preferred;
    if (IsRegularFile(other)) return other;

    std::vector<std::string> found;
    std::error_code error;
    const std::filesystem::path where = folder.empty() ? "." : folder;
    for (std::filesystem::directory_iterator it(where, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() != stem.size() + 1 + extension.size() ||
            name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != '.' ||
            !OrvEqualsNoCase(name.substr(stem.size() + 1), extension))
            continue;
        if (IsRegularFile(folder + name)) found.push_back(folder + name);
    }
    if (found.empty()) return preferred;
    return *std::min_element(found.begin(), found.end());
}

void Load(COrvBuffer& buffer, const std::string& path) {
    try {
        buffer.LoadFile(path);
    } catch (const CMemoryException& e) {
        throw CThlException(e);
    }
}

// The records among the first count whose text entry the end of the .DBR file cuts short or
// leaves out; offset 0 names no entry.
std::int32_t CountCutEntries(const COrvBuffer& dbs, const COrvBuffer& dbr, std::int32_t count) {
    std::int32_t cut = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const unsigned char* start =
            dbs.GetData() + CThlFile::kHeaderLength +
            std::size_t{CThlFile::kRecordLength} * static_cast<std::size_t>(i);
        const CThlRecord record(
            std::span<const unsigned char, CThlRecord::kLength>(start, CThlRecord::kLength));
        const std::uint32_t offset = record.GetTextOffset();
        if (offset == 0) continue;
        if (offset >= dbr.GetLength() ||
            CThlTexts(
                std::span<const unsigned char>(dbr.GetData() + offset, dbr.GetLength() - offset))
                .IsCut())
            ++cut;
    }
    return cut;
}

}  // namespace

void CThlFile::Open(const std::string& path) {
    try {
        const std::size_t slash = path.find_last_of('/');
        const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
        const std::string folder = path.substr(0, nameStart);
        const std::size_t dot = path.find_last_of('.');
        const bool hasExtension = dot != std::string::npos && dot >= nameStart;
        const std::string stem =
            path.substr(nameStart, (hasExtension ? dot : path.size()) - nameStart);
        // A name written in lower case gets its companions looked for in lower case first.
        const std::string extension = hasExtension ? path.substr(dot + 1) : std::string();
        const bool lowerCase = !extension.empty() && OrvAsciiLower(extension) == extension &&
                               OrvAsciiUpper(extension) != extension;

        const std::string dbsPath = FindCompanion(folder, stem, "DBS", lowerCase);
        COrvBuffer dbs;
        Load(dbs, dbsPath);
        const unsigned char* header = dbs.GetData();
        if (dbs.GetLength() < kSignatureLength || header[0] != kHeaderMark ||
            Le16(header + 8) != kHeaderLength || Le16(header + 10) != kRecordLength)
            throw CThlException("%s はﾊﾑﾛｸﾞのﾃﾞｰﾀﾌｧｲﾙではありません｡", dbsPath);
        const auto headerCount = static_cast<std::int32_t>(Le32(header + kCountOffset));
        if (headerCount < 0)
            throw CThlException("%s のﾚｺｰﾄﾞ数 %i が不正です｡", dbsPath, headerCount);
        const std::uint32_t whole =
            dbs.GetLength() < kHeaderLength ? 0 : (dbs.GetLength() - kHeaderLength) / kRecordLength;
        std::string warning;
        std::int32_t count = headerCount;
        if (whole < static_cast<std::uint32_t>(headerCount)) {
            count = static_cast<std::int32_t>(whole);
            warning = OrvFormat(
                "%s は途中で切れています｡\nﾚｺｰﾄﾞ数 %i のうち､終わりまである %i "
                "件だけを読み込みました｡",
                dbsPath, headerCount, count);
        }

        // The .DBR file is found beside the .DBS file that was read, in the case of its name.
        const std::size_t dbsDot = dbsPath.find_last_of('.');
        const std::string dbsExtension = dbsPath.substr(dbsDot + 1);
        const std::string dbrPath =
            FindCompanion(folder, stem, "DBR", OrvAsciiLower(dbsExtension) == dbsExtension);
        COrvBuffer dbr;
        Load(dbr, dbrPath);
        const std::int32_t cut = CountCutEntries(dbs, dbr, count);
        if (cut > 0) {
            if (!warning.empty()) warning += "\n\n";
            warning += OrvFormat(
                "%s は途中で切れています｡\n%i 件のﾚｺｰﾄﾞは QTH､Rem1､Rem2 の全部または一部を"
                "読み込めませんでした｡",
                dbrPath, cut);
        }

        m_dbs.MoveFrom(dbs);
        m_dbr.MoveFrom(dbr);
        m_recordCount = count;
        m_warning = std::move(warning);
        m_dbsPath = dbsPath;
        m_dbrPath = dbrPath;
        m_loaded = true;
    } catch (const std::bad_alloc&) {
        throw CThlException(CMemoryException());
    }
}

COrvDateTime CThlFile::GetUpdateDate() const {
    if (!m_loaded) return COrvDateTime();
    const unsigned char* header = m_dbs.GetData();
    const int year = header[1] < 30 ? 2000 + header[1] : 1900 + header[1];
    return COrvDateTime(year, header[2], header[3]);
}

void CThlFile::GetRecord(std::int32_t index, CThlRecord& record, CThlTexts& texts) const {
    if (!m_loaded) throw CThlException("%s", "ﾃﾞｰﾀが読み込まれてされていません");
    if (index < 0 || index >= m_recordCount) throw CThlException("%s", "ﾚｺｰﾄﾞ番号が不正です");
    const unsigned char* start = m_dbs.GetData() + kHeaderLength +
                                 std::size_t{kRecordLength} * static_cast<std::size_t>(index);
    record =
        CThlRecord(std::span<const unsigned char, CThlRecord::kLength>(start, CThlRecord::kLength));
    // Offset 0 is the .DBR file's own header: the record has no texts.
    const std::uint32_t offset = record.GetTextOffset();
    if (offset == 0 || offset >= m_dbr.GetLength()) {
        texts = CThlTexts();
        return;
    }
    texts = CThlTexts(
        std::span<const unsigned char>(m_dbr.GetData() + offset, m_dbr.GetLength() - offset));
}
