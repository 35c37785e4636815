// Merging a LoTW report of 435 confirmations into a log of a million QSOs: the ADIF import's
// merge (each confirmation looked up on the indexed call within ±10 minutes, its QSO marked
// received) beside bare SQLite running the same look-up and UPDATE for each. Every run is
// rolled back, so that each one marks the same QSOs.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "form/Bands.h"
#include "import/AdifImport.h"
#include "import/AdifMerge.h"
#include "import/AdifQso.h"
#include "import/AdifReader.h"
#include "import/AdifWriter.h"

namespace {

// The QSO as LoTW confirms it: its ADIF fields with QSL_RCVD Y.
std::string ConfirmationOf(const CQsoRecord& qso) {
    std::vector<CAdifField> fields = AdifFromQso(qso);
    bool found = false;
    for (CAdifField& field : fields)
        if (field.name == "QSL_RCVD") {
            field.value = "Y";
            found = true;
        }
    if (!found) fields.push_back({"QSL_RCVD", "Y"});
    fields.push_back({"QSLRDATE", "20260105"});
    return AdifRecordText(fields);
}

}  // namespace

int main(int argc, char** argv) {
    const long logRows = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int confirmations = argc > 2 ? std::atoi(argv[2]) : 435;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    bench::CBenchFolder folder("korvane-bench-qsl-merge");
    const std::filesystem::path big = folder.path / "big.db";

    CLogGenerator generator(logRows);
    std::string report = "<PROGRAMID:4>LoTW<EOH>\n";
    std::vector<CQsoRecord> confirmed;
    {
        bench::CBareDb bare(big.string());
        bare.CreateLogTable();
        bare.Exec("BEGIN");
        const long step = std::max(1L, logRows / confirmations);
        for (long i = 1; i <= logRows; ++i) {
            const CQsoRecord record = generator.Next();
            if (i % step == 0 && static_cast<int>(confirmed.size()) < confirmations) {
                confirmed.push_back(record);
                report += ConfirmationOf(record) + "\n";
            }
            bare.InsertQso(record, static_cast<std::int32_t>(i));
        }
        bare.Exec("COMMIT");
        bare.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    const std::vector<CAdifImportRow> rows =
        AdifImportRows(AdifParse(report, "lotwreport.adi", AdifFormat::adi), "lotwreport.adi");

    auto merge = bench::NewFigure("Merge " + std::to_string(confirmations) +
                                      " confirmations into a log of " + std::to_string(logRows),
                                  "ms");
    merge.baselineName = "prepared look-up of the call within ±10 min and UPDATE of each";
    merge.limit = 250;  // the operator waits on 取り込み, about a quarter of a second at most
    auto perConfirmation = bench::NewFigure("The same, per confirmation", "us");

    CDatabase db;
    db.OpenEx(bench::SqliteConnect(big));
    CKorvaneSet log(&db);
    log.OpenLog(bench::kCall);  // makes the indexes, as opening the log does
    bench::CBareDb bare(big.string());
    sqlite3_stmt* find = bare.Prepare("SELECT [NO], [FREQ], [MODE], [RCV] FROM " + bare.Table() +
                                      " WHERE CALL=? AND [DATE]>=? AND [DATE]<=?");
    sqlite3_stmt* mark =
        bare.Prepare("UPDATE " + bare.Table() + " SET [RCV]='*' WHERE [NO]=? AND CALL=?");

    bench::Alternate(
        runs,
        [&](int) {
            db.BeginTrans();
            const auto start = bench::Clock::now();
            const CAdifImportResult result =
                CAdifMerge(log, bench::kCall, &GetBandIndexOfText).Run(rows, {}, 10);
            const double ms = bench::Ms(start);
            db.Rollback();
            merge.measured.Add(ms);
            perConfirmation.measured.Add(ms * 1000.0 / confirmations);
            // Every confirmation is of a QSO of the log: none unmatched.
            if (result.marked + result.alreadyReceived != confirmations ||
                !result.unmatchedItems.empty())
                merge.checked = false;
        },
        [&](int) {
            bare.Exec("BEGIN");
            const auto start = bench::Clock::now();
            for (const CAdifImportRow& row : rows) {
                const CQsoRecord& q = row.qso;
                bench::CBareDb::Reset(find);
                bare.BindText(find, 1, q.CALL);
                const double window = 10.0 / 1440.0;
                bare.BindText(find, 2,
                              COrvDateTime(q.DATE.GetDays() - window).Format("%Y-%m-%d %H:%M:%S"));
                bare.BindText(find, 3,
                              COrvDateTime(q.DATE.GetDays() + window).Format("%Y-%m-%d %H:%M:%S"));
                std::int64_t number = 0;
                while (sqlite3_step(find) == SQLITE_ROW) number = sqlite3_column_int64(find, 0);
                bench::CBareDb::Reset(mark);
                sqlite3_bind_int64(mark, 1, number);
                bare.BindText(mark, 2, q.CALL);
                sqlite3_step(mark);
            }
            merge.baseline.Add(bench::Ms(start));
            bare.Exec("ROLLBACK");
        });
    const std::vector<bench::Figure> figures = {merge, perConfirmation};
    bench::PrintTable("QSL: confirmations merged into the log", figures);
    return bench::ChecksHold(figures) ? 0 : 1;
}
