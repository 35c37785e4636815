#pragma once

// The files the import benchmarks read, written from generated QSOs: a Turbo Hamlog .DBS/.DBR
// pair, the lines of a text QSO file and of a Turbo Hamlog text export; and the bare read of a
// file that their baselines time.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "import/AdifQso.h"
#include "import/AdifWriter.h"
#include "import/ThlFile.h"
#include "store/QsoRecord.h"
#include "util/OrvText.h"

namespace bench {

// The first line of a text QSO file that holds field names.
inline constexpr char kFieldNamesLine[] =
    "NO\tCALL\tPTBL\tCODE\tGL\tFREQ\tMODE\tNAME\tQSL\tSEND\tRCV\tDATE\tHIS\tMY\tQTH\tREM1\tREM2\r"
    "\n";

inline void PutLe(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

inline void PutText(std::string& bytes, std::size_t at, std::size_t width,
                    const std::string& text) {
    for (std::size_t i = 0; i < width; ++i) bytes[at + i] = i < text.size() ? text[i] : ' ';
}

// A pair of n records as Turbo Hamlog writes them: calls from a few thousand stations, dates
// in order over twenty years (every third one marked UTC), the new frequency encoding, CP932
// texts of varying length in the .DBR file, and every 50th record deleted.
inline void WriteThlPair(const std::string& stem, long n) {
    std::mt19937 rng(20261220);
    const auto pick = [&rng](std::uint32_t count) { return rng() % count; };
    // 東京都 千代田区, ﾃｽﾄ and ASCII, in CP932.
    const std::string qths[] = {"\x93\x8C\x8B\x9E\x93\x73\x90\xE7\x91\xE3\x93\x63\x8B\xE6",
                                "Sapporo", "\xC3\xBD\xC4 QTH", ""};
    const std::string remarks[] = {"", "TNX QSO", "\x82\xA0\x82\xE8\x82\xAA\x82\xC6\x82\xA4",
                                   "599 BK"};
    const std::array<unsigned char, 4> freqs[] = {
        {0x6C, 0x6A, 0x15, 0x82}, {0xA2, 0x11, 0x01, 0x81}, {0xE0, 0x9C, 0x41, 0xA3}};

    std::string dbs(CThlFile::kHeaderLength, '\0');
    dbs[0] = 0x1A;
    dbs[1] = 24;
    dbs[2] = 12;
    dbs[3] = 20;
    PutLe(dbs, 4, static_cast<std::uint32_t>(n), 4);
    PutLe(dbs, 8, CThlFile::kHeaderLength, 2);
    PutLe(dbs, 10, CThlFile::kRecordLength, 2);
    dbs.reserve(dbs.size() + static_cast<std::size_t>(n) * CThlFile::kRecordLength);
    std::string dbr(32, '\0');  // the .DBR file's own header
    for (long i = 0; i < n; ++i) {
        std::string r(CThlFile::kRecordLength, ' ');
        if (i % 50 == 49) r[0] = '*';
        PutText(r, 1, 7, "JA" + std::to_string(1 + pick(9)) + "A" + std::to_string(pick(999)));
        PutText(r, 8, 3, pick(8) == 0 ? "2" : "");
        PutText(r, 11, 6, std::to_string(100100 + pick(900)));
        PutText(r, 17, 6, "PM95");
        const auto& freq = freqs[pick(3)];
        for (std::size_t k = 0; k < 4; ++k) r[23 + k] = static_cast<char>(freq[k]);
        PutText(r, 27, 3, pick(2) ? "A3J" : "A1");
        PutText(r, 30, 12, "\x8E\x52\x93\x63");  // 山田
        PutText(r, 42, 3, "J* ");
        const long day = i * 7300 / n;  // twenty years
        r[45] = static_cast<char>(0x80 | (5 + day / 365));
        r[46] = static_cast<char>(1 + day % 365 / 31);
        r[47] = static_cast<char>(1 + day % 28);
        r[48] = static_cast<char>(pick(24));
        r[49] = static_cast<char>(pick(60) | (i % 3 == 0 ? 0x80 : 0));
        r[50] = 59;
        r[51] = ' ';
        r[52] = 57;
        r[53] = '9';
        PutLe(r, 54, static_cast<std::uint32_t>(dbr.size()), 4);
        const std::string& qth = qths[pick(4)];
        const std::string& rem1 = remarks[pick(4)];
        const std::string& rem2 = remarks[pick(4)];
        dbr += static_cast<char>(qth.size());
        dbr += static_cast<char>(rem1.size());
        dbr += static_cast<char>(rem2.size());
        dbr += qth + rem1 + rem2;
        dbs += r;
    }
    std::ofstream(stem + ".DBS", std::ios::binary) << dbs;
    std::ofstream(stem + ".DBR", std::ios::binary) << dbr;
}

// The baseline: open, read and close a file into memory, nothing more.
inline std::size_t BareRead(const std::string& path, std::unique_ptr<char[]>& data) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::exit(1);
    struct stat status {};
    ::fstat(fd, &status);
    const auto size = static_cast<std::size_t>(status.st_size);
    data = std::make_unique_for_overwrite<char[]>(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, data.get() + done, size - done);
        if (got <= 0) std::exit(1);
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return size;
}

// The QSOs as an ADI file, as Korvane's export writes them: a header, one line a record.
inline std::string AdiFile(const std::vector<CQsoRecord>& qsos) {
    std::string text = AdifHeader("20261220 120000");
    for (const CQsoRecord& r : qsos) text += AdifRecordText(AdifFromQso(r));
    return text;
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline std::string QsoLine(const CQsoRecord& r) {
    const std::string fields[] = {std::to_string(r.NO),
                                  r.CALL,
                                  r.PTBL,
                                  r.CODE,
                                  r.GL,
                                  r.FREQ,
                                  r.MODE,
                                  r.NAME,
                                  r.QSL,
                                  r.SEND,
                                  r.RCV,
                                  r.DATE.Format("%Y-%m-%d %H:%M:%S"),
                                  r.HIS,
                                  r.MY,
                                  r.QTH,
                                  r.REM1,
                                  r.REM2};
    std::string line;
    for (const std::string& f : fields) line += (line.empty() ? "" : "\t") + f;
    return line;
}

// The five columns of the export, each padded with blanks to its width (in CP932 bytes).
inline std::string ThlLine(const CQsoRecord& r) {
    std::string line = "'";
    const auto column = [&line](const std::string& utf8, std::size_t width) {
        std::string bytes = OrvUtf8ToCp932(OrvCutCp932(utf8, width));
        bytes.resize(width, ' ');
        line += bytes;
    };
    column(r.CALL, 6);
    column(r.NAME, 12);
    column(r.CODE, 6);
    column(r.QTH, 28);
    line += OrvUtf8ToCp932(OrvCutCp932(r.REM2, 54));
    return line;
}

}  // namespace bench
