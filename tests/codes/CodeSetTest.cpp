#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/CodeSet.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"

namespace {

CCodeRow MakeCode(const std::string& code, std::int32_t area, const std::string& type,
                  const std::string& ken, const std::string& si, const std::string& tyou) {
    CCodeRow row;
    row.CODE = code;
    row.AREA = area;
    row.TYPE = type;
    row.KEN = ken;
    row.SI = si;
    row.TYOU = tyou;
    row.YOMI = "よみ";
    row.DEL = "2005/03/31";
    row.POSE = 139.75;
    row.POSN = 35.6875;
    return row;
}

class CodeSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.OpenEx("Driver=SQLite3;Database=" + dir.File("Korvane.db") + ";");
        CCodeSet(&db).CreateTable(CCodeSet::kDefaultTable);
        Add(CCodeSet::kDefaultTable, MakeCode("100110", 1, "区", "東京都", "千代田区", ""));
        Add(CCodeSet::kDefaultTable, MakeCode("0101", 8, "市", "北海道", "札幌市", ""));
        Add(CCodeSet::kDefaultTable, MakeCode("01004A", 8, "町", "北海道", "石狩郡", "当別町"));
        Add(CCodeSet::kDefaultTable, MakeCode("O'1", 0, "村", "架空", "", "村"));
    }

    void Add(std::string_view table, const CCodeRow& row) {
        CCodeSet set(&db);
        set.Open(CRecordset::dynaset, CCodeSet::SelectAllStatement(table), CRecordset::none);
        set.AddNew();
        set.m_record = row;
        set.Update();
    }

    CTempDir dir;
    CScriptedUi ui;
    CDatabase db;
};

TEST(CodeSet, StartsEmptyAndDefinesItsTableColumns) {
    CCodeSet set(nullptr);
    EXPECT_EQ(set.m_record, CCodeRow{});
    EXPECT_EQ(set.GetTableColumns(),
              "[CODE] varchar(255), [AREA] number,       [TYPE] varchar(255), [KEN]  varchar(255), "
              "[SI]   varchar(255), [TYOU] varchar(255), [YOMI] varchar(255), [DEL]  varchar(255), "
              "[POSE] float,    [POSN] float     ");
    EXPECT_EQ(CCodeSet::SelectAllStatement("CODE"), "SELECT * FROM [CODE]");
    EXPECT_EQ(CCodeSet::SelectAllStatement("A]B"), "SELECT * FROM [A]]B]");
}

TEST_F(CodeSetTest, TheTableHasTheTenColumnsAndRowsRoundTrip) {
    CCodeSet set(&db);
    set.Open(CRecordset::dynaset, "SELECT * FROM [CODE]", CRecordset::none);
    EXPECT_EQ(set.GetColumnNames(),
              (std::vector<std::string>{"CODE", "AREA", "TYPE", "KEN", "SI", "TYOU", "YOMI", "DEL",
                                        "POSE", "POSN"}));
    EXPECT_EQ(set.m_record, MakeCode("100110", 1, "区", "東京都", "千代田区", ""));
    set.MoveNext();
    set.MoveNext();
    EXPECT_EQ(set.m_record, MakeCode("01004A", 8, "町", "北海道", "石狩郡", "当別町"));
}

TEST_F(CodeSetTest, FindCodeStandsOnTheRowOfThatCodeOnly) {
    struct Case {
        const char* code;
        bool found;
        const char* placeName;
    };
    const Case cases[] = {
        {"100110", true, "東京都千代田区"},
        {"01004A", true, "北海道石狩郡当別町"},
        {"O'1", true, "架空村"},  // a quote in the code is matched as text
        {"0100", false, ""},      // no prefix match
        {"01004", false, ""},     // nor a letter suffix
        {"1' OR '1'='1", false, ""},
        {"", false, ""},
    };
    CCodeSet set(&db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        set.FindCode(c.code);  // the first call opens, the later ones requery
        ASSERT_TRUE(set.IsOpen());
        EXPECT_EQ(set.IsOnRow(), c.found);
        EXPECT_EQ(set.CountRows(), c.found ? 1 : 0);
        if (c.found) {
            EXPECT_EQ(set.GetPlaceName(), c.placeName);
        }
    }
    EXPECT_TRUE(set.CanBookmark());
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(CodeSetTest, FindCodeReadsTheTableCodeWhateverOtherTablesHold) {
    CCodeSet(&db).CreateTable("OTHER");
    Add("OTHER", MakeCode("9999", 9, "市", "別表", "", ""));
    CCodeSet set(&db);
    set.FindCode("9999");
    EXPECT_FALSE(set.IsOnRow());
    EXPECT_EQ(set.GetRequerySQL(), "SELECT * FROM [CODE]");
    EXPECT_EQ(set.GetSQL(), "SELECT * FROM [CODE] WHERE CODE='9999'");
}

TEST_F(CodeSetTest, FindCodeWithoutACodeTableThrowsTheDatabaseError) {
    db.ExecuteSQL("DROP TABLE [CODE]");
    CCodeSet set(&db);
    std::string failure;
    try {
        set.FindCode("100110");
    } catch (const CDBException& e) {
        failure = DbErrorWithCause(e);
    }
    EXPECT_EQ(failure, "データベースにテーブルまたは列がありません。\nno such table: CODE");
    EXPECT_FALSE(set.IsOpen());
    EXPECT_FALSE(set.IsOnRow());
    EXPECT_TRUE(ui.asked.empty());
}

}  // namespace
