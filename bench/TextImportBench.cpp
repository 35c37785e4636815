// Reading the text files operators import, each figure beside a bare read of the same file
// split at its line ends and TABs in the same run.
//
//   korvane_bench_text_import [lines] [runs]     (default: 100000 9)
//
// The files are made by the benchmark from a generated log: a text QSO file with a line of
// field names and a Turbo Hamlog text export. Exits 1 when a check fails (a missed goal is a NO
// in the table, not a failure of the run).

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTable.h"
#include "ImportFiles.h"
#include "LogGenerator.h"
#include "import/QsoTextArray.h"
#include "import/ThlTextArray.h"
#include "util/OrvText.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// A fresh folder for the files, removed with them.
class CFolder {
public:
    CFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "korvane-textbench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~CFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    CFolder(const CFolder&) = delete;
    CFolder& operator=(const CFolder&) = delete;
    std::string path;
};

// The bare baseline: the file read whole with one call and every field's start noted at its
// line ends and TABs.
std::size_t BareSplit(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::vector<char> bytes(static_cast<std::size_t>(std::max(0L, size)));
    const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::vector<std::uint32_t> starts;
    starts.reserve(read / 4);
    starts.push_back(0);
    for (std::size_t i = 0; i < read; ++i) {
        const char c = bytes[i];
        if (c == '\t' || c == '\n' || c == '\r')
            starts.push_back(static_cast<std::uint32_t>(i + 1));
    }
    return starts.size();
}

}  // namespace

int main(int argc, char** argv) {
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    CFolder folder;
    if (folder.path.empty()) return 1;

    CLogGenerator generator(lines);
    std::vector<CQsoRecord> qsos;
    qsos.reserve(static_cast<std::size_t>(lines));
    std::string qsoText = bench::kFieldNamesLine;
    std::string thlText = "Turbo HAMLOG\r\n";
    for (int i = 0; i < lines; ++i) {
        CQsoRecord r = generator.Next();
        r.NO = i + 1;
        qsoText += OrvUtf8ToCp932(bench::QsoLine(r)) + "\r\n";
        thlText += bench::ThlLine(r) + "\r\n";
        qsos.push_back(std::move(r));
    }
    const std::string qsoFile = folder.path + "/QSO.TXT";
    const std::string thlFile = folder.path + "/HAMLOG.TXT";
    if (!bench::WriteFile(qsoFile, qsoText) || !bench::WriteFile(thlFile, thlText)) return 1;

    const std::string count = bench::Number(lines, "");
    bench::Figure qso;
    qso.name = "load a text QSO file of " + count + " lines";
    qso.unit = "ms";
    qso.baselineName = "read and split at line ends and TABs";
    qso.limit = 500;
    bench::Figure thl;
    thl.name = "load a Turbo Hamlog text export of " + count + " lines";
    thl.unit = "ms";
    thl.baselineName = qso.baselineName;

    // Once before measuring: the first conversion builds the CP932 tables.
    CQsoTextArray qsoRows;
    qsoRows.Load(qsoFile);
    CThlTextArray thlRows;
    thlRows.Load(thlFile, true);

    std::size_t bareFields = 0;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        bareFields = BareSplit(qsoFile);
        qso.baseline.Add(Ms(start));
        start = Clock::now();
        CQsoTextArray rows;
        rows.Load(qsoFile);
        qso.measured.Add(Ms(start));
        // Every line a row, the field-name line as row 0, and the QSOs as they were written.
        qso.checked = qso.checked && rows.GetSize() == lines + 1 &&
                      rows.GetAt(1).SameData(qsos.front()) &&
                      rows.GetAt(lines).SameData(qsos.back());

        start = Clock::now();
        BareSplit(thlFile);
        thl.baseline.Add(Ms(start));
        start = Clock::now();
        CThlTextArray thlLoaded;
        thlLoaded.Load(thlFile, true);
        thl.measured.Add(Ms(start));
        thl.checked = thl.checked && thlLoaded.GetSize() == lines &&
                      thlLoaded.GetAt(0).Call == OrvCutCp932(qsos.front().CALL, 6);
    }
    qso.checked = qso.checked && bareFields >= static_cast<std::size_t>(lines) * 17;
    qso.note = bench::Number(static_cast<double>(qsoText.size()) / 1e6, "MB") +
               " of CP932, 17 fields a line; the bare side makes no text and no record";
    thl.note = bench::Number(static_cast<double>(thlText.size()) / 1e6, "MB") +
               ", five fixed columns a line";

    const std::vector<bench::Figure> figures{qso, thl};
    bench::PrintTable("Text imports: reading the file into rows", figures);
    return qso.checked && thl.checked ? 0 : 1;
}
