// The QSO import dialogs as the operator drives them, through the real widgets on the offscreen
// platform: 読み込み of a Turbo Hamlog pair and of a text QSO file until the list shows their
// rows, beside a bare read of the files; and during 取り込み into a large log with the duplicate
// check on, the longest time the window does not answer and how long 中断 takes to stop the
// run (the rollback of what it added included).
//
//   korvane_bench_import_dialogs [rows] [log rows] [runs]     (default: 100000 1000000 3)
//
// Exits 1 when a check fails (a missed goal is a NO in the table, not a failure of the run).

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "ImportFiles.h"
#include "LogGenerator.h"
#include "document/DialogModels.h"
#include "document/KorvaneDoc.h"
#include "toolkit/db/Database.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/ReportList.h"
#include "ui/import/QsoTextImportDlg.h"
#include "ui/import/ThlImportDlg.h"

namespace {

using bench::Clock;
using bench::Ms;

// 読み込み until the list has painted the rows read; false when it holds another count.
template <class Dialog>
bool TimedRead(Dialog& dialog, const std::string& path, int rows, bench::CSamples& figure) {
    dialog.template findChild<QLineEdit*>(QStringLiteral("fileName"))
        ->setText(QString::fromStdString(path));
    const auto start = Clock::now();
    dialog.Load();
    dialog.List()->viewport()->repaint();
    figure.Add(Ms(start));
    return dialog.List()->model()->rowCount() == rows;
}

// 読み込み of path in a new dialog each run until the list is painted with rows rows, beside a
// bare read of the files into memory.
template <class Dialog>
bench::Figure ReadFigure(const std::string& name, CImportModel::Kind kind, CKorvaneDoc& doc,
                         const std::string& path, const std::vector<std::string>& files, int rows,
                         double limit, int runs) {
    bench::Figure f = bench::NewFigure(name, "ms");
    f.baselineName = files.size() > 1 ? "bare: open, read and close both files into memory"
                                      : "bare: open, read and close the file into memory";
    f.limit = limit;
    for (int run = 0; run < runs; ++run) {
        CImportModel model(kind, doc);
        Dialog dialog(model);
        dialog.show();
        if (!TimedRead(dialog, path, rows, f.measured)) f.checked = false;
        std::vector<std::unique_ptr<char[]>> data(files.size());  // freed after the timing
        const auto start = Clock::now();
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < files.size(); ++i) bytes += bench::BareRead(files[i], data[i]);
        f.baseline.Add(Ms(start));
        if (bytes == 0) f.checked = false;
    }
    return f;
}

// What a run of 取り込み looked like from outside.
struct CRunSeen {
    double totalMs = 0;
    double longestGapMs = 0;  // between two turns of the window's event loop
    double abortMs = -1;      // from the click on 中断 until the run had stopped
    int imported = 0;
};

// Runs 取り込み of every row inside a transaction that is rolled back afterwards, as ｷｬﾝｾﾙ
// does, so that the log is the same for the next run. With abortAt, 中断 is clicked once the
// row being examined reaches it (the question is answered Yes by the bench's operator).
CRunSeen TimedImport(CQsoTextImportDlg& dialog, CKorvaneDoc& doc, int abortAt = -1) {
    CRunSeen seen;
    CDbTransaction transaction(*doc.GetDatabase());
    dialog.findChild<QCheckBox*>(QStringLiteral("duplicates"))->setChecked(true);
    dialog.findChild<QPushButton*>(QStringLiteral("selectAll"))->click();

    QElapsedTimer sinceTurn;
    Clock::time_point clicked{};
    QTimer turns;
    turns.setTimerType(Qt::PreciseTimer);
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        if (!dialog.IsImporting()) return;
        if (sinceTurn.isValid())
            seen.longestGapMs =
                std::max(seen.longestGapMs, static_cast<double>(sinceTurn.nsecsElapsed()) / 1e6);
        sinceTurn.start();
        if (abortAt >= 0 && clicked == Clock::time_point{} &&
            dialog.ExaminedCount()->text().toInt() >= abortAt) {
            clicked = Clock::now();
            dialog.AbortButton()->click();
        }
    });
    turns.start();
    const auto start = Clock::now();
    dialog.Import();
    seen.totalMs = Ms(start);
    if (clicked != Clock::time_point{}) seen.abortMs = Ms(clicked);
    seen.imported = dialog.ImportedCount()->text().toInt();
    return seen;
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
    const long logRows = argc > 2 ? std::max(0L, std::atol(argv[2])) : 1000000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutions();

    bench::CBenchFolder folder("korvane-importdlgbench");
    if (!folder.entered) return 1;
    // The log, and a text QSO file of its first rows (every one a duplicate) and one of as many
    // QSOs it does not hold.
    CLogGenerator generator(logRows);
    std::string known = bench::kFieldNamesLine;
    bench::FillLog(folder.connect, logRows, generator, [&](long i, const CQsoRecord& r) {
        if (i <= rows) known += OrvUtf8ToCp932(bench::QsoLine(r)) + "\r\n";
    });
    CLogGenerator others(rows, 7);
    std::string fresh = bench::kFieldNamesLine;
    for (int i = 0; i < rows; ++i) fresh += OrvUtf8ToCp932(bench::QsoLine(others.Next())) + "\r\n";
    const std::string knownFile = folder.File("KNOWN.TXT");
    const std::string freshFile = folder.File("FRESH.TXT");
    const std::string pairStem = folder.File("HAMLOG");
    if (!bench::WriteFile(knownFile, known) || !bench::WriteFile(freshFile, fresh)) return 1;
    bench::WriteThlPair(pairStem, rows);

    const std::string settings = bench::MakeBenchLogSettings();
    if (settings.empty()) return 1;
    CKorvaneDoc doc;
    if (!doc.OnOpenDocument(settings) || doc.RowCount() != logRows) return 1;

    const std::string count = bench::Number(rows, "");
    const std::string logCount = bench::Number(static_cast<double>(logRows), "");
    std::vector<bench::Figure> figures;
    figures.push_back(ReadFigure<CThlImportDlg>(
        "ﾊﾑﾛｸﾞのQSOﾃﾞｰﾀ: 読み込み of a pair of " + count + " records until the list is painted",
        CImportModel::hamlog, doc, pairStem + ".DBS", {pairStem + ".DBS", pairStem + ".DBR"}, rows,
        200, std::max(runs, 5)));
    figures.back().note = "every record selected and the count, update date and range shown";
    figures.push_back(ReadFigure<CQsoTextImportDlg>(
        "QSOﾃﾞｰﾀ: 読み込み of a text QSO file of " + count + " lines until the list is painted",
        CImportModel::text, doc, freshFile, {freshFile}, rows + 1, 500, std::max(runs, 5)));

    const auto importFigures = [&](const std::string& file, const std::string& what, int expected) {
        bench::Figure total =
            bench::NewFigure("QSOﾃﾞｰﾀ: 取り込み of " + count + " " + what + " into a log of " +
                                 logCount + ", duplicate check on",
                             "ms");
        total.limit = expected == 0 ? 5000 : 10000;
        bench::Figure gap = bench::NewFigure(
            "  longest time the window does not answer during it (" + what + ")", "ms");
        gap.limit = 200;
        for (int run = 0; run < runs; ++run) {
            CImportModel model(CImportModel::text, doc);
            CQsoTextImportDlg dialog(model);
            dialog.show();
            bench::CSamples ignored;
            if (!TimedRead(dialog, file, rows + 1, ignored)) total.checked = false;
            const CRunSeen seen = TimedImport(dialog, doc);
            total.measured.Add(seen.totalMs);
            gap.measured.Add(seen.longestGapMs);
            if (seen.imported != expected) total.checked = false;
        }
        total.note = "rolled back after each run";
        figures.push_back(total);
        figures.push_back(gap);
    };
    importFigures(freshFile, "new QSOs", rows);
    importFigures(knownFile, "QSOs the log holds", 0);
    {
        bench::Figure f = bench::NewFigure(
            "中断 half way through 取り込み of " + count + " new QSOs until the run has stopped",
            "ms");
        f.limit = 200;
        for (int run = 0; run < runs; ++run) {
            CImportModel model(CImportModel::text, doc);
            CQsoTextImportDlg dialog(model);
            dialog.show();
            bench::CSamples ignored;
            if (!TimedRead(dialog, freshFile, rows + 1, ignored)) f.checked = false;
            const CRunSeen seen = TimedImport(dialog, doc, rows / 2);
            if (seen.abortMs < 0 || dialog.ExaminedCount()->text().toInt() >= rows)
                f.checked = false;
            f.measured.Add(seen.abortMs);
        }
        f.note = "the question answered Yes at once; the rows added are rolled back in it";
        figures.push_back(f);
    }

    bench::PrintTable("Import dialogs", figures);
    return bench::ChecksHold(figures) ? 0 : 1;
}
