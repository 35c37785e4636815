// Feeds a Turbo Hamlog .DBS/.DBR pair made from the input to CThlFile and reads every record
// with every getter, and SetFromThl, as the import dialog does.
//
// The input: one byte of choices, the length of the .DBS part (2 bytes, little endian, cut to
// what follows), the .DBS part, and the rest as the .DBR file. The choices:
//   bit 0  the header's mark, header length and record length (bytes 0 and 8-11) are made
//          valid, so that most inputs get past the header check;
//   bit 1  the .DBS part holds only header bytes 0-11, then the records; header bytes 12-448,
//          which the reader never looks at, are zeros, so that mutations fall on the records;
//   bit 2  the files are named in lower case (log.dbs, log.dbr);
//   bit 3  the pair is opened by its stem without an extension.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "FuzzSupport.h"
#include "import/ImportStore.h"
#include "import/ThlException.h"
#include "import/ThlFile.h"
#include "import/ThlQso.h"
#include "import/ThlRecord.h"
#include "store/QsoRecord.h"
#include "util/Exception.h"

namespace {

constexpr unsigned kValidSignature = 1u << 0;
constexpr unsigned kCompactHeader = 1u << 1;
constexpr unsigned kLowerCase = 1u << 2;
constexpr unsigned kNoExtension = 1u << 3;
constexpr std::size_t kSignatureLength = 12;

std::uint32_t Le(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::string MakeDbs(std::string_view part, unsigned choices) {
    std::string dbs;
    if ((choices & kCompactHeader) != 0) {
        dbs.assign(part.substr(0, kSignatureLength));
        dbs.resize(CThlFile::kHeaderLength, '\0');
        if (part.size() > kSignatureLength) dbs.append(part.substr(kSignatureLength));
    } else {
        dbs.assign(part);
    }
    if ((choices & kValidSignature) != 0) {
        if (dbs.size() < kSignatureLength) dbs.resize(kSignatureLength, '\0');
        dbs[0] = 0x1A;
        dbs[8] = static_cast<char>(CThlFile::kHeaderLength & 0xFF);
        dbs[9] = static_cast<char>(CThlFile::kHeaderLength >> 8);
        dbs[10] = static_cast<char>(CThlFile::kRecordLength);
        dbs[11] = 0;
    }
    return dbs;
}

void CheckRecord(const CThlFile& file, std::int32_t index) {
    CThlRecord record;
    CThlTexts texts;
    file.GetRecord(index, record, texts);

    fuzz::CheckText(record.GetCall(), 7, "GetCall");
    fuzz::CheckText(record.GetPortable(), 3, "GetPortable");
    fuzz::CheckText(record.GetCode(), 6, "GetCode");
    fuzz::CheckText(record.GetLocator(), 6, "GetLocator");
    const std::string freq = record.GetFreq();
    fuzz::CheckText(freq, 7, "GetFreq");
    // Seven places: CP932 bytes, so that only an all-ASCII text is seven bytes of UTF-8 too.
    fuzz::Check(std::any_of(freq.begin(), freq.end(), [](char c) { return (c & 0x80) != 0; }) ||
                    freq.size() == 7,
                "GetFreq", "it is not seven characters");
    fuzz::CheckText(record.GetMode(), 3, "GetMode");
    fuzz::CheckText(record.GetName(), 12, "GetName");
    fuzz::CheckText(record.GetQsl(), 1, "GetQsl");
    fuzz::CheckText(record.GetSend(), 1, "GetSend");
    fuzz::CheckText(record.GetRcv(), 1, "GetRcv");
    // Up to three digits and one character.
    fuzz::CheckText(record.GetHis(), 4, "GetHis");
    fuzz::CheckText(record.GetMy(), 4, "GetMy");
    const COrvDateTime date = record.GetDateTime();
    if (date.IsValid()) {
        fuzz::Check(date.GetSecond() == 0, "GetDateTime", "its second is not 0");
        fuzz::Check(!date.Format("%Y-%m-%d %H:%M:%S").empty(), "GetDateTime",
                    "a valid date formats as nothing");
    }
    record.IsDeleted();
    record.GetTextOffset();
    // A length byte each: 255 bytes at the most.
    fuzz::CheckText(texts.GetQth(), kImportTextBytes, "GetQth");
    fuzz::CheckText(texts.GetRem1(), kImportTextBytes, "GetRem1");
    fuzz::CheckText(texts.GetRem2(), kImportTextBytes, "GetRem2");

    // Every field fits its column, so SetFromThl takes each text whole.
    CQsoRecord qso;
    SetFromThl(qso, index + 1, record, texts);
    fuzz::Check(qso.NO == index + 1, "SetFromThl", "NO is not the number given");
    fuzz::Check(qso.CALL == record.GetCall() && qso.PTBL == record.GetPortable() &&
                    qso.CODE == record.GetCode() && qso.GL == record.GetLocator() &&
                    qso.FREQ == freq && qso.MODE == record.GetMode() &&
                    qso.NAME == record.GetName() && qso.QSL == record.GetQsl() &&
                    qso.SEND == record.GetSend() && qso.RCV == record.GetRcv() &&
                    qso.HIS == record.GetHis() && qso.MY == record.GetMy() && qso.DATE == date,
                "SetFromThl", "a field of the record differs from its getter");
    fuzz::Check(
        qso.QTH == texts.GetQth() && qso.REM1 == texts.GetRem1() && qso.REM2 == texts.GetRem2(),
        "SetFromThl", "a text differs from its getter");
}

void CheckIndexRefused(const CThlFile& file, std::int32_t index) {
    CThlRecord record;
    CThlTexts texts;
    try {
        file.GetRecord(index, record, texts);
    } catch (const CThlException&) {
        return;
    }
    fuzz::Fail("GetRecord", "an index outside the records was taken");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const unsigned choices = data[0];
    const std::size_t dbsPart =
        std::min<std::size_t>(data[1] | std::size_t{data[2]} << 8, size - 3);
    const std::string dbs = MakeDbs(input.substr(3, dbsPart), choices);
    const std::string_view dbr = input.substr(3 + dbsPart);

    // Only this input's pair lies in the folder: the reader looks for each file in any case.
    const fuzz::CFolder& folder = fuzz::Folder();
    for (const char* name : {"LOG.DBS", "LOG.DBR", "log.dbs", "log.dbr"}) {
        std::error_code error;
        std::filesystem::remove(folder.File(name), error);
    }
    const bool lower = (choices & kLowerCase) != 0;
    const std::string dbsPath = folder.Write(lower ? "log.dbs" : "LOG.DBS", dbs);
    folder.Write(lower ? "log.dbr" : "LOG.DBR", dbr);

    CThlFile file;
    try {
        file.Open((choices & kNoExtension) != 0 ? folder.File(lower ? "log" : "LOG") : dbsPath);
    } catch (const CThlException&) {
        fuzz::Check(!file.IsLoaded() && file.GetRecordCount() == 0, "Open",
                    "a failed Open left something loaded");
        return 0;
    }
    fuzz::Check(file.IsLoaded(), "Open", "a successful Open loaded nothing");
    fuzz::Check(dbs.size() >= kSignatureLength, "Open", "a .DBS file without a header was read");

    // The header's count, or the whole records there are when the file ends before them.
    const auto headerCount = static_cast<std::int32_t>(Le(dbs, 4, 4));
    const std::size_t whole =
        dbs.size() < CThlFile::kHeaderLength
            ? 0
            : (dbs.size() - CThlFile::kHeaderLength) / CThlFile::kRecordLength;
    const std::int32_t count = file.GetRecordCount();
    fuzz::Check(headerCount >= 0 && count >= 0 && count <= headerCount, "GetRecordCount",
                "the count is not the header's");
    fuzz::Check(static_cast<std::size_t>(count) == std::min<std::size_t>(headerCount, whole),
                "GetRecordCount", "the count is neither the header's nor that of whole records");
    // The records whose text entry the end of the .DBR file leaves out or cuts short.
    int cutEntries = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::size_t offset =
            Le(dbs, CThlFile::kHeaderLength + CThlFile::kRecordLength * std::size_t(i) + 54, 4);
        if (offset == 0) continue;
        const auto length = [&](std::size_t k) {
            return offset + k < dbr.size() ? static_cast<unsigned char>(dbr[offset + k]) : 0;
        };
        if (offset + 3 > dbr.size() || offset + 3 + length(0) + length(1) + length(2) > dbr.size())
            ++cutEntries;
    }
    fuzz::Check(file.GetWarning().empty() == (count == headerCount && cutEntries == 0),
                "GetWarning", "a short file is not warned of, or a whole one is");
    fuzz::Check((file.GetWarning().find(".DBR") != std::string::npos ||
                 file.GetWarning().find(".dbr") != std::string::npos) == (cutEntries > 0),
                "GetWarning", "a cut .DBR file is not named, or a whole one is");
    fuzz::CheckText(file.GetWarning(), 4096, "GetWarning");

    const COrvDateTime updated = file.GetUpdateDate();
    if (updated.IsValid()) {
        fuzz::Check(updated.GetMonth() == static_cast<unsigned char>(dbs[2]) &&
                        updated.GetDay() == static_cast<unsigned char>(dbs[3]),
                    "GetUpdateDate", "the date is not the header's");
    }

    for (std::int32_t i = 0; i < count; ++i) CheckRecord(file, i);
    CheckIndexRefused(file, -1);
    CheckIndexRefused(file, count);

    // A failed Open keeps the pair read before.
    try {
        file.Open(folder.File("missing/LOG.DBS"));
        fuzz::Fail("Open", "a missing pair was read");
    } catch (const CFileException&) {
    }
    fuzz::Check(file.IsLoaded() && file.GetRecordCount() == count, "Open",
                "a failed Open lost the pair read before");
    if (count > 0) CheckRecord(file, count - 1);
    return 0;
}
