// The log list on a large log, through the real widgets on the offscreen platform: opening it
// newest first, and painting a page after a jump to a random place.
//
//   korvane_bench_lists [rows]     (default: 1000000)

#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "document/KorvaneDoc.h"
#include "ui/views/LoglistView.h"

namespace {

using bench::Clock;
using bench::FillLog;
using bench::kCall;
using bench::Ms;

// The same number of rows read straight from SQLite, each by its rowid, every column as text:
// what a page costs without the recordset and the widgets.
double BarePageMs(const std::string& file, long rows, int pageRows, int pages,
                  CLogGenerator& generator) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 0;
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("SELECT * FROM [") + kCall + "] WHERE rowid = ?";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    std::size_t bytes = 0;
    const auto start = Clock::now();
    for (int p = 0; p < pages; ++p) {
        const long first = 1 + static_cast<long>(generator.Pick(static_cast<std::size_t>(rows)));
        for (int r = 0; r < pageRows; ++r) {
            sqlite3_bind_int64(statement, 1, 1 + (first + r) % rows);
            if (sqlite3_step(statement) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(statement); ++c)
                    bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, c));
            sqlite3_reset(statement);
        }
    }
    const double ms = Ms(start) / pages;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return bytes > 0 ? ms : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    bench::CBenchFolder folder("korvane-listbench");
    if (!folder.entered) return 1;
    const std::string& connect = folder.connect;
    const std::string dbFile = folder.File("Korvane.db");

    CLogGenerator generator;
    std::fprintf(stderr, "filling a log of %ld rows...\n", n);
    FillLog(connect, n, generator);

    {
        CKorvaneDoc doc;
        CLoglistView view(doc);
        doc.AddView(&view);
        if (!doc.OnNewDocument()) return 1;
        view.resize(1200, 600);
        view.show();

        // Opening: bind, font, columns, row count, [DATE] DESC, select, first page painted.
        auto start = Clock::now();
        view.OnInitialUpdate();
        view.grab();
        const double open = Ms(start);
        const long readsAtOpen = view.Model().RowReads();

        const int pageRows = view.viewport()->height() / std::max(1, view.rowHeight(0)) + 1;
        const int pages = 200;
        QScrollBar* bar = view.verticalScrollBar();
        const long readsBefore = view.Model().RowReads();
        start = Clock::now();
        for (int p = 0; p < pages; ++p) {
            bar->setValue(
                static_cast<int>(generator.Pick(static_cast<std::size_t>(bar->maximum()) + 1)));
            view.grab();
        }
        const double page = Ms(start) / pages;
        const double readsPerPage = double(view.Model().RowReads() - readsBefore) / pages;
        const double bare = BarePageMs(dbFile, doc.RowCount(), pageRows, pages, generator);

        doc.RemoveView(&view);
        doc.DeleteContents();

        std::printf("\n%ld rows, %d rows a page\n", n, pageRows);
        std::printf("| %-50s | %-30s | %-10s | %-4s |\n", "Figure", "Measured", "Goal", "Met");
        std::printf("|%s|%s|%s|%s|\n", std::string(52, '-').c_str(), std::string(32, '-').c_str(),
                    std::string(12, '-').c_str(), std::string(6, '-').c_str());
        char measured[64];
        std::snprintf(measured, sizeof measured, "%.0f ms, %ld rows read", open, readsAtOpen);
        std::printf("| %-50s | %-30s | %-10s | %-4s |\n",
                    "open the log list newest first, first page", measured, "", "");
        std::snprintf(measured, sizeof measured, "%.2f ms (%.1fx bare), %.0f rows", page,
                      bare > 0 ? page / bare : 0.0, readsPerPage);
        std::printf("| %-50s | %-30s | %-10s | %-4s |\n", "jump to a random place and paint a page",
                    measured, "<= 30 ms", page <= 30 ? "yes" : "NO");
        std::snprintf(measured, sizeof measured, "%.3f ms", bare);
        std::printf("| %-50s | %-30s | %-10s | %-4s |\n",
                    "  the page's rows by rowid from SQLite (baseline)", measured, "", "");
    }
    return 0;
}
