// The award tables of a log of a million QSOs: JCC, JCG, WAJA, the call areas and the QSOs per
// year and band, read as the award window reads them (the grouped queries and their counting),
// beside bare SQLite stepping through the same rows into a map in the same run.
//
//   korvane_bench_awards [log rows] [runs]      (default: 1000000 5)
//
// Exits 1 when a check fails, 2 when a goal is missed.

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchTable.h"
#include "LogGenerator.h"
#include "awards/AwardTables.h"
#include "codes/CodeSet.h"
#include "form/QsoStatus.h"
#include "toolkit/db/Database.h"

namespace {

using bench::Clock;
using bench::kCall;
using bench::Ms;

// A code table of the codes the generator gives: in each prefecture 30 cities and 20 counties
// (the towns of a county are its code with a letter, which count for the county).
void FillCodeTable(const std::string& connect) {
    CDatabase db;
    db.OpenEx(connect);
    CCodeSet codes(&db);
    codes.CreateTable("CODE");
    CDbTransaction transaction(db);
    const auto& prefectures = AwardPrefectures();
    for (unsigned p = 1; p <= 47; ++p) {
        const std::string ken(prefectures[p - 1]);
        const auto add = [&](const char* format, unsigned n, const char* type) {
            char code[16];
            std::snprintf(code, sizeof code, format, p, n);
            db.ExecuteSQL(
                "INSERT INTO [CODE] ([CODE],[AREA],[TYPE],[KEN],[SI],[TYOU],[DEL]) VALUES ('" +
                std::string(code) + "'," + std::to_string(p % 10) + ",'" + type + "','" + ken +
                "','" + code + "','','')");
        };
        for (unsigned c = 1; c <= 30; ++c) add("%02u%02u", c, "市");
        for (unsigned c = 1; c <= 20; ++c) add("%02u%03u", c, "郡");
    }
    transaction.Commit();
}

// Bare SQLite: the code table read, and the log's rows stepped through with the columns the
// tables are counted from (code, frequency, mode, the sent and received tests, year), each
// counted into a map by code, frequency text and mode.
void BareCount(bench::CBareDb& bare, bench::CSamples& figure) {
    const std::string sent(kQsoSentTest);
    const std::string log = "SELECT [CODE], substr([FREQ],1,4), [MODE], CASE WHEN " + sent +
                            " and " + std::string(kQsoReceivedTest) + " THEN 2 WHEN " + sent +
                            " THEN 1 ELSE 0 END, substr(CAST([DATE] AS varchar(19)),1,4) FROM " +
                            bare.Table();
    sqlite3_stmt* rows = bare.Prepare(log);
    sqlite3_stmt* codes = bare.Prepare("SELECT * FROM [CODE]");
    const auto start = Clock::now();
    long seen = 0;
    while (sqlite3_step(codes) == SQLITE_ROW) ++seen;
    std::map<std::string, long> counted;
    std::string key;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        key.clear();
        for (int c : {0, 1, 2}) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, c));
            if (text) key += text;
            key += '\t';
        }
        counted[key] += sqlite3_column_int(rows, 3);
    }
    figure.Add(Ms(start));
    bare.Forget(rows);
    bare.Forget(codes);
    sqlite3_finalize(rows);
    sqlite3_finalize(codes);
    if (seen < 0 || counted.empty()) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    bench::CBenchFolder folder("korvane-awardbench");
    if (!folder.entered) return 1;
    CLogGenerator generator(n);
    bench::FillLog(folder.connect, n, generator);
    {
        CDatabase db;
        db.OpenEx(folder.connect);
        CKorvaneSet::EnsureIndexes(db, kCall);
    }
    FillCodeTable(folder.connect);

    // The first tables of a log also make the award index.
    bench::Figure first;
    first.name = "the first award tables of the log, the award index made";
    first.unit = "ms";
    {
        CDatabase db;
        db.OpenEx(folder.connect);
        const auto start = Clock::now();
        BuildAwardReport(db, kCall);
        first.measured.Add(Ms(start));
    }

    bench::Figure tables;
    tables.name = "every award table and the year chart: one pass over the log, counted";
    tables.unit = "ms";
    tables.baselineName = "bare: the same rows stepped into a map";
    tables.limit = 1000;
    bench::CSamples groups;
    bool checks = true;
    long worked[kAwardKindCount] = {};
    long qsosCounted = 0;
    bench::CBareDb bare(folder.File("Korvane.db"));
    for (int run = 0; run < runs; ++run) {
        CDatabase db;
        db.OpenEx(folder.connect);
        const auto start = Clock::now();
        const CAwardReport report = BuildAwardReport(db, kCall);
        tables.measured.Add(Ms(start));
        for (std::size_t k = 0; k < kAwardKindCount; ++k) worked[k] = report.tables[k].Worked();
        qsosCounted = 0;
        for (const auto& line : report.years.qsos)
            for (const long q : line) qsosCounted += q;
        BareCount(bare, tables.baseline);
        // Every generated QSO has a code of the table.
        if (report.Table(AwardKind::waja).Worked() != 47 || qsosCounted == 0) checks = false;
    }
    tables.checked = checks;
    tables.note = "JCC " + std::to_string(worked[0]) + ", JCG " + std::to_string(worked[1]) +
                  ", WAJA " + std::to_string(worked[2]) + ", areas " + std::to_string(worked[3]) +
                  " worked; " + std::to_string(qsosCounted) + " QSOs by year and band";
    std::vector<bench::Figure> figures;
    figures.push_back(std::move(first));
    figures.push_back(std::move(tables));

    char title[160];
    std::snprintf(title, sizeof title, "The award tables of a log of %ld QSOs (%d runs)", n, runs);
    bench::PrintTable(title, figures);
    if (!checks) return 1;
    return bench::AllMet(figures) ? 0 : 2;
}
