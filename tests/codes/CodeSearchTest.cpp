#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/CodeSearch.h"
#include "codes/CodeSet.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "toolkit/db/Database.h"

namespace {

struct FilterCase {
    const char* name;
    int area;
    int type;
    const char* reading;
    const char* filter;
};

class CodeSearchFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(CodeSearchFilter, JoinsTypeAreaAndReadingInThatOrder) {
    const FilterCase& c = GetParam();
    EXPECT_EQ(CCodeSearch::Filter(c.area, c.type, c.reading), c.filter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodeSearchFilter,
    ::testing::Values(FilterCase{"EverythingAll", 0, 0, "", ""},
                      FilterCase{"CityInAreaThreeWithOneLetter", 3, 1, "ｶ",
                                 "TYPE='市' AND AREA=3 AND YOMI like 'ｶ%'"},
                      FilterCase{"AreaChoiceTenIsAreaZero", 10, 0, "", "AREA=0"},
                      FilterCase{"VillageOnly", 0, 5, "", "TYPE='村'"},
                      FilterCase{"ReadingOnly", 0, 0, "ﾁﾖ", "YOMI like 'ﾁﾖ%'"},
                      FilterCase{"QuoteInTheReadingIsDoubled", 1, 0, "O'K",
                                 "AREA=1 AND YOMI like 'O''K%'"},
                      FilterCase{"WildcardsInTheReadingMatchThemselves", 0, 2, "5%_[",
                                 "TYPE='郡' AND YOMI like '5[%][_][[]%'"}),
    [](const ::testing::TestParamInfo<FilterCase>& test) { return test.param.name; });

TEST(CodeSearch, AreaChoiceFollowsTheCallArea) {
    EXPECT_EQ(CCodeSearch::AreaChoiceOf(-1), CCodeSearch::kAreaAll);
    EXPECT_EQ(CCodeSearch::AreaChoiceOf(0), CCodeSearch::kAreaZero);
    EXPECT_EQ(CCodeSearch::AreaChoiceOf(1), 1);
    EXPECT_EQ(CCodeSearch::AreaChoiceOf(9), 9);
}

TEST(CodeSearch, ListsFiveColumns) {
    const std::vector<std::pair<std::string, int>> expected = {
        {"CODE", 8}, {"市区郡町村名", 26}, {"AREA", 4}, {"読み", 16}, {"消滅年月日", 11}};
    ASSERT_EQ(CCodeSearch::kColumnCount, 5);
    for (int c = 0; c < CCodeSearch::kColumnCount; ++c) {
        EXPECT_EQ(CCodeSearch::ColumnTitle(c), expected[static_cast<std::size_t>(c)].first);
        EXPECT_EQ(CCodeSearch::ColumnWidth(c), expected[static_cast<std::size_t>(c)].second);
    }
}

CCodeRow Code(const char* code, int area, const char* type, const char* ken, const char* si,
              const char* yomi) {
    CCodeRow row;
    row.CODE = code;
    row.AREA = area;
    row.TYPE = type;
    row.KEN = ken;
    row.SI = si;
    row.YOMI = yomi;
    row.DEL = code[0] == '9' ? "2005/03/31" : "";
    return row;
}

class CodeSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.OpenEx("Driver=SQLite3;Database=" + dir.File("Korvane.db") + ";");
        CCodeSet set(&db);
        set.CreateTable(CCodeSet::kDefaultTable);
        set.Open(CRecordset::dynaset, CCodeSet::SelectAllStatement(CCodeSet::kDefaultTable));
        for (const CCodeRow& row : {
                 Code("1001", 1, "市", "東京都", "八王子市", "ﾊﾁｵｳｼﾞｼ"),
                 Code("1002", 1, "市", "東京都", "立川市", "ﾀﾁｶﾜｼ"),
                 Code("100101", 1, "区", "東京都", "千代田区", "ﾁﾖﾀﾞｸ"),
                 Code("0301", 0, "市", "沖縄県", "那覇市", "ﾅﾊｼ"),
                 Code("9001", 3, "村", "京都府", "架空村", "O'KA"),
             }) {
            set.AddNew();
            set.m_record = row;
            set.Update();
        }
    }

    std::vector<std::string> Codes(CCodeSearch& search) {
        std::vector<std::string> codes;
        for (long r = 0; r < search.RowCount(); ++r) codes.push_back(search.CellText(r, 0));
        return codes;
    }

    CTempDir dir;
    CScriptedUi ui;
    CDatabase db;
};

TEST_F(CodeSearchTest, EachQueryNarrowsToItsChoices) {
    CCodeSearch search(&db);
    struct Case {
        int area;
        int type;
        const char* reading;
        std::vector<std::string> codes;
    } cases[] = {
        {0, 0, "", {"1001", "1002", "100101", "0301", "9001"}},
        {1, 0, "", {"1001", "1002", "100101"}},
        {1, 1, "", {"1001", "1002"}},
        {1, 1, "ﾀ", {"1002"}},
        {10, 0, "", {"0301"}},  // area 0
        {0, 0, "O'", {"9001"}},
        {0, 0, "%", {}},  // a typed wildcard is a letter like any other
        {1, 0, "ﾁﾖ", {"100101"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CCodeSearch::Filter(c.area, c.type, c.reading));
        EXPECT_TRUE(search.Query(c.area, c.type, c.reading));
        EXPECT_EQ(search.RowCount(), static_cast<long>(c.codes.size()));
        EXPECT_EQ(Codes(search), c.codes);
    }
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(CodeSearchTest, CellsShowCodePlaceAreaReadingAndEnd) {
    CCodeSearch search(&db);
    ASSERT_TRUE(search.Query(3, 0, ""));
    const std::vector<std::string> cells = {search.CellText(0, 0), search.CellText(0, 1),
                                            search.CellText(0, 2), search.CellText(0, 3),
                                            search.CellText(0, 4)};
    EXPECT_EQ(cells, (std::vector<std::string>{"9001", "京都府架空村", "3", "O'KA", "2005/03/31"}));
    EXPECT_EQ(search.CellText(1, 0), "");
    EXPECT_EQ(search.CellText(-1, 0), "");
}

TEST_F(CodeSearchTest, TakesTheOnlyRowOrTheChosenOneAndElseSaysWhy) {
    CCodeSearch search(&db);
    // One row: taken without a choice.
    ASSERT_TRUE(search.Query(1, 1, "ﾊ"));
    std::optional<CCodeRow> taken = search.Take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->CODE, "1001");
    EXPECT_EQ(taken->PlaceName(), "東京都八王子市");

    // Several rows: the chosen one, also after the list was painted elsewhere.
    ASSERT_TRUE(search.Query(1, 0, ""));
    search.SetChosenRow(1);
    search.CellText(2, 0);
    taken = search.Take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->CODE, "1002");
    EXPECT_TRUE(ui.asked.empty());

    EXPECT_EQ(search.Message(), "");

    // A new query forgets the choice; several rows without one, or none, are refused.
    for (const char* reading : {"", "ﾝ"}) {
        ASSERT_TRUE(search.Query(1, 0, reading));
        EXPECT_EQ(search.ChosenRow(), -1);
        EXPECT_FALSE(search.Take());
        EXPECT_EQ(search.Message(),
                  "候補が複数あります。\n\n候補を１つに絞り込むか QTH を選択してから [OK] "
                  "を押してください。");
    }
    // The refusal is the dialog's to show: the search opened no box.
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(CodeSearchTest, AMissingCodeTableIsShownAndLeavesNothingToTake) {
    db.ExecuteSQL("DROP TABLE [CODE]");
    CCodeSearch search(&db);
    EXPECT_FALSE(search.Query(0, 0, ""));
    EXPECT_EQ(search.RowCount(), 0);
    // What is missing and where it comes from, in Japanese; not the engine's "no such table".
    EXPECT_EQ(search.Message(),
              "このログには JCC/JCG のコード表 (CODE テーブル) がまだありません。\n\n"
              "ﾒﾝﾃﾅﾝｽ(M) の「JCC, JCG ﾃﾞｰﾀの読み込み」で CODE.TXT を読み込むと、"
              "コードを検索できます。");
    // Told once: each letter of the reading queries again.
    EXPECT_FALSE(search.Query(0, 0, "ｶ"));
    EXPECT_EQ(search.Message(), "");
    EXPECT_FALSE(search.Query(3, 1, "ｶﾜ"));
    EXPECT_EQ(search.Message(), "");
    EXPECT_FALSE(search.Take());
    EXPECT_EQ(search.Message().rfind("候補が複数あります。", 0), 0u);
    // The messages are the dialog's to show: the search opened no box.
    EXPECT_TRUE(ui.asked.empty());
}

}  // namespace
