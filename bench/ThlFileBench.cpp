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
#include "ImportFiles.h"
#include "import/ThlFile.h"
#include "import/ThlRecord.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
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
    bench::WriteThlPair(stem, n);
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
                    bench::BareRead(stem + ".DBS", dbs) + bench::BareRead(stem + ".DBR", dbr);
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
