/*
 * Builds ADI text and writes it to disk through a temporary file. A QSO becomes fields, the fields
 * become tags in a reused string, and that string goes through Put into the stdio buffer. The
 * constructor opens the file and writes the header, Write follows for each QSO, and Finish comes
 * last and moves the result to its final path. While m_file is set, the destructor takes the file
 * as unfinished, closes it and removes it.
 */
#include "import/AdifWriter.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "OrvVersionInfo.h"
#include "import/AdifQso.h"
#include "util/OrvException.h"
#include "util/OrvString.h"

namespace {

// Large writes: an export of a million QSOs is a few hundred megabytes.
constexpr std::size_t kBufferBytes = 1 << 20;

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

}  // namespace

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
    : m_path(std::move(path)), m_temporary(m_path + ".korvane-part") {
    m_file = std::fopen(m_temporary.c_str(), "wb");
    if (m_file == nullptr) throw COrvException("%s に書き込めません｡", m_path);
    // Has to come before the first write to the stream, which Put makes on the next line.
    std::setvbuf(m_file, nullptr, _IOFBF, kBufferBytes);
    Put(AdifHeader(createdTimestamp));
}

CAdifWriter::~CAdifWriter() {
    if (m_file == nullptr) return;
    std::fclose(m_file);
    std::error_code error;
    std::filesystem::remove(m_temporary, error);
}

void CAdifWriter::Put(std::string_view text) {
    // Success may mean only that the bytes reached the buffer; a full disk can show as late as the
    // fclose in Finish.
    if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size())
        throw COrvException("%s に書き込めません｡", m_path);
}

void CAdifWriter::Write(const CQsoRecord& qso) {
    AdifFieldsFromQso(qso, m_fields);
    m_text.clear();
    AdifAppendRecordText(m_text, m_fields);
    Put(m_text);
}

void CAdifWriter::Finish() {
    std::FILE* file = m_file;
    // Cleared before anything can fail, so that the destructor does not close the file a second
    // time when Finish throws.
    m_file = nullptr;
    std::error_code error;
    if (std::fclose(file) != 0) {
        std::filesystem::remove(m_temporary, error);
        throw COrvException("%s に書き込めません｡", m_path);
    }
    std::filesystem::rename(m_temporary, m_path, error);
    if (error) {
        std::filesystem::remove(m_temporary, error);
        throw COrvException("%s に書き込めません｡", m_path);
    }
}

int AdifExport(const std::string& path, const std::function<bool(CQsoRecord&)>& next,
               CImportRun& run, std::string_view createdTimestamp) {
    CAdifWriter writer(path, createdTimestamp);
    CQsoRecord qso;
    int written = 0;
    for (;;) {
        // Leaving here destroys the unfinished writer, which removes the temporary file. A source
        // without QSOs also answers 0 but leaves a file with just the header; run.Aborted() tells
        // the two apart.
        if (!run.Continue(written)) return 0;
        if (!next(qso)) break;
        writer.Write(qso);
        run.CountImported();
        ++written;
    }
    writer.Finish();
    return written;
}
