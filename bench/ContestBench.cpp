// Contest mode on a large log: starting a contest (reading its QSOs out of the log), the answer
// for a call typed on the form (a duplicate, a new multiplier), and saving a contest QSO from
// the form with its checks, each beside bare SQLite doing what the program's own statements do.
//
//   korvane_bench_contest [rows] [contest QSOs]   (default: 1000000 and 300, an hour and a half
//                                                  of a busy contest)
//
// Exits 1 when a check fails.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "document/ContestSession.h"
#include "document/EntryFormDocument.h"
#include "document/KorvaneDoc.h"
#include "form/EntryForm.h"
#include "toolkit/docview/CommandIds.h"

namespace {

using bench::CBareDb;
using bench::Clock;
using bench::Ms;
using bench::NewFigure;

constexpr const char* kNewestFirst = "[DATE] DESC";

// The calls of the contest: a few hundred stations, some of them worked again.
std::string ContestCall(int i) {
    char call[16];
    std::snprintf(call, sizeof call, "J%c%d%c%c%c", "AHRFEIKLMNOPQ"[i % 13], 1 + i % 9,
                  'A' + i % 26, 'A' + (i / 26) % 26, 'A' + (i / 676) % 26);
    return call;
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int contestQsos = argc > 2 ? std::atoi(argv[2]) : 300;
    bench::CBenchFolder folder("korvane-contestbench");
    if (!folder.entered) return 1;
    CLogGenerator generator(n);
    std::fprintf(stderr, "filling a log of %ld rows...\n", n);
    bench::FillLog(folder.connect, n, generator);
    const std::string path = bench::MakeBenchLogSettings();
    if (path.empty()) return 1;
    const std::string bareFile = folder.File("bare.db");
    std::filesystem::copy_file(folder.File("Korvane.db"), bareFile);
    const bool large = n >= 500000;

    folder.ui.dialog = [](CDialogModel& model) {
        auto* start = dynamic_cast<CContestStartModel*>(&model);
        if (!start) return IDCANCEL;
        for (std::size_t i = 0; i < start->definitions.size(); ++i)
            if (start->definitions[i].id == "ALLJA") start->chosen = static_cast<int>(i);
        start->start = "2027-04-24 21:00";
        start->end = "2027-04-25 21:00";
        start->entrants[static_cast<std::size_t>(start->chosen)].myNumber = "10H";
        return IDOK;
    };

    std::vector<bench::Figure> figures;
    CKorvaneDoc doc;
    doc.SetProgramFolder(folder.path.string());
    doc.SetLogOrder(kNewestFirst);
    if (!doc.OnOpenDocument(path)) return 1;
    doc.SetNoBeforeCheck(1);
    doc.GoToWorkSlot(1);
    CBareDb bare(bareFile);

    COrvDateTime now(2027, 4, 24, 21, 0, 0);
    int minute = 0;
    CEntryFormDocument formDocument(doc);
    CUiFormOperator formOperator;
    CEntryForm form(formDocument, formOperator, [&now] { return now; });
    // The form hears the document's hints as its window does.
    struct CHints final : IView {
        CEntryForm& form;
        explicit CHints(CEntryForm& f) : form(f) {}
        void OnUpdate(IView*, int hint, long) override { form.OnHint(hint); }
    } hints(form);
    doc.AddView(&hints);
    form.Load();

    doc.OnCommand(ID_CONTEST_START);
    if (!doc.Contest()) return 1;

    // Saving contest QSOs as typed: Call, Enter, the reports, the band and mode, the number.
    {
        bench::Figure f =
            NewFigure("a contest QSO typed and saved from the form (Ctrl+Enter)", "ms");
        f.baselineName = "bare: INSERT in a transaction + rowid walk by [DATE] DESC";
        f.limit = large ? 20 : 0;
        long expected = doc.RowCount();
        for (int i = 0; i < contestQsos; ++i) {
            const std::string call = ContestCall(i % 250);
            form.TextEdited(ctlCall, call);
            form.CompleteCall();
            form.TextEdited(ctlHis, "59");
            form.TextEdited(ctlMy, "59");
            form.TextEdited(ctlFreq, i % 3 == 0 ? "21.400" : "7.080");
            form.TextEdited(ctlMode, "SSB");
            char number[8];
            std::snprintf(number, sizeof number, "%02dM", 2 + i % 46);
            form.TextEdited(ctlRem1, number);
            const auto start = Clock::now();
            form.Save();
            f.measured.Add(Ms(start));
            ++expected;
            if (doc.RowCount() != expected || form.IsModified()) f.checked = false;
            ++minute;
            const int clock = 21 * 60 + minute;
            now = COrvDateTime(2027, 4, 24 + clock / 1440, clock % 1440 / 60, clock % 60, 0);
            if (i % 10 == 0) {
                CQsoRecord r = generator.Next();
                const auto bareStart = Clock::now();
                bare.SaveAndWalk(r);
                f.baseline.Add(Ms(bareStart));
            }
        }
        if (static_cast<int>(doc.Contest()->Log().Qsos().size()) != contestQsos) f.checked = false;
        f.note = "the save is the form's: the contest's checks, its columns, StoreQso, the score";
        figures.push_back(f);
    }

    // What the pane shows as a call is typed.
    {
        bench::Figure f =
            NewFigure("the answer for a typed field (duplicate, new multiplier)", "us");
        f.baselineName = "bare: the call's rows of the period by the [CALL] index";
        f.limit = large ? 5000 : 0;
        int dupes = 0;
        bench::Alternate(
            9,
            [&](int run) {
                const std::string call = ContestCall(run * 7);
                const auto start = Clock::now();
                form.TextEdited(ctlCall, call);
                form.TextEdited(ctlFreq, "7.080");
                form.TextEdited(ctlMode, "SSB");
                form.TextEdited(ctlRem1, "13M");
                f.measured.Add(Ms(start) * 1000 / 4);
                if (doc.Contest()->LastAnswer().dupe) ++dupes;
            },
            [&](int run) {
                const std::string call = ContestCall(run * 7);
                const auto start = Clock::now();
                bench::BareSearch(bare, "SELECT * FROM [JA1BENCH] WHERE [CALL]='" + call +
                                            "' AND [DATE] >= #2027/04/24 21:00:00#");
                f.baseline.Add(Ms(start) * 1000);
            });
        if (dupes == 0) f.checked = false;
        f.note =
            "a keystroke in Call, Freq, Mode or Rem1 and its answer, from the contest's own "
            "index in memory; the figure is one field's";
        figures.push_back(f);
    }

    // Starting the contest again on the log: its QSOs read out of the large log.
    {
        bench::Figure f = NewFigure("start a contest on the log (its QSOs read again)", "ms");
        f.limit = large ? 500 : 0;
        bench::Alternate(5, [&](int) {
            doc.OnCommand(ID_CONTEST_STOP);
            const auto start = Clock::now();
            doc.OnCommand(ID_CONTEST_START);
            f.measured.Add(Ms(start));
            if (!doc.Contest() ||
                static_cast<int>(doc.Contest()->Log().Qsos().size()) != contestQsos)
                f.checked = false;
        });
        f.note = "the period's rows by the [DATE] index, then the index in memory";
        figures.push_back(f);
    }

    doc.RemoveView(&hints);
    char title[96];
    std::snprintf(title, sizeof title, "Contest mode on a log of %ld QSOs", n);
    bench::PrintTable(title, figures);
    return bench::ChecksHold(figures) ? 0 : 1;
}
