/*
 * Checks the model behind the ADIF export dialog, from its opening values to the written file, and
 * the menu command that shows it. The model tests share a small log in a temporary SQLite database
 * and build models on it with a fixed current time, so no result depends on the clock. A test sets
 * the public fields as the dialog would, then asks for the refusal, the replace question or the
 * expected count, or runs the export and reads the file back. The command test uses a whole
 * document instead and looks at the model the document hands to the dialog.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "document/KorvaneDoc.h"
#include "export/AdifExportModel.h"
#include "import/AdifReader.h"
#include "store/KorvaneSet.h"
#include "support/EngineConnects.h"
#include "support/NewLog.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "toolkit/db/Database.h"
#include "toolkit/docview/CommandIds.h"

namespace {

// Holds a log of three QSOs, JA1AAA to JA3AAA, at noon on 1, 2 and 3 May 2024, numbered 1 to 3.
// Members are destroyed in reverse order: the record set goes before the database it points to,
// and the database before the folder its file is in.
class AdifExportModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.OpenEx(BuiltInSqlite().make(dir.File("log.db")));
        db.ExecuteSQL(CKorvaneSet::CreateTableStatement("JA1ABC"));
        log.OpenLog("JA1ABC");
        for (int day = 1; day <= 3; ++day) {
            CQsoRecord qso;
            qso.CALL = "JA" + std::to_string(day) + "AAA";
            qso.DATE = COrvDateTime(2024, 5, day, 12, 0, 0);
            log.AddRecord(qso, day);
        }
        // The rows were added after the set was opened; reading it again lets the models count
        // them and find them by position.
        log.Requery();
    }

    // The time passed is one minute before a new year, which makes tomorrow fall in the next month
    // and year.
    CAdifExportModel Model(std::vector<long> selected = {}) {
        return CAdifExportModel(db, log, "JA1ABC", std::move(selected),
                                COrvDateTime(2026, 12, 31, 23, 59, 0), dir.File("JA1ABC.adi"));
    }

    CTempDir dir;
    CDatabase db;
    CKorvaneSet log{&db};
};

TEST_F(AdifExportModelTest, OpensOnTheWholeLogUpToTomorrow) {
    const CAdifExportModel model = Model();
    EXPECT_EQ(model.choice, CAdifExportModel::wholeLog);
    EXPECT_EQ(model.dateFrom, "1900-1-1 00:00");
    EXPECT_EQ(model.dateTo, "2027-01-01 00:00");  // the last day of a year rolls over
    EXPECT_EQ(model.LogRowCount(), 3);
    EXPECT_FALSE(model.OffersSelection());
    const FileDialogRequest request = model.BrowseRequest();
    EXPECT_EQ(request.defaultSuffix, "adi");
    EXPECT_EQ(request.initialPath, dir.File("JA1ABC.adi"));
}

// One state of the dialog and the message expected for it; no value means the export may begin.
struct RefusalCase {
    const char* name;
    CAdifExportModel::Choice choice;
    bool selection;
    const char* from;
    const char* to;
    const char* file;
    std::optional<std::string> refusal;
};

TEST_F(AdifExportModelTest, WhatStopsAnExportBeforeItBegins) {
    // The dates "x" pass with the whole log because they matter only for a date range, where an
    // empty side is valid and means open.
    const RefusalCase cases[] = {
        {"whole log", CAdifExportModel::wholeLog, false, "x", "x", "a.adi", std::nullopt},
        {"no file", CAdifExportModel::wholeLog, false, "", "", "", "ﾌｧｲﾙ名を指定してください"},
        {"no selection", CAdifExportModel::selectedRows, false, "", "", "a.adi",
         "ﾛｸﾞ一覧で QSO が選択されていません｡"},
        {"a selection", CAdifExportModel::selectedRows, true, "", "", "a.adi", std::nullopt},
        {"bad start", CAdifExportModel::dateRange, false, "2024-13-01", "", "a.adi",
         "先頭日時が不正です"},
        {"bad end", CAdifExportModel::dateRange, false, "", "yesterday", "a.adi",
         "末尾日時が不正です"},
        {"open range", CAdifExportModel::dateRange, false, "", "", "a.adi", std::nullopt},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        CAdifExportModel model = Model(c.selection ? std::vector<long>{2} : std::vector<long>{});
        model.choice = c.choice;
        model.dateFrom = c.from;
        model.dateTo = c.to;
        model.fileName = c.file;
        // Compares the optional as a whole, so an unexpected message fails as well as a missing
        // one.
        EXPECT_EQ(model.Refusal(), c.refusal);
    }
}

// A file that is there is asked about, unless the save chooser asked already.
TEST_F(AdifExportModelTest, AFileThereIsAskedAboutOnce) {
    CAdifExportModel model = Model();
    EXPECT_EQ(model.ReplaceQuestion(), std::nullopt);
    dir.WriteBytes("JA1ABC.adi", "old");
    EXPECT_EQ(model.ReplaceQuestion(),
              dir.File("JA1ABC.adi") + " は既にあります｡\n上書きしますか？");
    model.TakeChosenFile(dir.File("JA1ABC.adi"));
    EXPECT_EQ(model.ReplaceQuestion(), std::nullopt);
    // The answer given in the save chooser covers only the file chosen there; another name that
    // exists is asked about again.
    model.fileName = dir.File("other.adi");
    dir.WriteBytes("other.adi", "old");
    EXPECT_NE(model.ReplaceQuestion(), std::nullopt);
}

// The selected rows (positions 1 and 3 in table order), their count, and the message after it.
TEST_F(AdifExportModelTest, TheSelectedRowsAreWrittenAndCounted) {
    CAdifExportModel model = Model({1, 3});
    model.choice = CAdifExportModel::selectedRows;
    EXPECT_EQ(model.ExpectedCount(), 2);
    // An empty progress function and a null abort flag: the run reports to nobody and cannot be
    // stopped.
    const CImportRun::ProgressFn progress;
    const CLogExportResult result = model.Run(progress, nullptr);
    EXPECT_EQ(result.written, 2);
    const CAdifFile file = AdifReadFile(model.fileName);
    // Stops the test here if the count is wrong, as the lines below index both records.
    ASSERT_EQ(file.records.size(), 2u);
    EXPECT_EQ(*file.records[0].Find("CALL"), "JA1AAA");
    EXPECT_EQ(*file.records[1].Find("CALL"), "JA3AAA");
    EXPECT_EQ(model.DoneMessage(result),
              "2 件の QSO を " + dir.File("JA1ABC.adi") + " に書き出しました｡");

    // The start is included and the empty end is open, so the QSOs of 2 May 12:00 and 3 May count,
    // though the selection still names rows 1 and 3.
    model.choice = CAdifExportModel::dateRange;
    model.dateFrom = "2024-05-02 12:00";
    model.dateTo = "";
    EXPECT_EQ(model.ExpectedCount(), 2);
}

// The command is there while a log is open.
TEST(AdifExportCommand, IsEnabledWithAnOpenLog) {
    CTempDir dir;
    CWorkingDir cwd(dir.Path());
    ASSERT_TRUE(cwd.Entered());
    CScriptedUi ui;
    CKorvaneDoc doc;
    EXPECT_FALSE(doc.GetCommandState(ID_FILE_EXPORT_ADIF).enabled);
    ASSERT_TRUE(MakeNewLog(doc, ui, dir.Path()));
    EXPECT_TRUE(doc.GetCommandState(ID_FILE_EXPORT_ADIF).enabled);
    // The document shows the dialog with the log list's selection and a file beside the log.
    std::vector<long> selected = {2};
    // The document gets a function, not a list. It refers to the local vector, which must outlive
    // its calls.
    doc.SetLogSelection([&selected] { return selected; });
    std::string shown;
    ui.onDialog = [&](CDialogModel& model) {
        auto* exportModel = dynamic_cast<CAdifExportModel*>(&model);
        // For any other dialog the pointer is null and shown stays empty, so the comparison below
        // fails.
        if (!exportModel) return IDCANCEL;
        shown = std::to_string(exportModel->SelectedCount()) + " " + exportModel->fileName;
        return IDCANCEL;
    };
    EXPECT_TRUE(doc.OnCommand(ID_FILE_EXPORT_ADIF));
    // The 1 is the number of selected rows, not the position 2 that was selected.
    EXPECT_EQ(shown, "1 " + dir.File("JA1ABC.adi"));
    doc.DeleteContents();
    cwd.Restore();
}

}  // namespace
