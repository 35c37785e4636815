#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/Bands.h"
#include "import/AdifImport.h"
#include "import/AdifMerge.h"
#include "import/AdifReader.h"
#include "store/KorvaneSet.h"
#include "support/TempDir.h"
#include "toolkit/db/Database.h"

namespace {

constexpr const char* kTable = "JA1ABC";
constexpr const char* kFile = "lotwreport.adi";

std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

// A confirmation as LoTW reports it: the time in UTC, QSL_RCVD Y and its date; more replaces
// those two fields when given.
std::string Confirmation(const std::string& call, const std::string& time, const std::string& band,
                         const std::string& mode, const char* more = nullptr) {
    return Tag("CALL", call) + Tag("QSO_DATE", "20240601") + Tag("TIME_ON", time) +
           Tag("BAND", band) + Tag("MODE", mode) +
           (more ? std::string(more) : Tag("QSL_RCVD", "Y") + Tag("QSLRDATE", "20240710")) +
           "<eor>\n";
}

class AdifMergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.OpenEx("ODBC;Driver={SQLite3};Database=" + dir.File("log.db") + ";");
        db.ExecuteSQL(CKorvaneSet::CreateTableStatement(kTable));
        log.OpenLog(kTable);
        // The log's QSOs, Japanese time: 2024-06-01 21:30 is 12:30 UTC.
        Store(1, "JA1AAA", COrvDateTime(2024, 6, 1, 21, 30), "7.010", "A1", "", "ﾘｸﾞ 東京");
        Store(2, "JA1AAA", COrvDateTime(2024, 6, 1, 21, 45), "14.025", "A1");
        Store(3, "W1AW", COrvDateTime(2024, 6, 1, 22, 0), "14.074", "FT8");
        Store(4, "DL1ABC", COrvDateTime(2024, 6, 1, 22, 10), "21.300", "A3J", "*");
        Store(5, "JA2BBB", COrvDateTime(2024, 6, 1, 23, 0), "", "A3J");
    }

    void Store(std::int32_t number, const char* call, const COrvDateTime& jst, const char* freq,
               const char* mode, const char* rcv = "", const char* rem1 = "") {
        CQsoRecord r;
        r.CALL = call;
        r.DATE = jst;
        r.FREQ = freq;
        r.MODE = mode;
        r.HIS = "599";
        r.QSL = "J";
        r.RCV = rcv;
        r.REM1 = rem1;
        log.AddRecord(r, number);
    }

    // Every row: number, call, date, freq, mode, His, QSL, SEND, RCV, Rem1.
    std::vector<std::string> Stored() {
        CKorvaneSet all(&db);
        all.m_strSort = "[NO]";
        all.Open(CRecordset::forwardOnly, CKorvaneSet::SelectAllStatement(kTable),
                 CRecordset::readOnly);
        std::vector<std::string> rows;
        for (; !all.IsEOF(); all.MoveNext()) {
            const CQsoRecord& r = all.m_record;
            rows.push_back(std::to_string(r.NO) + " " + r.CALL + " " +
                           r.DATE.Format("%Y-%m-%d %H:%M") + " " + r.FREQ + " " + r.MODE + " " +
                           r.HIS + " " + r.QSL + "|" + r.SEND + "|" + r.RCV + "|" + r.REM1);
        }
        return rows;
    }

    CAdifImportResult Merge(const std::string& adi, int window = 10) {
        rows = AdifImportRows(AdifParse(adi, kFile, AdifFormat::adi), kFile);
        return CAdifMerge(log, kTable, &GetBandIndexOfText).Run(rows, {}, window);
    }

    CTempDir dir;
    CDatabase db;
    CKorvaneSet log{&db};
    std::vector<CAdifImportRow> rows;
};

TEST_F(AdifMergeTest, aMatchedQsoIsMarkedReceivedAndNothingElseOfTheLogChanges) {
    const std::vector<std::string> before = Stored();
    // A minute later than the log has it, as LoTW rounds; CW is the log's A1.
    const CAdifImportResult result = Merge(Confirmation("JA1AAA", "123100", "40m", "CW"));
    EXPECT_EQ(result.marked, 1);
    EXPECT_EQ(result.markedNumbers, std::vector<std::int32_t>{1});
    EXPECT_TRUE(result.unmatchedItems.empty());
    std::vector<std::string> expected = before;
    expected[0] = "1 JA1AAA 2024-06-01 21:30 7.010 A1 599 J||*|ﾘｸﾞ 東京";
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(AdifImportCounts(result),
              "受領にしたQSO: 1 件\n受領済みだったQSO: 0 件\nﾛｸﾞにQSOがない確認: 0 件\n"
              "確認でないﾚｺｰﾄﾞ: 0 件\n取り込めなかったﾚｺｰﾄﾞ: 0 件");
}

struct MergeCase {
    const char* name;
    std::string adi;
    int marked;
    int already;
    int unmatched;
    int notConfirmations;
    std::vector<std::int32_t> numbers;
};

class AdifMergeCases : public AdifMergeTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(AdifMergeCases, matchesByCallBandModeAndTimeWithinTheWindow) {
    const MergeCase& c = GetParam();
    const std::vector<std::string> before = Stored();
    const CAdifImportResult result = Merge(c.adi);
    EXPECT_EQ(result.marked, c.marked);
    EXPECT_EQ(result.alreadyReceived, c.already);
    EXPECT_EQ(static_cast<int>(result.unmatchedItems.size()), c.unmatched);
    EXPECT_EQ(result.notConfirmations, c.notConfirmations);
    EXPECT_EQ(result.markedNumbers, c.numbers);
    // Only the RCV of the rows marked changed.
    const std::vector<std::string> after = Stored();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        const bool marked = std::find(c.numbers.begin(), c.numbers.end(),
                                      static_cast<std::int32_t>(i + 1)) != c.numbers.end();
        if (!marked) {
            EXPECT_EQ(after[i], before[i]);
            continue;
        }
        const std::size_t bar = before[i].rfind('|');
        const std::size_t rcv = before[i].rfind('|', bar - 1);
        EXPECT_EQ(after[i], before[i].substr(0, rcv + 1) + "*" + before[i].substr(bar));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdifMergeCases,
    ::testing::Values(MergeCase{"two QSOs of one station on two bands are marked each by its own",
                                Confirmation("JA1AAA", "124500", "20m", "CW") +
                                    Confirmation("JA1AAA", "123000", "40m", "CW"),
                                2,
                                0,
                                0,
                                0,
                                {2, 1}},
                      MergeCase{"another band is no match",
                                Confirmation("JA1AAA", "123000", "15m", "CW"),
                                0,
                                0,
                                1,
                                0,
                                {}},
                      MergeCase{"another mode is no match",
                                Confirmation("JA1AAA", "123000", "40m", "SSB"),
                                0,
                                0,
                                1,
                                0,
                                {}},
                      MergeCase{"eleven minutes off is outside the window",
                                Confirmation("W1AW", "131100", "20m", "FT8"),
                                0,
                                0,
                                1,
                                0,
                                {}},
                      MergeCase{"ten minutes off is inside it",
                                Confirmation("W1AW", "131000", "20m", "FT8"),
                                1,
                                0,
                                0,
                                0,
                                {3}},
                      MergeCase{"a QSO received already stays as it is",
                                Confirmation("DL1ABC", "131000", "15m", "SSB"),
                                0,
                                1,
                                0,
                                0,
                                {}},
                      MergeCase{"a QSO without a frequency is of any band",
                                Confirmation("JA2BBB", "140000", "10m", "SSB"),
                                1,
                                0,
                                0,
                                0,
                                {5}},
                      MergeCase{"a record that says not received marks nothing",
                                Confirmation("W1AW", "130000", "20m", "FT8",
                                             "<QSL_RCVD:1>N<LOTW_QSL_RCVD:1>N"),
                                0,
                                0,
                                0,
                                1,
                                {}},
                      MergeCase{"eQSL's inbox, which says nothing of receiving, confirms",
                                Confirmation("W1AW", "130000", "20m", "FT8", "<QSL_SENT:1>Y"),
                                1,
                                0,
                                0,
                                0,
                                {3}},
                      MergeCase{"a station the log never worked is unmatched",
                                Confirmation("JA9ZZZ", "130000", "20m", "FT8"),
                                0,
                                0,
                                1,
                                0,
                                {}}),
    [](const ::testing::TestParamInfo<MergeCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(AdifMergeTest, anAbortInsideTheDialogsTransactionTakesTheMarksBack) {
    const std::vector<std::string> before = Stored();
    db.BeginTrans();
    rows = AdifImportRows(AdifParse(Confirmation("JA1AAA", "123000", "40m", "CW") +
                                        Confirmation("W1AW", "130000", "20m", "FT8"),
                                    kFile, AdifFormat::adi),
                          kFile);
    bool abort = false;
    const CAdifImportResult result = CAdifMerge(log, kTable, &GetBandIndexOfText)
                                         .Run(
                                             rows, {}, 10,
                                             [&](const CImportProgress& p) {
                                                 if (p.index == 1) abort = true;
                                             },
                                             &abort);
    EXPECT_TRUE(result.aborted);
    EXPECT_TRUE(result.rolledBack);
    EXPECT_TRUE(db.InTransaction());
    db.CommitTrans();
    EXPECT_EQ(Stored(), before);
}

TEST_F(AdifMergeTest, theUnmatchedAreListedWithTheirRecord) {
    const CAdifImportResult result = Merge(Confirmation("JA9ZZZ", "130000", "20m", "FT8"));
    ASSERT_EQ(result.report.size(), 1u);
    EXPECT_EQ(AdifImportReportLine(result, rows, 0),
              "1 件目のﾚｺｰﾄﾞ JA9ZZZ 2024-06-01 22:00 14.0 FT8: ﾛｸﾞに ±10 分以内の同じﾊﾞﾝﾄﾞ、"
              "同じﾓｰﾄﾞのQSOがありません｡");
}

}  // namespace
