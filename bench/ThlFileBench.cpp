// The Turbo Hamlog reader on a large log: a .DBS/.DBR pair read whole and its count answered,
// beside a bare read of the two files into memory in the same run; the memory the open takes
// beyond the two files; and every field of every record decoded, as a list that draws all its
// cells would ask for them.
//
//   korvane_bench_thl_file [records] [runs]     (defaults: 100000, 15)
//
// Exits 1 when a check fails (a missed goal is a NO in the table, not a failure of the run).

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchTable.h"
#include "import/ThlFile.h"
#include "import/ThlRecord.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void PutLe(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

void PutText(std::string& bytes, std::size_t at, std::size_t width, const std::string& text) {
    for (std::size_t i = 0; i < width; ++i) bytes[at + i] = i < text.size() ? text[i] : ' ';
}

// A pair of n records as Turbo Hamlog writes them: calls from a few thousand stations, dates
// in order over twenty years (every third one marked UTC), the new frequency encoding, CP932
// texts of varying length in the .DBR file, and every 50th record deleted.
void WritePair(const std::string& stem, long n) {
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
std::size_t BareRead(const std::string& path, std::unique_ptr<char[]>& data) {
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

// Run as a process of its own, so that nothing before counts: the peak resident memory while
// the pair is opened and counted, above what the process held before.
int MemoryChild(const std::string& stem) {
    const long before = bench::StatusKiB("VmRSS");
    CThlFile file;
    file.Open(stem + ".DBS");
    if (file.GetRecordCount() <= 0) return 1;
    std::printf("%ld\n", bench::StatusKiB("VmHWM") - before);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--memory") return MemoryChild(argv[2]);
    const long n = argc > 1 ? std::atol(argv[1]) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("korvane-thlbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string stem = (folder / "HAMLOG").string();
    WritePair(stem, n);
    const double filesMb = static_cast<double>(std::filesystem::file_size(stem + ".DBS") +
                                               std::filesystem::file_size(stem + ".DBR")) /
                           (1024.0 * 1024.0);

    std::vector<bench::Figure> figures;
    {
        bench::Figure f;
        f.name = "Open a pair of " + std::to_string(n) + " records + GetRecordCount";
        f.unit = "ms";
        f.baselineName = "bare: open, read and close both files into memory";
        f.limit = 200;
        for (int run = 0; run < runs; ++run) {
            {
                std::unique_ptr<char[]> dbs, dbr;
                const auto start = Clock::now();
                const std::size_t size =
                    BareRead(stem + ".DBS", dbs) + BareRead(stem + ".DBR", dbr);
                f.baseline.Add(Ms(start));
                if (size == 0) f.checked = false;
            }
            {
                CThlFile file;
                const auto start = Clock::now();
                file.Open(stem + ".DBS");
                const std::int32_t count = file.GetRecordCount();
                f.measured.Add(Ms(start));
                if (count != n) f.checked = false;
            }
        }
        f.note = "the files in the system's cache, as after the file chooser";
        figures.push_back(f);
    }
    {
        bench::Figure f;
        f.name = "peak memory of Open + GetRecordCount above the process before it";
        f.unit = "MB";
        f.limit = filesMb + 16;
        for (int run = 0; run < std::min(runs, 5); ++run) {
            const double mb = bench::ChildKiBAsMb("--memory", stem);
            if (mb < 0) f.checked = false;
            f.measured.Add(mb);
        }
        f.note = "the two files take " + bench::Number(filesMb, "MB") +
                 "; goal: their size + 16 MB; peak resident memory of a process of its own";
        figures.push_back(f);
    }
    {
        bench::Figure f;
        f.name = "GetRecord + every getter of every record (UTF-8 texts, dates)";
        f.unit = "ms";
        CThlFile file;
        file.Open(stem + ".DBS");
        for (int run = 0; run < std::min(runs, 7); ++run) {
            std::size_t bytes = 0;
            long deleted = 0;
            const auto start = Clock::now();
            CThlRecord record;
            CThlTexts texts;
            for (std::int32_t i = 0; i < file.GetRecordCount(); ++i) {
                file.GetRecord(i, record, texts);
                deleted += record.IsDeleted() ? 1 : 0;
                for (const std::string& s :
                     {record.GetCall(), record.GetPortable(), record.GetCode(), record.GetLocator(),
                      record.GetFreq(), record.GetMode(), record.GetName(), record.GetQsl(),
                      record.GetSend(), record.GetRcv(), record.GetHis(), record.GetMy(),
                      texts.GetQth(), texts.GetRem1(), texts.GetRem2()})
                    bytes += s.size();
                if (!record.GetDateTime().IsValid()) f.checked = false;
            }
            f.measured.Add(Ms(start));
            if (bytes == 0 || deleted != n / 50) f.checked = false;
        }
        f.note = "no goal: what a list that drew every cell would cost, " +
                 bench::Number(f.measured.Median() * 1000.0 / static_cast<double>(n), "us") +
                 " a record";
        figures.push_back(f);
    }

    bench::PrintTable("Turbo Hamlog database reader", figures);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    for (const bench::Figure& f : figures)
        if (!f.checked) return 1;
    return 0;
}
