#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "awards/AwardTables.h"
#include "codes/CodeSet.h"
#include "form/Bands.h"
#include "form/QsoStatus.h"
#include "store/ExtRecordset.h"
#include "store/KorvaneSet.h"
#include "support/EngineConnects.h"
#include "support/LogNumbers.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/dialect/AccessSql.h"

namespace {

const char* const kCall = "JA1ABC";

struct Code {
    const char* code;
    int area;
    const char* type;
    const char* ken;
    const char* si;
    const char* del;
};

// A small code table: five JCC entries (one ward, one ceased, one never worked), two counties
// (one never worked) and a town of the first county.
const Code kCodes[] = {
    {"1001", 1, "市", "東京都", "八王子市", ""},
    {"1002", 1, "市", "東京都", "立川市", ""},
    {"1003", 1, "市", "東京都", "旧市", "1995/4/1"},
    {"1004", 1, "市", "東京都", "武蔵野市", ""},
    {"100101", 1, "区", "東京都", "千代田区", ""},
    {"10001", 1, "郡", "東京都", "西多摩郡", ""},
    {"10001A", 1, "町", "東京都", "西多摩郡瑞穂町", ""},
    {"10002", 1, "郡", "東京都", "大島郡", ""},
    {"0101", 8, "市", "北海道", "札幌市", ""},
};

struct Logged {
    const char* code;
    const char* freq;
    const char* mode;
    const char* qsl;
    const char* send;
    const char* rcv;
    int year;
};

// QSL, SEND and RCV as the form's status reads them: an empty text is NULL.
const Logged kQsos[] = {
    {"1001", "7.025", "CW", "J", "*", "*", 2023},     // 1: Cfm
    {"1001", "14.050", "SSB", "J", "", "", 2023},     // 2: QSO (SEND NULL)
    {"10001A", "7.010", "CW", "J", "*", "", 2023},    // 3: Wkd, for county 10001
    {"100101", "144.10", "FM", "N", "*", "*", 2023},  // 4: QSO (QSL N)
    {"0101", "7.030", "CW", "J", "*", " ", 2023},     // 5: Wkd (RCV a blank)
    {"9999", "7.0", "CW", "J", "*", "*", 2024},       // 6: a code of no table
    {"1002", "7", "CW", "J", "*", "*", 2024},         // 7: Cfm, of no band ("7.%" misses it)
    {"", "21.2", "SSB", "J", "*", "*", 2024},         // 8: no code
};

// One line per row: its key, then the status of each band column, each mode column and the
// total ("-" for none).
std::vector<std::string> Lines(const CAwardTable& table) {
    const auto text = [](const CAwardCell& cell) {
        const std::string_view status = cell.Worked() ? QsoStatusText(cell.Status()) : "-";
        return std::string(status);
    };
    std::vector<std::string> lines;
    for (const CAwardRow& row : table.rows) {
        std::string line = row.key;
        for (const CAwardCell& cell : row.bands) line += " " + text(cell);
        line += " |";
        for (const CAwardCell& cell : row.modes) line += " " + text(cell);
        line += " | " + text(row.total);
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> MissingKeys(const CAwardTable& table) {
    std::vector<std::string> keys;
    for (const CAwardRow* row : table.Missing()) keys.push_back(row->key);
    return keys;
}

class AwardTablesTest : public ::testing::TestWithParam<CEngineConnect> {
protected:
    void SetUp() override {
        if (const auto reason = GetParam().unavailable()) GTEST_SKIP() << *reason;
        db.OpenEx(GetParam().make(dir.File("Korvane.db")));
        db.ExecuteSQL(CKorvaneSet::CreateTableStatement(kCall));
        CKorvaneSet::EnsureIndexes(db, kCall);
    }

    void MakeCodeTable() {
        CCodeSet codes(&db);
        codes.CreateTable("CODE");
        for (const Code& c : kCodes)
            db.ExecuteSQL(
                "INSERT INTO [CODE] ([CODE],[AREA],[TYPE],[KEN],[SI],[TYOU],[DEL]) VALUES (" +
                SqlQuoteText(c.code) + "," + std::to_string(c.area) + "," + SqlQuoteText(c.type) +
                "," + SqlQuoteText(c.ken) + "," + SqlQuoteText(c.si) + ",''," +
                SqlQuoteText(c.del) + ")");
    }

    void LogQsos() {
        CKorvaneSet log(&db);
        log.Open(CRecordset::dynaset, CKorvaneSet::SelectAllStatement(kCall));
        int minute = 0;
        for (const Logged& q : kQsos) {
            CQsoRecord r;
            r.CALL = "JA1XYZ";
            r.DATE = COrvDateTime(q.year, 5, 1, 10, minute++, 0);
            r.CODE = q.code;
            r.FREQ = q.freq;
            r.MODE = q.mode;
            r.QSL = q.qsl;
            r.SEND = q.send;
            r.RCV = q.rcv;
            log.AddRecord(r, CKorvaneSet::NextNumber(db, kCall));
        }
    }

    // The NO of every QSO the condition selects, ascending.
    std::vector<int> Listed(const std::string& condition) {
        return LogNumbersWhere(db, kCall, condition);
    }

    CTempDir dir;
    CScriptedUi ui;
    CDatabase db;
};

INSTANTIATE_TEST_SUITE_P(Engines, AwardTablesTest, ::testing::ValuesIn(EngineConnects()),
                         EngineConnectName);

TEST_P(AwardTablesTest, EachTableCountsWorkedAndConfirmedPerBandAndModeWithWhatIsMissing) {
    MakeCodeTable();
    LogQsos();
    const CAwardReport report = BuildAwardReport(db, kCall);
    EXPECT_EQ(report.codeTableRows, static_cast<long>(std::size(kCodes)));
    // The pass made its index, so that the next reads it instead of the rows.
    if (GetParam().name == BuiltInSqlite().name) {
        EXPECT_EQ(CExtRecordset::CountOf(db,
                                         "SELECT COUNT(*) FROM sqlite_master WHERE "
                                         "type='index' AND name='JA1ABC_AWARDS'"),
                  1);
    }

    const CAwardTable& jcc = report.Table(AwardKind::jcc);
    // Bands 7, 14, 144; modes CW, FM, SSB.
    EXPECT_EQ(jcc.bands, (std::vector<int>{4, 6, 12}));
    EXPECT_EQ(jcc.modes, (std::vector<std::string>{"CW", "FM", "SSB"}));
    EXPECT_EQ(Lines(jcc), (std::vector<std::string>{
                              "0101 Wkd - - | Wkd - - | Wkd",
                              "1001 Cfm QSO - | Cfm - QSO | Cfm",
                              "100101 - - QSO | - QSO - | QSO",
                              "1002 - - - | Cfm - - | Cfm",
                              "1003 - - - | - - - | -",
                              "1004 - - - | - - - | -",
                          }));
    EXPECT_EQ(jcc.Worked(), 4);
    EXPECT_EQ(jcc.Confirmed(), 2);
    EXPECT_EQ(jcc.WorkedOnBand(0), 2);
    EXPECT_EQ(jcc.ConfirmedOnBand(0), 1);
    EXPECT_EQ(jcc.WorkedOnMode(0), 3);
    EXPECT_EQ(jcc.ConfirmedOnMode(0), 2);
    // The ceased code is not missing: it cannot be worked any more.
    EXPECT_EQ(MissingKeys(jcc), (std::vector<std::string>{"1004"}));

    const CAwardTable& jcg = report.Table(AwardKind::jcg);
    EXPECT_EQ(Lines(jcg), (std::vector<std::string>{"10001 Wkd - - | Wkd - - | Wkd",
                                                    "10002 - - - | - - - | -"}));
    EXPECT_EQ(MissingKeys(jcg), (std::vector<std::string>{"10002"}));

    const CAwardTable& waja = report.Table(AwardKind::waja);
    ASSERT_EQ(waja.rows.size(), 47u);
    EXPECT_EQ(Lines(waja)[0], "01 Wkd - - | Wkd - - | Wkd");
    EXPECT_EQ(Lines(waja)[9], "10 Cfm QSO QSO | Cfm QSO QSO | Cfm");
    EXPECT_EQ(waja.rows[9].name, "東京都");
    EXPECT_EQ(waja.rows[9].total, (CAwardCell{5, 3, 2}));
    EXPECT_EQ(waja.Worked(), 2);
    EXPECT_EQ(waja.Confirmed(), 1);
    EXPECT_EQ(MissingKeys(waja).size(), 45u);

    const CAwardTable& areas = report.Table(AwardKind::callArea);
    std::vector<std::string> areaTotals;
    for (const CAwardRow& row : areas.rows)
        areaTotals.push_back(row.name + "=" + std::to_string(row.total.qsos));
    EXPECT_EQ(areaTotals,
              (std::vector<std::string>{"1ｴﾘｱ=5", "2ｴﾘｱ=0", "3ｴﾘｱ=0", "4ｴﾘｱ=0", "5ｴﾘｱ=0", "6ｴﾘｱ=0",
                                        "7ｴﾘｱ=0", "8ｴﾘｱ=1", "9ｴﾘｱ=0", "0ｴﾘｱ=0"}));
    EXPECT_EQ(MissingKeys(areas),
              (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "9", "0"}));

    // Every QSO with a date and a band, coded or not, by year and band (7, 14, 21, 144).
    EXPECT_EQ(report.years.years, (std::vector<int>{2023, 2024}));
    EXPECT_EQ(report.years.bands, (std::vector<int>{4, 6, 8, 12}));
    EXPECT_EQ(report.years.qsos, (std::vector<std::vector<long>>{{3, 1, 0, 1}, {1, 0, 1, 0}}));
}

// The tables and the form's status are one rule: every cell of a code says what Enter in Code
// says for that code on that band, or in that mode.
TEST_P(AwardTablesTest, EveryCellOfACodeIsTheStatusTheFormShowsForIt) {
    MakeCodeTable();
    LogQsos();
    const CAwardReport report = BuildAwardReport(db, kCall);
    for (const AwardKind kind : {AwardKind::jcc, AwardKind::jcg}) {
        const CAwardTable& table = report.Table(kind);
        for (const CAwardRow& row : table.rows) {
            for (std::size_t c = 0; c < table.bands.size(); ++c)
                EXPECT_EQ(
                    row.bands[c].Status(),
                    ComputeQsoStatus(db, kCall, row.key, "", GetBandPatternOfIndex(table.bands[c]))
                        .status)
                    << row.key << " on " << GetBandName(table.bands[c]);
            for (std::size_t c = 0; c < table.modes.size(); ++c)
                EXPECT_EQ(row.modes[c].Status(),
                          ComputeQsoStatus(db, kCall, row.key, table.modes[c], std::nullopt).status)
                    << row.key << " in " << table.modes[c];
            EXPECT_EQ(row.total.Status(),
                      ComputeQsoStatus(db, kCall, row.key, "", std::nullopt).status);
        }
    }
}

TEST_P(AwardTablesTest, ACellsConditionListsTheQsosThatCountedForIt) {
    MakeCodeTable();
    LogQsos();
    const CAwardReport report = BuildAwardReport(db, kCall);
    const CAwardTable& jcc = report.Table(AwardKind::jcc);
    const CAwardRow& hachioji = jcc.rows[1];
    ASSERT_EQ(hachioji.key, "1001");
    EXPECT_EQ(Listed(AwardCellCondition(hachioji, std::nullopt, std::nullopt)),
              (std::vector<int>{1, 2}));
    EXPECT_EQ(Listed(AwardCellCondition(hachioji, 4, std::nullopt)), (std::vector<int>{1}));
    EXPECT_EQ(Listed(AwardCellCondition(hachioji, std::nullopt, std::string("SSB"))),
              (std::vector<int>{2}));
    // The county takes its town's QSO; the prefecture every code within it.
    EXPECT_EQ(Listed(AwardCellCondition(report.Table(AwardKind::jcg).rows[0], 4, std::nullopt)),
              (std::vector<int>{3}));
    EXPECT_EQ(Listed(AwardCellCondition(report.Table(AwardKind::waja).rows[9], 4, std::nullopt)),
              (std::vector<int>{1, 3}));
    // An entry never worked lists nothing.
    EXPECT_EQ(Listed(AwardCellCondition(jcc.rows[5], std::nullopt, std::nullopt)),
              std::vector<int>{});
}

TEST_P(AwardTablesTest, WithoutACodeTableOnlyThePrefecturesAndAreasHaveEntries) {
    LogQsos();
    const CAwardReport report = BuildAwardReport(db, kCall);
    EXPECT_EQ(report.codeTableRows, 0);
    EXPECT_TRUE(report.Table(AwardKind::jcc).rows.empty());
    EXPECT_TRUE(report.Table(AwardKind::jcg).rows.empty());
    EXPECT_EQ(report.Table(AwardKind::waja).Worked(), 0);
    EXPECT_EQ(report.Table(AwardKind::waja).Missing().size(), 47u);
    EXPECT_EQ(report.years.years, (std::vector<int>{2023, 2024}));
}

TEST(AwardPrefectures, AreTheFortySevenInTheirNumbersOrder) {
    const auto& names = AwardPrefectures();
    EXPECT_EQ(names.size(), 47u);
    EXPECT_EQ(names[0], "北海道");
    EXPECT_EQ(names[9], "東京都");
    EXPECT_EQ(names[46], "沖縄県");
    std::vector<std::string_view> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

}  // namespace
