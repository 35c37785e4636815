#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/CodeImport.h"
#include "codes/CodeSet.h"
#include "import/ImportTarget.h"
#include "import/ThlTextArray.h"
#include "import/ThlTextImport.h"
#include "store/KorvaneSet.h"
#include "support/EngineConnects.h"
#include "support/TempDir.h"
#include "toolkit/db/Database.h"
#include "util/OrvException.h"

namespace {

constexpr char kLogTable[] = "JA1ABC";
constexpr char kRefused[] = "ﾛｸﾞのﾃｰﾌﾞﾙには取り込めません";

// One database of several tables, as the logs of a folder share it: this log JA1ABC (2 QSOs),
// another log JA1XYZ (5 QSOs), a log NEWLOG without QSOs yet, TEXTS made by an earlier Turbo
// Hamlog text import (its rows numbered 0), the code table CODE (4 codes), a table EMPTY and MARKS.
class ImportTargetTest : public ::testing::TestWithParam<CEngineConnect> {
protected:
    void SetUp() override {
        if (const auto reason = GetParam().unavailable()) GTEST_SKIP() << *reason;
        db.OpenEx(GetParam().make(dir.File("Korvane.db")));
        for (const char* log : {kLogTable, "JA1XYZ", "NEWLOG", "TEXTS"})
            db.ExecuteSQL(CKorvaneSet::CreateTableStatement(log));
        for (int i = 1; i <= 2; ++i) Insert(kLogTable, i, "JA2OWN");
        for (int i = 1; i <= 5; ++i) Insert("JA1XYZ", i, "JA7Q" + std::to_string(i));
        Insert("TEXTS", 0, "JA9OLD");
        CCodeSet codes(&db);
        codes.CreateTable("CODE");
        for (int i = 1; i <= 4; ++i)
            db.ExecuteSQL("INSERT INTO [CODE] ([CODE], [AREA]) VALUES ('" + std::to_string(i) +
                          "', 1)");
        db.ExecuteSQL("CREATE TABLE [EMPTY] ([TEXT] varchar(255))");
        db.ExecuteSQL("CREATE TABLE [MARKS] ([X] int)");
    }

    void Insert(const std::string& table, int no, const std::string& call) {
        db.ExecuteSQL("INSERT INTO [" + table + "] ([NO], [CALL]) VALUES (" + std::to_string(no) +
                      ", '" + call + "')");
    }
    long Rows(const std::string& table) {
        const auto probe = CExtRecordset::ProbeTable(db, table);
        return probe ? probe->rows : -1;
    }

    CTempDir dir;
    CDatabase db;
};

INSTANTIATE_TEST_SUITE_P(Engines, ImportTargetTest, ::testing::ValuesIn(EngineConnects()),
                         EngineConnectName);

struct TargetCase {
    const char* table;
    bool replaces;
    const char* refusal;   // "" when none
    const char* question;  // "" when none
};

// Every case inside the dialog's transaction, which stays usable after the probe: a missing
// table must not fail the transaction of an engine that fails it on any error.
TEST_P(ImportTargetTest, LogTablesAreRefusedAndTablesWithRowsAskedAbout) {
    const TargetCase cases[] = {
        {"JA1ABC", true, kRefused, ""},
        {"ja1abc", false, kRefused, ""},
        {"JA1XYZ", true, kRefused, ""},
        {"JA1XYZ", false, kRefused, ""},
        {"NEWLOG", true, kRefused, ""},
        {"TEXTS", true, "",
         "テーブル TEXTS には 1 件のデータがあります。\n置き換えてもよろしいですか？"},
        {"CODE", true, "",
         "テーブル CODE には 4 件のデータがあります。\n置き換えてもよろしいですか？"},
        {"CODE", false, "", ""},
        {"EMPTY", true, "", ""},
        {"MISSING", true, "", ""},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.replaces ? " made anew" : " added to"));
        CDbTransaction frame(db);
        const CImportTarget target = CImportTarget::Examine(db, c.table, kLogTable, c.replaces);
        EXPECT_EQ(target.refusal.value_or(""), c.refusal);
        EXPECT_EQ(target.question.value_or(""), c.question);
        db.ExecuteSQL("INSERT INTO [MARKS] ([X]) VALUES (1)");  // the transaction goes on
        frame.Commit();
    }
    EXPECT_EQ(Rows("MARKS"), 10);
    EXPECT_EQ(Rows("MISSING"), -1);
}

// Named another log's table, neither import touches it, whatever its options.
TEST_P(ImportTargetTest, NeitherImportReplacesAnotherLogsTable) {
    CDbTransaction frame(db);
    const std::vector<CThlTextRow> texts(3, CThlTextRow{"JA1AAA", "", "", "", ""});
    try {
        CThlTextImport(db, kLogTable).Run("JA1XYZ", texts, false);
        ADD_FAILURE() << "the text import ran";
    } catch (const COrvException& e) {
        EXPECT_EQ(e.ErrorMessage(), kRefused);
    }
    std::vector<CCodeRow> codes(3);
    codes[0].CODE = "1";
    for (const bool create : {true, false}) {
        CCodeImportOptions options;
        options.table = "JA1XYZ";
        options.createTable = create;
        options.replaceDuplicates = true;
        options.firstLineIsHeader = false;
        try {
            CCodeImport(db, kLogTable).Run(codes, options);
            ADD_FAILURE() << "the code import ran, create " << create;
        } catch (const COrvException& e) {
            EXPECT_EQ(e.ErrorMessage(), kRefused);
        }
    }
    frame.Commit();
    EXPECT_EQ(Rows("JA1XYZ"), 5);
    EXPECT_EQ(Rows(kLogTable), 2);

    // A table an earlier text import made is made anew, and is no log's table afterwards either.
    EXPECT_EQ(CThlTextImport(db, kLogTable).Run("TEXTS", texts, false).imported, 3);
    EXPECT_EQ(Rows("TEXTS"), 3);
    EXPECT_FALSE(CImportTarget::Examine(db, "TEXTS", kLogTable, true).refusal);
}

}  // namespace
