#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "export/LogExport.h"
#include "import/AdifQso.h"
#include "import/AdifReader.h"
#include "store/KorvaneSet.h"
#include "support/EngineConnects.h"
#include "support/TempDir.h"
#include "toolkit/db/Database.h"
#include "util/OrvException.h"

namespace {

constexpr const char* kCall = "JA1ABC";
constexpr const char* kStamp = "20261220 120000";

CQsoRecord Qso(std::int32_t number, const char* call, COrvDateTime date) {
    CQsoRecord qso;
    qso.NO = number;
    qso.CALL = call;
    qso.DATE = date;
    qso.FREQ = "7.050";
    qso.MODE = "A3J";
    return qso;
}

// Rows stored neither in number nor in date order; two of one minute, numbered 7 and 3;
// kanji in the name, the place and both remarks.
std::vector<CQsoRecord> Rows() {
    std::vector<CQsoRecord> rows = {
        Qso(5, "JA5EEE", COrvDateTime(2024, 5, 3, 12, 0, 0)),
        Qso(7, "JA7GGG", COrvDateTime(2024, 5, 1, 10, 0, 0)),
        Qso(1, "JA1AAA", COrvDateTime(2024, 6, 1, 0, 0, 0)),
        Qso(3, "JA3CCC", COrvDateTime(2024, 5, 1, 10, 0, 0)),
        Qso(9, "JA9III", COrvDateTime(2024, 4, 30, 23, 59, 59)),
    };
    rows[0].NAME = "山田 太郎";
    rows[0].QTH = "東京都千代田区";
    rows[0].REM1 = "移動運用 <eor>";
    rows[0].REM2 = "髙橋さんと";
    rows[0].PTBL = "1";
    rows[0].CODE = "100101";
    rows[3].NAME = "ｹﾝｼﾞ";
    rows[3].SEND = "*";
    return rows;
}

// The QSOs of an exported file, as the import reads them back (NO is not in the file).
std::vector<CQsoRecord> ReadBack(const std::string& path) {
    const CAdifFile file = AdifReadFile(path);
    std::vector<CQsoRecord> qsos;
    for (const CAdifRecord& record : file.records) {
        CQsoRecord qso;
        EXPECT_TRUE(AdifToQso(record, "export.adi", qso).Taken()) << record.number;
        qsos.push_back(qso);
    }
    return qsos;
}

// The calls of the rows, in order; and the same for the rows read back.
std::string Calls(const std::vector<CQsoRecord>& rows) {
    std::string calls;
    for (const CQsoRecord& row : rows) calls += (calls.empty() ? "" : ",") + row.CALL;
    return calls;
}

class LogExportTest : public ::testing::TestWithParam<CEngineConnect> {
protected:
    void SetUp() override {
        if (const auto reason = GetParam().unavailable()) GTEST_SKIP() << *reason;
        db.OpenEx(GetParam().make(dir.File("log.db")));
        db.ExecuteSQL(CKorvaneSet::CreateTableStatement(kCall));
        Store(Rows());
    }

    void Store(const std::vector<CQsoRecord>& rows) {
        CKorvaneSet log(&db);
        log.OpenLog(kCall);
        for (const CQsoRecord& row : rows) log.AddRecord(row, row.NO);
    }

    // Exports the scope to path; the result, and the rows the file holds.
    CLogExportResult Export(const CLogExportScope& scope, const std::string& path,
                            const bool* abort = nullptr,
                            const CImportRun::ProgressFn& progress = {}) {
        CImportRun run(progress, abort);
        return ExportLog(db, kCall, scope, path, run, kStamp);
    }

    // The stored rows of these numbers, in the order given.
    static std::vector<CQsoRecord> Numbered(std::initializer_list<int> numbers) {
        const std::vector<CQsoRecord> all = Rows();
        std::vector<CQsoRecord> rows;
        for (const int n : numbers)
            rows.push_back(*std::find_if(all.begin(), all.end(),
                                         [n](const CQsoRecord& r) { return r.NO == n; }));
        return rows;
    }

    static void ExpectSameRows(const std::vector<CQsoRecord>& read,
                               const std::vector<CQsoRecord>& expected) {
        ASSERT_EQ(Calls(read), Calls(expected));
        for (std::size_t i = 0; i < read.size(); ++i) {
            CQsoRecord row = expected[i];
            row.NO = 0;  // the file has no numbers
            EXPECT_TRUE(read[i].SameData(row))
                << row.CALL << ": " << read[i].NAME << "/" << read[i].QTH << "/" << read[i].REM1;
        }
    }

    CTempDir dir;
    CDatabase db;
};

// Every row, by date and, within one date, by number; the kanji come back as they were stored.
TEST_P(LogExportTest, TheWholeLogGoesOutByDateThenNumber) {
    const std::string path = dir.File("export.adi");
    const CLogExportResult result = Export(CLogExportScope::WholeLog(), path);
    EXPECT_FALSE(result.aborted);
    EXPECT_EQ(result.written, 5);
    ExpectSameRows(ReadBack(path), Numbered({9, 3, 7, 5, 1}));
    EXPECT_EQ(CountLogExport(db, kCall, CLogExportScope::WholeLog()), 5);
}

struct RangeCase {
    const char* name;
    const char* from;
    const char* to;
    const char* calls;
};

// The start is included, the end is not, an empty side is open.
TEST_P(LogExportTest, ADateRangeTakesItsStartAndNotItsEnd) {
    const RangeCase cases[] = {
        {"both sides", "2024-05-01 10:00", "2024-05-03 12:00", "JA3CCC,JA7GGG"},
        {"open start", "", "2024-05-01 10:00", "JA9III"},
        {"open end", "2024-05-03 12:00", "", "JA5EEE,JA1AAA"},
        {"open both", "", "", "JA9III,JA3CCC,JA7GGG,JA5EEE,JA1AAA"},
        {"nothing inside", "2025-01-01 00:00", "2026-01-01 00:00", ""},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CLogExportScope scope = CLogExportScope::Dates(CImportDateRange::Parse(c.from, c.to));
        const std::string path = dir.File(std::string(c.name) + ".adi");
        const CLogExportResult result = Export(scope, path);
        EXPECT_EQ(Calls(ReadBack(path)), c.calls);
        EXPECT_EQ(CountLogExport(db, kCall, scope), result.written);
    }
}

// Chosen rows by their numbers, in date order whatever order they were named in; a number
// named twice goes out once, one that no row has is passed over.
TEST_P(LogExportTest, ChosenRowsGoOutByDateOnce) {
    const COrvDateTime any;
    const CLogExportScope scope = CLogExportScope::Rows({{5, any}, {7, any}, {5, any}, {42, any}});
    const std::string path = dir.File("chosen.adi");
    const CLogExportResult result = Export(scope, path);
    EXPECT_EQ(result.written, 2);
    ExpectSameRows(ReadBack(path), Numbered({7, 5}));
}

// The positions of the log list, in its order (newest first): positions 1 and 3 are the two
// newest but one; all positions are the whole log; one past the end names nothing.
TEST_P(LogExportTest, TheLogListsPositionsNameTheirRows) {
    CKorvaneSet log(&db);
    log.m_strSort = "[DATE] DESC";
    log.OpenLog(kCall);
    const CImportRun::ProgressFn progress;
    CImportRun run(progress, nullptr);

    const CLogExportScope chosen = SelectedRowsScope(log, {1, 3, 9}, run);
    ASSERT_EQ(chosen.GetKind(), CLogExportScope::rows);
    std::vector<std::int32_t> numbers;
    for (const CLogExportRow& row : chosen.RowList()) numbers.push_back(row.number);
    // Row 3 (newest first) is one of the two of 10:00: whichever the list shows there.
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[1], 1);
    EXPECT_TRUE(numbers[0] == 7 || numbers[0] == 3) << numbers[0];

    EXPECT_EQ(SelectedRowsScope(log, {1, 2, 3, 4, 5}, run).GetKind(), CLogExportScope::wholeLog);
    EXPECT_EQ(SelectedRowsScope(log, {1, 2, 4, 5}, run).GetKind(), CLogExportScope::rows);
    EXPECT_FALSE(run.Aborted());
}

// More rows than one statement names: the order holds across the statements, the rows of no
// date first, whichever end the engine orders NULL to.
TEST_P(LogExportTest, ManyChosenRowsKeepTheirOrderAcrossStatements) {
    std::vector<CQsoRecord> more;
    const long count = static_cast<long>(kExportNumbersPerRead) * 2 + 50;
    for (long i = 0; i < count; ++i) {
        // Numbers from 100 on, dates running backwards: the number order is not the date order.
        more.push_back(Qso(
            static_cast<std::int32_t>(100 + i), "JR1ZZZ",
            COrvDateTime(COrvDateTime(2020, 1, 1).GetDays() - static_cast<double>(i) / 1440.0)));
        more.back().REM1 = std::to_string(100 + i);
    }
    for (const std::int32_t number : {4000, 3000}) {
        more.push_back(Qso(number, "JR2NUL", COrvDateTime::Null()));
        more.back().REM1 = std::to_string(number);
    }
    Store(more);
    std::vector<CLogExportRow> chosen;
    for (const CQsoRecord& row : more) chosen.push_back({row.NO, row.DATE});
    const std::string path = dir.File("many.adi");
    const CLogExportResult result = Export(CLogExportScope::Rows(chosen), path);
    ASSERT_EQ(result.written, count + 2);
    const CAdifFile file = AdifReadFile(path);
    ASSERT_EQ(static_cast<long>(file.records.size()), count + 2);
    std::vector<std::string> order;
    for (const CAdifRecord& record : file.records) {
        const std::string* remark = record.Find("COMMENT");
        order.push_back(remark ? *remark : "");
    }
    std::vector<std::string> expected = {"3000", "4000"};
    for (long i = 0; i < count; ++i) expected.push_back(std::to_string(100 + count - 1 - i));
    for (std::size_t i = 0; i < order.size(); ++i) ASSERT_EQ(order[i], expected[i]) << i;
}

// More rows of one minute than the export keeps waiting, stored with falling numbers: they go out
// by number all the same, between the rows before and after them; so do the rows of no date,
// which come first or last as the engine orders NULL.
TEST_P(LogExportTest, ManyRowsOfOneDateGoOutByNumber) {
    std::vector<CQsoRecord> more;
    const long count = static_cast<long>(kExportRowsOfOneDate) + 20;
    for (long i = 0; i < count; ++i) {
        more.push_back(
            Qso(static_cast<std::int32_t>(5000 - i), "JR1ZZZ", COrvDateTime(2024, 5, 2, 8, 0, 0)));
        more.back().REM1 = std::to_string(5000 - i);
    }
    for (const std::int32_t number : {4000, 3000}) {
        more.push_back(Qso(number, "JR2NUL", COrvDateTime::Null()));
        more.back().REM1 = std::to_string(number);
    }
    Store(more);
    const std::string path = dir.File("one-date.adi");
    ASSERT_EQ(Export(CLogExportScope::WholeLog(), path).written, count + 7);
    // Without a date a record is no QSO to the import: the file's order is what counts here.
    const CAdifFile file = AdifReadFile(path);
    std::vector<std::string> order;
    for (const CAdifRecord& record : file.records) {
        const std::string* remark = record.Find("COMMENT");
        order.push_back(record.Find("CALL") ? *record.Find("CALL") : "");
        if (remark) order.back() += " " + *remark;
    }
    std::vector<std::string> expected = {"JA9III", "JA3CCC", "JA7GGG"};
    for (long i = count - 1; i >= 0; --i) expected.push_back("JR1ZZZ " + std::to_string(5000 - i));
    expected.push_back("JA5EEE/1 移動運用 <eor>");
    expected.push_back("JA1AAA");
    const std::vector<std::string> undated = {"JR2NUL 3000", "JR2NUL 4000"};
    const bool undatedFirst = order.front() == undated.front();
    expected.insert(undatedFirst ? expected.begin() : expected.end(), undated.begin(),
                    undated.end());
    ASSERT_EQ(order.size(), expected.size());
    for (std::size_t i = 0; i < order.size(); ++i) ASSERT_EQ(order[i], expected[i]) << i;
}

// 中断 before the third QSO: no file, and the one that was there stays as it was.
TEST_P(LogExportTest, AnAbortLeavesTheOldFileAsItWas) {
    const std::string path = dir.File("old.adi");
    dir.WriteBytes("old.adi", "the old file");
    bool abort = false;
    const CImportRun::ProgressFn progress = [&abort](const CImportProgress& p) {
        if (p.index == 2) abort = true;
    };
    const CLogExportResult result = Export(CLogExportScope::WholeLog(), path, &abort, progress);
    EXPECT_TRUE(result.aborted);
    EXPECT_EQ(result.written, 0);
    EXPECT_EQ(dir.ReadBytes("old.adi"), "the old file");
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().extension(), ".korvane-part") << entry.path();
}

// A folder that does not exist: the message names the file, and nothing is written.
TEST_P(LogExportTest, AFileThatCannotBeWrittenSaysSo) {
    const std::string path = dir.File("no such folder/export.adi");
    try {
        Export(CLogExportScope::WholeLog(), path);
        FAIL() << "no failure";
    } catch (const COrvException& e) {
        EXPECT_EQ(e.ErrorMessage(), path + " に書き込めません｡");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("no such folder")));
}

INSTANTIATE_TEST_SUITE_P(Engines, LogExportTest, ::testing::ValuesIn(EngineConnects()),
                         EngineConnectName);

}  // namespace
