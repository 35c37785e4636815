#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "codes/CodeSet.h"
#include "codes/PlaceName.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "toolkit/db/Database.h"

namespace {

class PlaceNameTest : public ::testing::Test {
protected:
    void SetUp() override { db.OpenEx("Driver=SQLite3;Database=" + dir.File("Korvane.db") + ";"); }

    CTempDir dir;
    CScriptedUi ui;
    CDatabase db;
};

TEST_F(PlaceNameTest, LookupPlaceNameReadsTheCodeTable) {
    // No code table yet: nothing is known, and nothing is shown at each look-up.
    EXPECT_EQ(LookupPlaceName(db, "100110"), std::nullopt);
    EXPECT_TRUE(ui.asked.empty());

    CCodeSet codes(&db);
    codes.CreateTable("CODE");
    codes.Open(CRecordset::dynaset, "SELECT * FROM [CODE]");
    for (const CCodeRow& row :
         {CCodeRow{"100110", 1, "区", "東京都", "千代田区", "", "", "", 0, 0},
          CCodeRow{"01004A", 8, "町", "北海道", "石狩郡", "当別町", "", "", 0, 0},
          CCodeRow{"9999", 9, "", "", "", "", "", "", 0, 0}}) {
        codes.AddNew();
        codes.m_record = row;
        codes.Update();
    }
    codes.Close();
    ui.asked.clear();
    struct Case {
        const char* code;
        std::optional<std::string> name;
    };
    const Case cases[] = {{"100110", "東京都千代田区"},
                          {"01004A", "北海道石狩郡当別町"},
                          {"9999", ""},
                          {"1001", std::nullopt},
                          {"", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(LookupPlaceName(db, c.code), c.name);
    }
    EXPECT_TRUE(ui.asked.empty());
}

}  // namespace
