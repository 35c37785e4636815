// The log list on a large log, through the real widgets on the offscreen platform: opening it
// newest first, painting a page after a jump to a random place, and Page Down, each beside bare
// SQLite reading the same rows in the same order.
//
//   korvane_bench_lists [rows]     (default: 1000000)
//
// The bare side reads a copy of the log made before the list opens it, so that neither side's
// page cache holds what the other has just read. Exits 1 when a check fails.

#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "document/KorvaneDoc.h"
#include "ui/views/LoglistView.h"

namespace {

using bench::CBareDb;
using bench::Clock;
using bench::kCall;
using bench::Ms;
using bench::NewFigure;

// A page of the log in bare SQLite: the rows from the top row's place on, in date order through
// the [DATE] index (newest first, rowid after the date as the index keeps them), every column
// read.
class CBarePage {
public:
    explicit CBarePage(CBareDb& bare)
        : m_bare(bare),
          m_date(bare.Prepare("SELECT [DATE] FROM " + bare.Table() + " WHERE rowid=?")),
          m_page(bare.Prepare("SELECT rowid, * FROM " + bare.Table() +
                              " WHERE ([DATE], rowid) <= (?, ?) ORDER BY [DATE] DESC, rowid DESC "
                              "LIMIT ?")) {}

    // Reads the page whose top row has that rowid; answers the rowid of its first row read
    // (0: none) and counts the rows.
    sqlite3_int64 Read(sqlite3_int64 top, int rows, int& read) {
        CBareDb::Reset(m_date);
        sqlite3_bind_int64(m_date, 1, top);
        m_bare.Check(sqlite3_step(m_date));
        const std::string date = reinterpret_cast<const char*>(sqlite3_column_text(m_date, 0));
        sqlite3_reset(m_date);
        CBareDb::Reset(m_page);
        m_bare.BindText(m_page, 1, date);
        sqlite3_bind_int64(m_page, 2, top);
        sqlite3_bind_int(m_page, 3, rows);
        sqlite3_int64 first = 0;
        read = 0;
        for (;;) {
            const bool more = sqlite3_step(m_page) == SQLITE_ROW;
            if (!more) break;
            if (read == 0) first = sqlite3_column_int64(m_page, 0);
            for (int c = 1; c < sqlite3_column_count(m_page); ++c)
                if (sqlite3_column_type(m_page, c) == SQLITE_TEXT) sqlite3_column_text(m_page, c);
            ++read;
        }
        sqlite3_reset(m_page);
        return first;
    }

private:
    CBareDb& m_bare;
    sqlite3_stmt* m_date;
    sqlite3_stmt* m_page;
};

// The list's top row, and the rowid at it.
int TopRow(CLoglistView& view) { return std::max(0, view.rowAt(0)); }

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    const bool large = n >= 500000;
    bench::CBenchFolder folder("korvane-listbench");
    if (!folder.entered) return 1;
    const std::string& connect = folder.connect;

    CLogGenerator generator(n);
    std::fprintf(stderr, "filling a log of %ld rows...\n", n);
    bench::FillLog(connect, n, generator);
    const std::string bareFile = folder.File("bare.db");
    std::filesystem::copy_file(folder.File("Korvane.db"), bareFile);

    std::vector<bench::Figure> figures;
    int pageRows = 0;

    // Opening: the log newest first, bind, font, columns, row count, select, first page
    // painted; each run a new document and list on a new connection.
    {
        bench::Figure f = NewFigure("open the log list newest first, first page painted", "ms");
        f.baselineName = "bare: connect + rowid walk by [DATE] DESC + the first page's rows";
        bench::Alternate(
            5,
            [&](int) {
                CKorvaneDoc doc;
                CLoglistView view(doc);
                doc.AddView(&view);
                view.resize(1200, 600);
                view.show();
                const auto start = Clock::now();
                if (!doc.OnNewDocument()) f.checked = false;
                view.OnInitialUpdate();
                view.grab();
                f.measured.Add(Ms(start));
                pageRows = view.viewport()->height() / std::max(1, view.rowHeight(0)) + 1;
                if (doc.RowCount() != n) f.checked = false;
                doc.RemoveView(&view);
                doc.DeleteContents();
            },
            [&](int) {
                const auto start = Clock::now();
                CBareDb bare(bareFile);
                const auto keys = bare.DateWalk();
                CBarePage page(bare);
                int read = 0;
                if (!keys.empty() && page.Read(keys.front(), pageRows, read) != keys.front())
                    f.checked = false;
                f.baseline.Add(Ms(start));
                if (static_cast<long>(keys.size()) != n) f.checked = false;
            });
        figures.push_back(f);
    }

    CKorvaneDoc doc;
    CLoglistView view(doc);
    doc.AddView(&view);
    view.resize(1200, 600);
    view.show();
    if (!doc.OnNewDocument()) return 1;
    view.OnInitialUpdate();
    view.grab();
    CKorvaneSet* log = doc.GetLogSet();
    CBareDb bare(bareFile);
    const std::vector<sqlite3_int64> keys = bare.DateWalk();
    CBarePage page(bare);

    // A jump to a random place and the page painted there; the bare side reads the page that
    // the list shows at the same top row.
    {
        bench::Figure f = NewFigure("jump to a random place and paint a page", "ms");
        f.baselineName = "bare: the same page's rows by [DATE] DESC LIMIT, one read transaction";
        f.limit = large ? 30 : 0;
        QScrollBar* bar = view.verticalScrollBar();
        const int jumps = 30;
        std::vector<int> tops(jumps);
        long reads = 0;
        bench::Alternate(
            7,
            [&](int) {
                const long before = view.Model().RowReads();
                const auto start = Clock::now();
                for (int& top : tops) {
                    bar->setValue(static_cast<int>(
                        generator.Pick(static_cast<std::size_t>(bar->maximum()) + 1)));
                    view.grab();
                    top = TopRow(view);
                }
                f.measured.Add(Ms(start) / jumps);
                reads += view.Model().RowReads() - before;
            },
            [&](int) {
                int read = 0;
                const auto start = Clock::now();
                bare.Exec("BEGIN");
                for (const int top : tops) {
                    const sqlite3_int64 key = keys[static_cast<std::size_t>(top)];
                    if (page.Read(key, pageRows, read) != key || read != pageRows)
                        f.checked = false;
                }
                bare.Exec("COMMIT");
                f.baseline.Add(Ms(start) / jumps);
                // The list stood on the same rows.
                for (const int top : tops)
                    if (log->GetBookmarkAt(top + 1).value != keys[static_cast<std::size_t>(top)])
                        f.checked = false;
            });
        const double perPage = static_cast<double>(reads) / (7.0 * jumps);
        if (perPage < pageRows - 1) f.checked = false;
        f.note = bench::Fmt("%.0f rows a page; the list read %.1f rows a page", pageRows, perPage) +
                 ". The bare side reads the rows only: the rest is Qt laying out and drawing "
                 "the texts";
        figures.push_back(f);
    }

    // Page Down: the key to the list, the document's move of ten rows (its row, its automatic
    // searches), the list following it, painted.
    {
        bench::Figure f = NewFigure("Page Down in the log list until painted", "ms");
        f.baselineName = "bare: the row + its searches' statements + the page's rows";
        f.limit = large ? 15 : 0;
        const int presses = 20;
        std::vector<long> positions(presses);
        std::vector<int> tops(presses);
        bench::Alternate(
            7,
            [&](int) {
                // Somewhere in the log with room below, the list there and painted.
                doc.MoveTo(1 + static_cast<long>(generator.Pick(
                                   static_cast<std::size_t>(std::max(1L, n - 20 * presses)))));
                view.grab();
                app.processEvents();
                double total = 0;
                for (int i = 0; i < presses; ++i) {
                    const long target = doc.Position() + 10;
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
                    const auto start = Clock::now();
                    QApplication::sendEvent(&view, &press);
                    const auto deadline = start + std::chrono::seconds(2);
                    while (doc.Position() != target && Clock::now() < deadline)
                        app.processEvents(QEventLoop::AllEvents, 5);
                    view.grab();
                    total += Ms(start);
                    if (doc.Position() != target) f.checked = false;
                    positions[static_cast<std::size_t>(i)] = doc.Position();
                    tops[static_cast<std::size_t>(i)] = TopRow(view);
                }
                f.measured.Add(total / presses);
            },
            [&](int) {
                int read = 0;
                const auto start = Clock::now();
                for (int i = 0; i < presses; ++i) {
                    bench::BareMove(doc, bare, keys[static_cast<std::size_t>(positions[i] - 1)]);
                    bare.Exec("BEGIN");
                    const sqlite3_int64 key = keys[static_cast<std::size_t>(tops[i])];
                    if (page.Read(key, pageRows, read) != key) f.checked = false;
                    bare.Exec("COMMIT");
                }
                f.baseline.Add(Ms(start) / presses);
            });
        f.note =
            "20 presses a run from a random place, each followed until the document has "
            "moved and the list is painted; the bare side has no painting";
        figures.push_back(f);
    }

    doc.RemoveView(&view);
    doc.DeleteContents();
    bench::PrintTable("Log list, " + std::to_string(n) + " rows" +
                          (large ? "" : " (the goals are for 1,000,000)"),
                      figures);
    return bench::ChecksHold(figures) ? 0 : 1;
}
