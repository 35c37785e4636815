/*
 * Plays the editing of one search slot of a log through a scripted dialog and checks what reaches
 * the document, its view and the saved log. Edit supplies the dialog's answer; EditSearchCondition
 * then drops the model's values on IDCANCEL, or on IDOK stores them and, with automatic searching
 * on, runs the slot against the log. Some tests build the model straight from the document and
 * look at what the dialog would show. The order of the steps is read from events, messages from
 * ui.asked, sounds from ui.sounds and view updates from view.hints.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/KorvaneDoc.h"
#include "document/SearchConditionModel.h"
#include "support/NewLog.h"
#include "support/RecordingView.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "util/OrvProfile.h"

namespace {

constexpr const char* kQsoTemplate =
    "SELECT * FROM [%MyCall%] WHERE [CALL]='%Call%' ORDER BY [DATE] DESC";

// A new log JA1ABC with JA1XYZ worked twice and JA2AAA once.
class SearchConditionModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cwd.Entered());
        doc.AddView(&view);
        ASSERT_TRUE(MakeNewLog(doc, ui, dir.Path()));
        for (const char* call : {"JA1XYZ", "JA2AAA", "JA1XYZ"}) {
            CQsoRecord r;
            r.CALL = call;
            // The minute is the row count before the store, so as the log grows the QSOs get
            // 10:00, 10:01 and 10:02 and a sort by date has no ties.
            r.DATE = COrvDateTime(2024, 5, 1, 10, static_cast<int>(doc.RowCount()), 0);
            r.MODE = "CW";
            ASSERT_EQ(doc.StoreQso(r), 0);
        }
        // Drops what making and filling the log recorded, so that the exact comparisons in the
        // tests cover their own steps alone.
        view.hints.clear();
        ui.asked.clear();
    }
    void TearDown() override {
        // TearDown runs before the members are destroyed, so the contents go and the working
        // folder is restored while dir still exists.
        doc.DeleteContents();
        cwd.Restore();
    }

    // The dialog of slot index answered by answer, with the form holding a QSO of call; every
    // step is logged in events.
    int Edit(int index, const std::function<int(CSearchConditionModel&)>& answer,
             const std::string& call = "JA1XYZ") {
        ui.onDialog = [&](CDialogModel& model) {
            events.push_back("dialog");
            // The cast to a reference throws std::bad_cast if some other dialog opens, which fails
            // the test instead of answering the wrong one.
            return answer(dynamic_cast<CSearchConditionModel&>(model));
        };
        return EditSearchCondition(doc, index, [&](CQsoRecord& record) {
            events.push_back("form");
            record.CALL = call;
        });
    }

    // The order matters: cwd takes its path from dir, and doc, which was given a pointer to view,
    // is destroyed before view and ui.
    CTempDir dir;
    CWorkingDir cwd{dir.Path()};
    CScriptedUi ui;
    CRecordingView view;
    CKorvaneDoc doc;
    std::vector<std::string> events;
};

}  // namespace

TEST_F(SearchConditionModelTest, TheDialogShowsItsSlotsValuesNotTheInitialOnes) {
    doc.SetSearch(3, "音", "", 0, 1, "/sounds/hit.wav");
    const struct {
        int slot;
        const char* caption;
        const char* sql;
        int capture;
        int autoSearch;
        const char* sound;
    } cases[] = {
        {0, "QSO", kQsoTemplate, 1, 1, ""},
        {1, "", "", 0, 0, ""},  // an empty slot keeps its flags 0, not the dialog's 1 and 1
        {3, "音", "", 0, 1, "/sounds/hit.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        const CSearchConditionModel model(doc, c.slot);
        EXPECT_EQ(model.Index(), c.slot);
        EXPECT_EQ(model.caption, c.caption);
        EXPECT_EQ(model.sql, c.sql);
        EXPECT_EQ(model.capture, c.capture);
        EXPECT_EQ(model.autoSearch, c.autoSearch);
        EXPECT_EQ(model.sound, c.sound);
    }
}

TEST_F(SearchConditionModelTest, TheSqlFontIsTheLogsOrFixedSysAt140) {
    // An empty face discards the size with it, so "" with 90 shows 140. A face with size 0 is
    // kept, and just the size falls back to 140.
    const struct {
        const char* face;
        int size;
        const char* shownFace;
        int shownSize;
    } cases[] = {
        {"FixedSys", 140, "FixedSys", 140},
        {"", 0, "FixedSys", 140},
        {"", 90, "FixedSys", 140},
        {"ＭＳ ゴシック", 120, "ＭＳ ゴシック", 120},
        {"ＭＳ ゴシック", 0, "ＭＳ ゴシック", 140},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.size));
        doc.Fonts()[CKorvaneDoc::fontSearchSql] = {c.face, c.size};
        const CSearchConditionModel model(doc, 0);
        EXPECT_EQ(model.sqlFontFace, c.shownFace);
        EXPECT_EQ(model.sqlFontSize, c.shownSize);
    }
}

TEST_F(SearchConditionModelTest, BrowsingStartsAtTheSoundOrAtTheWavFilesOfTheProgramFolder) {
    CSearchConditionModel model(doc, 0);
    FileDialogRequest request = model.SoundRequest();
    EXPECT_EQ(request.initialPath, dir.Path() + "/*.wav");
    EXPECT_EQ(request.filters,
              (std::vector<std::string>{"wavﾌｧｲﾙ *.wav (*.wav)", "すべてのﾌｧｲﾙ *.* (*)"}));
    model.sound = "/sounds/hit.wav";
    EXPECT_EQ(model.SoundRequest().initialPath, "/sounds/hit.wav");
}

TEST_F(SearchConditionModelTest, AChosenSoundPlaysAtOnceAndCancelKeepsTheOldOne) {
    doc.SetSearch(0, "QSO", kQsoTemplate, 1, 1, "/sounds/old.wav");
    const int answer = Edit(0, [](CSearchConditionModel& model) {
        // TakeSound plays the file straight away, so the sound is recorded although the dialog is
        // then cancelled. The path itself waits in the model until IDOK.
        model.TakeSound("/sounds/new.wav");
        return IDCANCEL;
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(ui.sounds, std::vector<std::string>{"/sounds/new.wav"});
    EXPECT_EQ(doc.Search(0).sound, "/sounds/old.wav");

    Edit(0, [](CSearchConditionModel& model) {
        model.TakeSound("/sounds/new.wav");
        return IDOK;
    });
    EXPECT_EQ(doc.Search(0).sound, "/sounds/new.wav");
}

TEST_F(SearchConditionModelTest, OkDefinesTheSlotAndRunsItWithTheQsoTheFormHoldsThen) {
    // The form is asked for its record after the dialog has closed, not before it opens. With
    // JA1XYZ the new template finds two of the three QSOs, and the view gets one hint although the
    // slot is both defined and run.
    const int answer = Edit(
        2,
        [](CSearchConditionModel& model) {
            model.caption = "同局";
            model.sql = "SELECT * FROM [%MyCall%] WHERE [CALL]='%Call%'";
            model.capture = 0;
            model.autoSearch = 1;
            return IDOK;
        },
        "JA1XYZ");
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(events, (std::vector<std::string>{"dialog", "form"}));
    const CSearchCondition& search = doc.Search(2);
    EXPECT_EQ(search.caption, "同局");
    EXPECT_EQ(search.capture, 0);
    ASSERT_TRUE(search.results);
    EXPECT_TRUE(search.results->IsOpen());
    EXPECT_EQ(doc.Search(2).ResultCount(), 2);
    EXPECT_EQ(view.hints, std::vector<std::string>{"8:0"});
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(SearchConditionModelTest, ASlotThatDoesNotSearchByItselfIsDefinedButNotRun) {
    Edit(0, [](CSearchConditionModel& model) {
        model.autoSearch = 0;
        return IDOK;
    });
    // Results exist as soon as a template is defined, but they stay closed until a run, and closed
    // results count 0.
    ASSERT_TRUE(doc.Search(0).results);
    EXPECT_FALSE(doc.Search(0).results->IsOpen());
    EXPECT_EQ(doc.Search(0).ResultCount(), 0);
    EXPECT_EQ(view.hints, std::vector<std::string>{"8:0"});
}

TEST_F(SearchConditionModelTest, AnEmptySqlTextLeavesTheSlotUndefinedAndSavesWhatWasGiven) {
    // The slot is run first so that it has two rows to lose; the count of 0 further down then
    // comes from the new definition.
    CQsoRecord typed;
    typed.CALL = "JA1XYZ";
    doc.RunSearches(typed);
    ASSERT_EQ(doc.Search(0).ResultCount(), 2);
    Edit(0, [](CSearchConditionModel& model) {
        model.caption = "";
        model.sql = "";
        model.capture = 0;
        model.autoSearch = 0;
        return IDOK;
    });
    EXPECT_FALSE(doc.Search(0).results);
    EXPECT_EQ(doc.Search(0).ResultCount(), 0);
    EXPECT_TRUE(ui.asked.empty());

    ASSERT_TRUE(doc.OnSaveDocument(dir.File("JA1ABC.krv")));
    COrvProfile saved(dir.File("JA1ABC.krv"));
    // The fallback "none" tells an entry saved as an empty text from one that was not written.
    EXPECT_EQ(saved.GetString("Search0", "Caption", "none"), "");
    EXPECT_EQ(saved.GetString("Search0", "SQL", "none"), "");
    EXPECT_EQ(saved.GetString("Search0", "Capture", "none"), "0");
    EXPECT_EQ(saved.GetString("Search0", "AutoSearch", "none"), "0");
}

TEST_F(SearchConditionModelTest, ATemplateTheDatabaseRefusesIsReportedWhenItRuns) {
    Edit(1, [](CSearchConditionModel& model) {
        // The template is stored without being tested. The engine refuses it at the run, which
        // gives one message, and the slot keeps its text and its closed results, so the text can
        // be corrected.
        model.sql = "SELECT * FROM [%MyCall%] WHERE [NOSUCHCOLUMN]=1";
        model.autoSearch = 1;
        return IDOK;
    });
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_NE(ui.asked[0].text.find("NOSUCHCOLUMN"), std::string::npos) << ui.asked[0].text;
    EXPECT_EQ(doc.Search(1).sql, "SELECT * FROM [%MyCall%] WHERE [NOSUCHCOLUMN]=1");
    ASSERT_TRUE(doc.Search(1).results);
    EXPECT_FALSE(doc.Search(1).results->IsOpen());
}

TEST_F(SearchConditionModelTest, CancelChangesNothing) {
    // The model is given an empty SQL text, which on IDOK would remove the slot's results. That
    // they are still there, and that no form step is logged, shows the cancel took effect before
    // storing and searching.
    const int answer = Edit(0, [](CSearchConditionModel& model) {
        model.caption = "x";
        model.sql = "";
        model.capture = 0;
        model.sound = "/sounds/x.wav";
        return IDCANCEL;
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(events, std::vector<std::string>{"dialog"});
    EXPECT_EQ(doc.Search(0).caption, "QSO");
    EXPECT_EQ(doc.Search(0).sql, kQsoTemplate);
    EXPECT_EQ(doc.Search(0).capture, 1);
    EXPECT_EQ(doc.Search(0).sound, "");
    EXPECT_TRUE(doc.Search(0).results);
    EXPECT_TRUE(view.hints.empty());
}

TEST_F(SearchConditionModelTest, ASlotOutsideTheFiveOpensNothing) {
    // Slots run from 0 to 4, so -1 and 5 are the nearest values outside. The scripted answer is
    // IDOK, so a returned IDCANCEL with no events means the dialog was not opened.
    for (const int index : {-1, 5}) {
        EXPECT_EQ(Edit(index, [](CSearchConditionModel&) { return IDOK; }), IDCANCEL);
    }
    EXPECT_TRUE(events.empty());
}
