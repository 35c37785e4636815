// The code search on a code table of 10,000 rows, through the real dialog on the offscreen
// platform: each change of a choice until the list shows its first page (the query, the count
// and the page painted), beside bare SQLite doing the same query, count and page on a fresh
// connection with the program's cache settings.
//
//   korvane_bench_code_search [rows] [runs]     (defaults: 10000, 15)

#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "CodeGenerator.h"
#include "codes/CodeImport.h"
#include "codes/CodeSearch.h"
#include "document/KorvaneDoc.h"
#include "ui/codes/CodeSearchDlg.h"
#include "ui/common/ReportList.h"

namespace {

using bench::Clock;
using bench::Figure;
using bench::Ms;

// One change the operator makes.
struct Step {
    const char* button;   // the radio button clicked, or nullptr
    const char* reading;  // the reading text after the step
};

// The area and type choices the dialog's radio buttons show.
std::pair<int, int> Choices(const QDialog& dialog) {
    std::pair<int, int> choices{-1, -1};
    for (int area = 0; area <= CCodeSearch::kAreaZero; ++area) {
        const QString name = area == 0                        ? QStringLiteral("areaAll")
                             : area == CCodeSearch::kAreaZero ? QStringLiteral("area0")
                                                              : QStringLiteral("area%1").arg(area);
        if (dialog.findChild<QAbstractButton*>(name)->isChecked()) choices.first = area;
    }
    for (int type = 0; type < CCodeSearch::kTypeCount; ++type) {
        const QString name =
            type == 0 ? QStringLiteral("typeAll") : QStringLiteral("type%1").arg(type);
        if (dialog.findChild<QAbstractButton*>(name)->isChecked()) choices.second = type;
    }
    return choices;
}

struct Kind {
    const char* name;
    std::vector<Step> steps;
};

sqlite3* OpenBare(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return nullptr;
    sqlite3_exec(db, "PRAGMA cache_size=-32768; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL",
                 nullptr, nullptr, nullptr);
    return db;
}

// What the dialog does for one step, without it: the keys of the rows the filter selects, their
// count, and the first page of rows read by key, every column as text.
double BareStep(sqlite3* db, const std::string& filter, int pageRows, long& count) {
    const auto start = Clock::now();
    std::string sql = "SELECT rowid FROM [CODE]";
    if (!filter.empty()) sql += " WHERE " + filter;
    sqlite3_stmt* keys = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &keys, nullptr);
    std::vector<sqlite3_int64> rowids;
    while (sqlite3_step(keys) == SQLITE_ROW) rowids.push_back(sqlite3_column_int64(keys, 0));
    sqlite3_finalize(keys);
    count = static_cast<long>(rowids.size());
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM [CODE] WHERE rowid=?", -1, &row, nullptr);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < rowids.size() && i < static_cast<std::size_t>(pageRows); ++i) {
        sqlite3_bind_int64(row, 1, rowids[i]);
        if (sqlite3_step(row) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(row); ++c)
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(row, c));
        sqlite3_reset(row);
    }
    sqlite3_finalize(row);
    const double ms = Ms(start);
    return bytes > 0 || count == 0 ? ms : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    bench::CBenchFolder folder("korvane-codesearchbench");
    if (!folder.entered) return 1;

    CKorvaneDoc doc;
    if (!doc.OnNewDocument()) return 1;
    {
        // The table as the import leaves it, its search index included.
        CDbTransaction transaction(*doc.GetDatabase());
        CCodeImportOptions options;
        options.firstLineIsHeader = false;
        CCodeImport(*doc.GetDatabase()).Run(bench::MakeCodes(n), options);
        transaction.Commit();
    }

    // Searches for a station of area 1: the dialog opens on area 1.
    const std::vector<Kind> kinds = {
        {"every row (ALL, ALL, no reading)", {{"areaAll", ""}, {"area1", ""}}},
        {"an area, then a kind of place",
         {{"area3", ""}, {"type1", ""}, {"type4", ""}, {"typeAll", ""}}},
        {"a reading typed letter by letter, then deleted",
         {{"area1", ""},
          {"type1", ""},
          {nullptr, "ｶ"},
          {nullptr, "ｶﾜ"},
          {nullptr, "ｶﾜｻ"},
          {nullptr, "ｶﾜ"},
          {nullptr, "ｶ"},
          {nullptr, ""}}},
        {"a reading in every area, every kind",
         {{"areaAll", ""}, {"typeAll", ""}, {nullptr, "ｿ"}, {nullptr, "ｿﾉ"}, {nullptr, ""}}},
    };

    std::vector<Figure> figures;
    bool checks = true;
    sqlite3* bare = OpenBare(folder.File("Korvane.db"));
    if (!bare) return 1;
    CCodeSearchModel model;
    model.database = doc.GetDatabase();
    model.callArea = 1;
    CCodeSearchDlg dialog(model);
    dialog.show();
    // Shown and exposed, as the operator sees it, before the first change.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    CReportList* list = dialog.List();
    QLineEdit* reading = dialog.findChild<QLineEdit*>(QStringLiteral("reading"));
    const int pageRows = list->viewport()->height() / std::max(1, list->rowHeight(0)) + 1;

    for (const Kind& kind : kinds) {
        Figure figure;
        figure.name = std::string("code search, ") + kind.name + ": query, count, page painted";
        figure.unit = "ms";
        figure.baselineName = "bare keys + count + page by rowid";
        figure.limit = 20;
        long largest = 0;
        for (int run = 0; run < runs; ++run) {
            for (const Step& step : kind.steps) {
                const auto start = Clock::now();
                if (step.button) {
                    dialog.findChild<QAbstractButton*>(QString::fromLatin1(step.button))->click();
                } else {
                    reading->setText(QString::fromUtf8(step.reading));
                }
                list->viewport()->repaint();
                figure.measured.Add(Ms(start));

                const auto [area, type] = Choices(dialog);
                const std::string filter = CCodeSearch::Filter(area, type, step.reading);
                if (dialog.Search().LastFilter() != filter) {
                    std::fprintf(stderr, "filter %s, expected %s\n",
                                 dialog.Search().LastFilter().c_str(), filter.c_str());
                    checks = false;
                }
                long count = 0;
                figure.baseline.Add(BareStep(bare, filter, pageRows, count));
                if (count != dialog.Search().RowCount()) {
                    std::fprintf(stderr, "%s: %ld rows, bare %ld\n", filter.c_str(),
                                 dialog.Search().RowCount(), count);
                    checks = false;
                }
                largest = std::max(largest, count);
            }
        }
        figure.checked = checks;
        figure.note = std::to_string(kind.steps.size()) + " changes a run, up to " +
                      std::to_string(largest) + " rows found";
        figures.push_back(std::move(figure));
    }
    sqlite3_close(bare);
    dialog.hide();
    doc.DeleteContents();

    char title[160];
    std::snprintf(title, sizeof title,
                  "The code search dialog on a code table of %d rows (%d runs, %d rows a page)", n,
                  runs, pageRows);
    bench::PrintTable(title, figures);
    return bench::AllMet(figures) ? 0 : 2;
}
