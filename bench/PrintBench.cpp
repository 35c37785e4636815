// 印刷ﾌﾟﾚﾋﾞｭｰ of a log of a million QSOs, through the real preview on the offscreen platform: the
// pages laid out from the row count and the first page drawn, then a jump to the last page and
// to a page in the middle, beside bare SQLite reading the same page's rows by rowid in the same
// run; and how many rows the preview read in all.
//
//   korvane_bench_print [rows] [runs]     (default: 1000000 5)
//
// Exits 1 when a check fails, 2 when a goal is missed.

#include <sqlite3.h>

#include <QApplication>
#include <QPrinter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "LogGenerator.h"
#include "document/LogPrintModel.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/Database.h"
#include "ui/views/LogPrint.h"

namespace {

using bench::Clock;
using bench::kCall;
using bench::Ms;

// Bare SQLite: the rows of one page read one by one by their rowids, every column as text.
void BarePage(bench::CBareDb& bare, const std::vector<sqlite3_int64>& keys, long first, long count,
              bench::CSamples& figure) {
    sqlite3_stmt* row = bare.Prepare("SELECT * FROM " + bare.Table() + " WHERE rowid = ?");
    const auto start = Clock::now();
    long bytes = 0;
    for (long i = first; i < first + count && i < static_cast<long>(keys.size()); ++i) {
        sqlite3_reset(row);
        sqlite3_bind_int64(row, 1, keys[static_cast<std::size_t>(i)]);
        if (sqlite3_step(row) != SQLITE_ROW) std::exit(1);
        for (int c = 0; c < sqlite3_column_count(row); ++c) bytes += sqlite3_column_bytes(row, c);
    }
    figure.Add(Ms(start));
    bare.Forget(row);
    sqlite3_finalize(row);
    if (bytes < 0) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    bench::CBenchFolder folder("korvane-printbench");
    if (!folder.entered) return 1;
    CLogGenerator generator(n);
    bench::FillLog(folder.connect, n, generator);

    CDatabase db;
    db.OpenEx(folder.connect);
    CKorvaneSet::EnsureIndexes(db, kCall);
    // The log recordset as the log list keeps it open: newest first.
    CKorvaneSet log(&db);
    log.m_strSort = "[DATE] DESC";
    log.OpenLog(kCall);
    const long rows = log.CountRows();

    bench::CBareDb bare(folder.File("Korvane.db"));
    std::vector<sqlite3_int64> keys;
    {
        sqlite3_stmt* order =
            bare.Prepare("SELECT rowid FROM " + bare.Table() + " ORDER BY [DATE] DESC");
        while (sqlite3_step(order) == SQLITE_ROW) keys.push_back(sqlite3_column_int64(order, 0));
    }

    bench::Figure open;
    open.name = "印刷ﾌﾟﾚﾋﾞｭｰ opened: pages laid out, the first page drawn";
    open.unit = "ms";
    open.baselineName = "bare: the first page's rows by rowid";
    open.limit = 500;
    bench::Figure last;
    last.name = "印刷ﾌﾟﾚﾋﾞｭｰ: the last page, then one in the middle, drawn";
    last.unit = "ms";
    last.baselineName = "bare: the same two pages' rows by rowid";
    last.limit = 200;
    bench::Figure read;
    read.name = "rows the preview read for its three pages";
    read.unit = "";
    bool checks = rows == n;
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    int pages = 0;
    int perPage = 0;
    for (int run = 0; run < runs; ++run) {
        CLogPrintModel model(&log, rows, nullptr, {}, {}, kCall, true);
        auto start = Clock::now();
        CLogPreviewDlg preview(model, printer);
        open.measured.Add(Ms(start));
        pages = preview.Pages().PageCount();
        perPage = preview.Pages().RowsPerPage();
        BarePage(bare, keys, 0, perPage, open.baseline);

        start = Clock::now();
        preview.ShowPage(pages - 1);
        preview.ShowPage(pages / 2);
        last.measured.Add(Ms(start));
        bench::CSamples twoBare;
        BarePage(bare, keys, static_cast<long>(pages - 1) * perPage, perPage, twoBare);
        BarePage(bare, keys, static_cast<long>(pages / 2) * perPage, perPage, twoBare);
        last.baseline.Add(twoBare.Median() * 2);
        read.measured.Add(static_cast<double>(model.RowsRead()));
        // Three pages read, never the log.
        if (model.RowsRead() > 3L * perPage) checks = false;
        if (pages != static_cast<int>((rows + perPage - 1) / perPage)) checks = false;
    }
    open.checked = last.checked = read.checked = checks;
    open.note = std::to_string(pages) + " pages of " + std::to_string(perPage) + " rows";
    std::vector<bench::Figure> figures{std::move(open), std::move(last), std::move(read)};

    char title[160];
    std::snprintf(title, sizeof title, "印刷ﾌﾟﾚﾋﾞｭｰ of a log of %ld QSOs (%d runs)", n, runs);
    bench::PrintTable(title, figures);
    if (!checks) return 1;
    return bench::AllMet(figures) ? 0 : 2;
}
