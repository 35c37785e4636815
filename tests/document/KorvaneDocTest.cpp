#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "codes/CodeImport.h"
#include "document/KorvaneDoc.h"
#include "import/ImportRun.h"
#include "support/FaultyEngine.h"
#include "support/NewLog.h"
#include "support/RecordingView.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "toolkit/db/sqlite/SqliteEngine.h"
#include "toolkit/docview/CommandIds.h"
#include "util/OrvPath.h"
#include "util/OrvProfile.h"
#include "util/OrvString.h"
#include "util/OrvText.h"

namespace {

CQsoRecord MakeQso(const std::string& call, int minute) {
    CQsoRecord r;
    r.CALL = call;
    r.DATE = COrvDateTime(2024, 5, 1, 10, minute, 0);
    r.FREQ = "7.025";
    r.MODE = "A3J";
    r.CODE = "100110";
    return r;
}

class KorvaneDocTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cwd.Entered());
        doc.SetProgramFolder(dir.Path());
        doc.AddView(&form);
        doc.AddView(&list);
    }
    void TearDown() override {
        doc.DeleteContents();
        cwd.Restore();
    }

    // A new log through the welcome dialog, its table created after the question.
    void NewLog(const std::string& call = "JA1ABC") {
        ASSERT_TRUE(MakeNewLog(doc, ui, dir.Path(), call));
    }

    void AddRows(int count) {
        for (int i = 0; i < count; ++i) {
            CQsoRecord r = MakeQso("JA1XYZ", i % 60);
            ASSERT_EQ(doc.StoreQso(r), 0);
        }
    }

    CTempDir dir;
    CWorkingDir cwd{dir.Path()};
    CScriptedUi ui;
    CRecordingView form;
    CRecordingView list;
    CKorvaneDoc doc;
};

// A new log of a call sign that has a log already would write its settings file over that log's
// histories, searches and fonts: it asks first, and No writes nothing.
TEST_F(KorvaneDocTest, ANewLogOverAnExistingSettingsFileAsksFirst) {
    NewLog("JA1ABC");
    AddToHistory(doc.History(CKorvaneDoc::historyCall), "JA2XYZ");
    ASSERT_TRUE(doc.SaveBeforeClosing());
    const std::string before = dir.ReadBytes("JA1ABC.krv");

    ui.onDialog = [](CDialogModel& model) {
        dynamic_cast<CWelcomeModel&>(model).SetCallSign("JA1ABC");
        return IDOK;
    };
    ui.Answer(IDNO);
    EXPECT_FALSE(doc.OnNewDocument());
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, "JA1ABC.krv は既にあります。\n上書きしてもよろしいですか？");
    EXPECT_EQ(ui.asked[0].type, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2);
    EXPECT_EQ(dir.ReadBytes("JA1ABC.krv"), before);
    EXPECT_FALSE(doc.IsLogOpen());

    ui.asked.clear();
    ui.Answer(IDYES);
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(ui.asked.size(), 1u);  // the table is there already: no question about it
    EXPECT_EQ(COrvProfile(dir.File("JA1ABC.krv")).GetInt("HistoryCall", "Count", -1), 0);
}

// A server may keep a connection waiting: it is made while the window goes on painting (the
// UI services run it on a thread of their own), and its failure still comes back as a message.
// The built-in engine opens its file at once.
TEST_F(KorvaneDocTest, AConnectionToAServerIsMadeWhileTheWindowGoesOn) {
    doc.SetConnectString("DSN=korvane-no-such-source;");
    EXPECT_EQ(doc.Connect(), 1);
    EXPECT_EQ(ui.waits, std::vector<std::string>{"データベースに接続しています…"});
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(doc.GetDatabase(), nullptr);

    ui.waits.clear();
    NewLog();
    EXPECT_TRUE(ui.waits.empty());
    EXPECT_NE(doc.GetDatabase(), nullptr);
}

TEST_F(KorvaneDocTest, NewLogAsksForTheTableAndWritesItsSettings) {
    std::string offered;
    ui.onDialog = [&](CDialogModel& model) {
        auto& welcome = dynamic_cast<CWelcomeModel&>(model);
        offered = welcome.dataSource;
        welcome.SetCallSign("ja1abc");
        return IDOK;
    };
    ui.Answer(IDYES);
    ASSERT_TRUE(doc.OnNewDocument());

    EXPECT_EQ(offered, "ODBC;Driver={SQLite3};Database=" + dir.Path() +
                           "/Korvane.db;DefaultDir=" + dir.Path() + ";");
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, "テーブル JA1ABC を作成しますか？");
    EXPECT_EQ(ui.asked[0].type, mb::YESNO | mb::ICONQUESTION);
    EXPECT_EQ(doc.GetPathName(), dir.File("JA1ABC.krv"));
    EXPECT_EQ(doc.RowCount(), 0);
    EXPECT_EQ(doc.Position(), 1);
    EXPECT_EQ(doc.CurrentSlot(), 1);
    EXPECT_FALSE(doc.IsModified());

    COrvProfile written(dir.File("JA1ABC.krv"));
    EXPECT_EQ(written.GetString("Main", "Call"), "JA1ABC");
    EXPECT_EQ(written.GetString("Main", "Database"), offered);
    EXPECT_EQ(written.GetString("LogList", "FontName"), "ＭＳ ゴシック");
    EXPECT_EQ(written.GetInt("SearchSql", "FontSize", 0), 140);
    EXPECT_EQ(written.GetString("HistoryMode", "History01"), "F3");
    EXPECT_EQ(written.GetInt("HistoryMode", "Count", -1), 3);
    EXPECT_EQ(written.GetInt("HistoryCall", "Count", -1), 0);
    EXPECT_EQ(written.GetInt("HistoryRem1", "Fix", -1), 0);
    EXPECT_EQ(written.GetInt("Bgcolor", "Start", 0), 16750899);
    EXPECT_EQ(written.GetString("Search0", "Caption"), "QSO");
    EXPECT_EQ(written.GetString("Search0", "SQL"),
              "SELECT * FROM [%MyCall%] WHERE [CALL]='%Call%' ORDER BY [DATE] DESC");
    EXPECT_EQ(written.GetInt("Search0", "AutoSearch", -1), 1);
    EXPECT_EQ(written.GetInt("Search2", "AutoSearch", -1), 0);
    EXPECT_EQ(written.GetString("Search4", "SQL"),
              "SELECT * FROM [%MyCall%] WHERE ([CODE]='%Code%' or [CODE] like '%Code%[A-Z]') and "
              "[MODE]='%Mode%' and  [FREQ] like '%Band%'");
    EXPECT_EQ(written.GetString("DefaultQSO", "QSL", "none"), "");
}

TEST_F(KorvaneDocTest, CancelledWelcomeOrRefusedTableFailsTheNewLog) {
    ui.onDialog = [](CDialogModel&) { return IDCANCEL; };
    EXPECT_FALSE(doc.OnNewDocument());
    EXPECT_TRUE(ui.asked.empty());

    ui.onDialog = [](CDialogModel& model) {
        dynamic_cast<CWelcomeModel&>(model).SetCallSign("JA2AAA");
        return IDOK;
    };
    ui.Answer(IDNO);
    EXPECT_FALSE(doc.OnNewDocument());
    EXPECT_EQ(ui.asked.size(), 1u);  // the question, and no further message
    EXPECT_EQ(doc.GetLogSet(), nullptr);
}

TEST_F(KorvaneDocTest, LogPathsReachTheRecentFilesWhenTheyAreSet) {
    std::vector<std::string> recent;
    doc.SetRecentPathSink([&recent](const std::string& path) { recent.push_back(path); });
    const std::string refused = dir.Path() + "/JA2AAA.krv";
    const std::string made = dir.Path() + "/JA1ABC.krv";

    // A new log enters once its settings file is written: a refused table writes none.
    ui.onDialog = [](CDialogModel& model) {
        dynamic_cast<CWelcomeModel&>(model).SetCallSign("JA2AAA");
        return IDOK;
    };
    ui.Answer(IDNO);
    EXPECT_FALSE(doc.OnNewDocument());
    EXPECT_TRUE(recent.empty());
    NewLog();
    EXPECT_EQ(recent, std::vector<std::string>{made});

    // An opened log enters once it is open; one that fails to open does not.
    recent.clear();
    EXPECT_FALSE(doc.OnOpenDocument(refused));
    EXPECT_TRUE(recent.empty());
    ASSERT_TRUE(doc.OnOpenDocument(made));
    EXPECT_EQ(recent, std::vector<std::string>{made});

    // A name chosen when the log's own file cannot be written enters as well.
    const std::string chosen = dir.Path() + "/renamed.krv";
    ASSERT_EQ(std::remove(made.c_str()), 0);
    ui.AnswerFile(chosen);
    recent.clear();
    EXPECT_TRUE(doc.SaveBeforeClosing());
    EXPECT_EQ(recent, std::vector<std::string>{chosen});
}

// The settings file is named after the call sign, with what a file name cannot hold (here or
// on Windows, where the file may be copied) replaced; the call sign itself stays as typed.
TEST_F(KorvaneDocTest, ANewLogOfAPortableCallSignIsWrittenUnderAFileName) {
    struct Case {
        const char* call;
        const char* file;
    };
    for (const Case& c : {Case{"JA1ABC/1", "JA1ABC_1.krv"}, Case{"JA1ABC/P", "JA1ABC_P.krv"},
                          Case{"A\\B:C*D?E\"F<G>H|I", "A_B_C_D_E_F_G_H_I.krv"}}) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(CKorvaneDoc::SettingsFileName(c.call), c.file);
    }

    std::vector<std::string> recent;
    doc.SetRecentPathSink([&recent](const std::string& path) { recent.push_back(path); });
    NewLog("JA1ABC/1");
    EXPECT_EQ(doc.Call(), "JA1ABC/1");
    EXPECT_EQ(doc.GetPathName(), dir.File("JA1ABC_1.krv"));
    EXPECT_EQ(COrvProfile(dir.File("JA1ABC_1.krv")).GetString("Main", "Call"), "JA1ABC/1");
    EXPECT_EQ(recent, std::vector<std::string>{dir.File("JA1ABC_1.krv")});
    EXPECT_TRUE(ui.asked.empty());

    // A second new log of the call sign finds that file.
    ui.onDialog = [](CDialogModel& model) {
        dynamic_cast<CWelcomeModel&>(model).SetCallSign("JA1ABC/1");
        return IDOK;
    };
    ui.Answer(IDNO);
    EXPECT_FALSE(doc.OnNewDocument());
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, "JA1ABC_1.krv は既にあります。\n上書きしてもよろしいですか？");
}

TEST_F(KorvaneDocTest, AProgramFolderWithASemicolonKeepsTheDatabaseInIt) {
    const std::string folder = dir.File("old;logs");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    doc.SetProgramFolder(folder);
    ui.onDialog = [](CDialogModel& model) {
        dynamic_cast<CWelcomeModel&>(model).SetCallSign("JA1ABC");
        return IDOK;
    };
    ui.Answer(IDYES);
    ASSERT_TRUE(doc.OnNewDocument());
    CQsoRecord r = MakeQso("JA1XYZ", 1);
    ASSERT_EQ(doc.StoreQso(r), 0);
    doc.DeleteContents();
    EXPECT_TRUE(OrvFileExists(folder + "/Korvane.db"));
    EXPECT_FALSE(OrvFileExists(dir.File("old")));

    ASSERT_TRUE(doc.OnOpenDocument(dir.File("JA1ABC.krv")));
    EXPECT_EQ(doc.RowCount(), 1);
}

// A log read ahead at start-up, before the program has entered its folder, is found where its
// relative database name points once it has, and the log's keys walked ahead are taken.
TEST_F(KorvaneDocTest, ALogReadAheadBeforeItsFolderIsEnteredIsTakenWhenItOpens) {
    NewLog();
    AddRows(30);
    doc.DeleteContents();
    const std::string settings = dir.File("JA1ABC.krv");
    COrvProfile(settings).WriteString("Main", "Database",
                                      "ODBC;Driver={SQLite3};Database=Korvane.db;");
    const std::string order = "[DATE] DESC";
    doc.SetLogOrder(order);

    const std::uint64_t taken = SqliteKeysTakenAhead();
    ASSERT_TRUE(cwd.Restore());  // somewhere else, as the program is before it enters its folder
    CKorvaneDoc::ReadLogAhead(settings, order, dir.Path());
    CWorkingDir folder{dir.Path()};
    ASSERT_TRUE(folder.Entered());
    ASSERT_TRUE(doc.OnOpenDocument(settings));
    EXPECT_EQ(doc.RowCount(), 30);
    EXPECT_EQ(SqliteKeysTakenAhead(), taken + 1);
}

// The database of a log that was moved away is not made anew and empty in its place.
TEST_F(KorvaneDocTest, ALogWhoseDatabaseIsGoneSaysSoAndMakesNoNewOne) {
    NewLog();
    AddRows(1);
    doc.DeleteContents();
    const std::string database = dir.File("Korvane.db");
    ASSERT_EQ(std::rename(database.c_str(), dir.File("moved.db").c_str()), 0);

    EXPECT_FALSE(doc.OnOpenDocument(dir.File("JA1ABC.krv")));
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].type, mb::OK);
    EXPECT_EQ(ui.asked[0].text, "データベースファイル " + database + " がありません。");
    EXPECT_FALSE(OrvFileExists(database));
    EXPECT_FALSE(doc.IsLogOpen());

    // Back in its place, the log opens with its QSO.
    ASSERT_EQ(std::rename(dir.File("moved.db").c_str(), database.c_str()), 0);
    ASSERT_TRUE(doc.OnOpenDocument(dir.File("JA1ABC.krv")));
    EXPECT_EQ(doc.RowCount(), 1);
}

// A log on read-only media shows its QSOs; a save says why it cannot be made and loses nothing.
TEST_F(KorvaneDocTest, ALogInAFolderThatCannotBeWrittenOpensToBeRead) {
    NewLog();
    AddRows(2);
    doc.DeleteContents();
    struct CWritableAgain {
        std::string folder;
        ~CWritableAgain() { ::chmod(folder.c_str(), 0755); }
    } again{dir.Path()};
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    if (::access(dir.Path().c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with the right to write into any folder";

    ASSERT_TRUE(doc.OnOpenDocument(dir.File("JA1ABC.krv")));
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(doc.RowCount(), 2);
    CQsoRecord r = MakeQso("JA1NEW", 3);
    EXPECT_EQ(doc.StoreQso(r), 1);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text,
              "データベース " + dir.File("Korvane.db") + " は読み取り専用のため書き込めません。");
    EXPECT_EQ(doc.RowCount(), 2);
}

TEST_F(KorvaneDocTest, ClosingWritesTheSettingsOfAnOpenLogEvenWhenUnmodified) {
    NewLog();
    ASSERT_TRUE(doc.OnSaveDocument(doc.GetPathName()));
    EXPECT_FALSE(doc.IsModified());
    doc.OnCommand(ID_OPTION_IME);  // options do not mark the log modified
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.SaveBeforeClosing());
    EXPECT_EQ(COrvProfile(doc.GetPathName()).GetInt("Option", "IME", -1), 0);
    EXPECT_TRUE(ui.asked.empty());

    // Without an open log nothing is written and nothing is asked.
    const std::string path = doc.GetPathName();
    doc.DeleteContents();
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_TRUE(doc.SaveBeforeClosing());
    EXPECT_TRUE(ui.fileRequests.empty());
}

TEST_F(KorvaneDocTest, StoringWithoutAnOpenLogSaysSo) {
    NewLog();
    ui.onDialog = [](CDialogModel&) { return IDCANCEL; };
    EXPECT_FALSE(doc.OnNewDocument());  // the old log is closed, no new one made
    CQsoRecord record = MakeQso("JA1XYZ", 1);
    EXPECT_EQ(doc.StoreQso(record), 1);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, "ログが開かれていないため QSO を保存できません。");
}

TEST_F(KorvaneDocTest, AnEngineFailureIsReportedWithoutTheCreateQuestion) {
    dir.WriteBytes("junk.db", std::string(4096, 'x'));
    dir.WriteBytes("log.krv", "[Main]\r\nCall=JA1ABC\r\nDatabase=ODBC;Driver={SQLite3};Database=" +
                                  dir.File("junk.db") + ";\r\n");
    EXPECT_FALSE(doc.OnOpenDocument(dir.File("log.krv")));
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].type, mb::OK);
    EXPECT_EQ(ui.asked[0].text.find("作成しますか"), std::string::npos);
}

TEST_F(KorvaneDocTest, AMissingSettingsFileOpensWithDefaultsAndAChosenDataSource) {
    const std::string chosen = "ODBC;Driver={SQLite3};Database=" + dir.File("picked.db") + ";";
    ui.AnswerDataSource(chosen);
    ui.Answer(IDYES);
    ASSERT_TRUE(doc.OnOpenDocument(dir.File("missing.krv")));
    EXPECT_EQ(doc.Call(), "NOCALL");
    EXPECT_EQ(doc.ConnectString(), chosen);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ui.asked[0].text, "テーブル NOCALL を作成しますか？");
    EXPECT_EQ(doc.DefaultQso().QSL, "J");
    EXPECT_EQ(doc.Fonts()[CKorvaneDoc::fontSearchSql].name, "FixedSys");
    EXPECT_EQ(doc.HistoryFixed(CKorvaneDoc::historyRem), 1);
    EXPECT_EQ(doc.HistoryFixed(CKorvaneDoc::historyCall), 0);
    EXPECT_EQ(doc.ImeControl(), 1);
    EXPECT_EQ(doc.BackgroundEnd(), 16777215);
    EXPECT_EQ(doc.Search(0).autoSearch, 1);  // the read default
    EXPECT_FALSE(doc.Search(0).results);     // no template, no results

    // The completed connection string is what the log keeps.
    ASSERT_TRUE(doc.OnSaveDocument(dir.File("missing.krv")));
    EXPECT_EQ(COrvProfile(dir.File("missing.krv")).GetString("Main", "Database"), chosen);
}

TEST_F(KorvaneDocTest, SettingsSurviveASaveWithTheLinesTheProgramDoesNotKnow) {
    NewLog();
    doc.History(CKorvaneDoc::historyCall).clear();
    for (int i = 0; i < 150; ++i)
        doc.History(CKorvaneDoc::historyCall).push_back("JA" + std::to_string(i));
    ASSERT_TRUE(doc.OnSaveDocument(doc.GetPathName()));

    // Another program's keys and a comment, added by hand.
    std::string text = dir.ReadBytes("JA1ABC.krv");
    text = "; my notes\r\n" + text + "[Mine]\r\nKey=値\r\n";
    const std::string cp932 = OrvUtf8ToCp932(text);
    dir.WriteBytes("JA1ABC.krv", cp932);
    {
        COrvProfile edit(dir.File("JA1ABC.krv"));
        edit.WriteString("Main", std::string_view("Extra"), std::string_view("kept"));
    }

    CKorvaneDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(dir.File("JA1ABC.krv")));
    EXPECT_EQ(reopened.History(CKorvaneDoc::historyCall).size(), 100u);
    EXPECT_EQ(reopened.History(CKorvaneDoc::historyCall).front(), "JA0");
    EXPECT_EQ(reopened.History(CKorvaneDoc::historyMode), (CHistoryList{"A3J", "F3", "A1"}));
    EXPECT_EQ(reopened.Search(4).caption, "JCCG");
    EXPECT_TRUE(reopened.Search(0).results);
    ASSERT_TRUE(reopened.OnSaveDocument(reopened.GetPathName()));
    reopened.DeleteContents();

    const std::string after = OrvCp932ToUtf8(dir.ReadBytes("JA1ABC.krv"));
    EXPECT_EQ(after.rfind("; my notes\r\n", 0), 0u);
    EXPECT_NE(after.find("Extra=kept\r\n"), std::string::npos);
    EXPECT_NE(after.find("[Mine]\r\nKey=値\r\n"), std::string::npos);
}

TEST_F(KorvaneDocTest, NavigationBoundsOnALogOf120Rows) {
    NewLog();
    AddRows(120);
    ASSERT_TRUE(doc.OnOpenDocument(doc.GetPathName()));
    EXPECT_EQ(doc.RowCount(), 120);
    EXPECT_EQ(doc.Position(), 121);
    EXPECT_EQ(doc.CurrentSlot(), 1);

    EXPECT_TRUE(doc.GetCommandState(ID_RECORD_LAST).enabled);
    doc.OnCommand(ID_RECORD_LAST);
    EXPECT_EQ(doc.Position(), 120);
    EXPECT_FALSE(doc.GetCommandState(ID_RECORD_NEXT).enabled);
    EXPECT_FALSE(doc.GetCommandState(ID_RECORD_LAST).enabled);
    EXPECT_TRUE(doc.GetCommandState(ID_RECORD_PREV).enabled);
    EXPECT_EQ(doc.Slot(0).position, 120);

    doc.OnCommand(ID_RECORD_FIRST);
    EXPECT_EQ(doc.Position(), 1);
    EXPECT_FALSE(doc.GetCommandState(ID_RECORD_FIRST).enabled);

    doc.GoToWorkSlot(39);
    EXPECT_TRUE(doc.GetCommandState(ID_RECORD_NEXT).enabled);
    doc.OnCommand(ID_RECORD_NEXT);
    EXPECT_EQ(doc.CurrentSlot(), 40);
    doc.OnCommand(ID_RECORD_NEXT);
    EXPECT_EQ(doc.CurrentSlot(), 40);  // no slot past 40

    doc.MoveTo(0);
    EXPECT_EQ(doc.Position(), 1);
    doc.MoveTo(-5);
    EXPECT_EQ(doc.Position(), 1);
    doc.MoveTo(120 + 41);
    EXPECT_EQ(doc.Position(), 160);
    doc.MoveTo(50);
    doc.OnCommand(ID_RECORD_NEXT_PAGE);
    EXPECT_EQ(doc.Position(), 60);
    doc.OnCommand(ID_RECORD_PREV_PAGE);
    EXPECT_EQ(doc.Position(), 50);
    // The page keys have no enabled test: at either end they stay in the range of positions.
    doc.MoveTo(3);
    EXPECT_TRUE(doc.GetCommandState(ID_RECORD_PREV_PAGE).enabled);
    doc.OnCommand(ID_RECORD_PREV_PAGE);
    EXPECT_EQ(doc.Position(), 1);
    doc.MoveTo(120);
    EXPECT_TRUE(doc.GetCommandState(ID_RECORD_NEXT_PAGE).enabled);
    doc.OnCommand(ID_RECORD_NEXT_PAGE);
    EXPECT_EQ(doc.CurrentSlot(), 10);
}

TEST_F(KorvaneDocTest, AnEmptyTableDisablesNavigationButNotTheWorkSlots) {
    NewLog();
    for (int command : {ID_RECORD_FIRST, ID_RECORD_PREV, ID_RECORD_NEXT, ID_RECORD_LAST}) {
        SCOPED_TRACE(command);
        EXPECT_FALSE(doc.GetCommandState(command).enabled);
    }
    EXPECT_TRUE(doc.GetCommandState(ID_NEW_A + 2).enabled);
    doc.OnCommand(ID_NEW_A + 2);
    EXPECT_EQ(doc.CurrentSlot(), 3);
    EXPECT_TRUE(doc.GetCommandState(ID_NEW_A + 2).radio);
    EXPECT_FALSE(doc.GetCommandState(ID_NEW_A).radio);
    doc.OnCommand(ID_WORK_SLOT_FIRST + 24);
    EXPECT_EQ(doc.CurrentSlot(), 25);
    EXPECT_EQ(doc.LastWorkSlot(), 25);
    EXPECT_TRUE(doc.GetCommandState(ID_WORK_SLOT_FIRST + 24).radio);
}

TEST_F(KorvaneDocTest, MoveToSendsLeaveThenCurrentToEveryViewButTheSender) {
    NewLog();
    AddRows(3);
    form.hints.clear();
    list.hints.clear();
    doc.MoveTo(2, &list);
    EXPECT_EQ(form.hints, (std::vector<std::string>{"6:0", "8:0", "1:2"}));
    EXPECT_EQ(list.hints, (std::vector<std::string>{"8:0"}));
    EXPECT_EQ(doc.Slot(0).position, 2);
}

// A delete keeps the current place as what it was: the stored row shown stays that row where it
// now stands, a work slot stays that slot; a row deleted itself gives way to the row now at its
// place, or to the last work slot when none is left.
TEST_F(KorvaneDocTest, DeletingRowsKeepsThePlaceAsWhatItWas) {
    NewLog();
    AddRows(10);
    doc.MoveTo(9);
    const std::int32_t shown = doc.Slot(0).NO;
    form.hints.clear();
    doc.DeleteRows({3, 5});
    EXPECT_EQ(doc.RowCount(), 8);
    EXPECT_EQ(doc.Position(), 7);
    EXPECT_EQ(doc.Slot(0).NO, shown);
    EXPECT_EQ(form.hints, std::vector<std::string>{"7:8"});  // the form keeps what it shows
    EXPECT_EQ(ui.statusTexts, (std::vector<std::string>{"残り 2", "残り 0"}));

    doc.MoveTo(8);
    form.hints.clear();
    doc.DeleteRows({7, 8});
    EXPECT_EQ(doc.RowCount(), 6);
    EXPECT_EQ(doc.Position(), 6);
    EXPECT_EQ(form.hints, (std::vector<std::string>{"10:0", "7:6", "8:0", "1:6"}));
    EXPECT_EQ(doc.Slot(0).position, 6);

    doc.GoToWorkSlot(4);
    doc.DeleteRows({1});
    EXPECT_EQ(doc.RowCount(), 5);
    EXPECT_EQ(doc.CurrentSlot(), 4);
    EXPECT_EQ(doc.Position(), 9);

    doc.GoToWorkSlot(3);
    doc.MoveTo(2);
    doc.DeleteRows({1, 2, 3, 4, 5});
    EXPECT_EQ(doc.RowCount(), 0);
    EXPECT_EQ(doc.CurrentSlot(), 3);
}

// Newer QSOs arrive beneath the form, newest first in the log's order, by every path that
// changes the row count: the place stays what it was. A stored row stays that row, two
// positions on, and the form is told only the count (it keeps what it shows); a work slot stays
// that slot.
TEST_F(KorvaneDocTest, RowsArrivingBeneathTheFormKeepTheCurrentPlace) {
    doc.SetLogOrder("[DATE] DESC");
    NewLog();
    AddRows(3);
    CKorvaneDoc other;  // another program on the same log
    ASSERT_TRUE(other.OnOpenDocument(doc.GetPathName()));
    int newer = 0;
    auto twoNewerRows = [&newer](CKorvaneSet& set, CDatabase& database) {
        for (int i = 0; i < 2; ++i) {
            CQsoRecord r = MakeQso("JA7NEW", 0);
            r.DATE = COrvDateTime(2024, 6, 1 + ++newer, 10, 0, 0);
            set.AddRecord(r, CKorvaneSet::NextNumber(database, "JA1ABC"));
        }
    };
    const struct Path {
        const char* name;
        std::function<void()> addTwo;
    } paths[] = {
        {"an import",
         [&] {
             ui.onDialog = [&](CDialogModel& model) {
                 CDatabase& database = *dynamic_cast<CImportModel&>(model).document.GetDatabase();
                 CKorvaneSet set(&database);
                 set.OpenLog("JA1ABC");
                 twoNewerRows(set, database);
                 return IDOK;
             };
             doc.OnCommand(ID_IMPORT_TEXT);
         }},
        {"a direct statement",
         [&] {
             EXPECT_EQ(doc.ExecuteDirectSql(OrvFormat(
                           "INSERT INTO [JA1ABC] ([NO], [CALL], [DATE]) VALUES (%i, 'JA7NEW', "
                           "'2024-06-%02i 10:00:00'), (%i, 'JA7NEW', '2024-06-%02i 10:00:00')",
                           100 + newer, 2 + newer, 101 + newer, 3 + newer)),
                       0);
             newer += 2;
         }},
        {"another program's saves, found by a failed save here",
         [&] {
             CKorvaneSet set(other.GetDatabase());
             set.OpenLog("JA1ABC");
             twoNewerRows(set, *other.GetDatabase());
             CQsoRecord ghost = MakeQso("JA9ZZZ", 1);
             ghost.NO = 99;  // no bookmark: refused, and the log read again
             ui.asked.clear();
             EXPECT_EQ(doc.StoreQso(ghost), 1);
             EXPECT_EQ(ui.asked.size(), 1u);
         }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        doc.MoveTo(2);
        const std::int32_t shown = doc.Slot(0).NO;
        const long rows = doc.RowCount();
        form.hints.clear();
        path.addTwo();
        EXPECT_EQ(doc.RowCount(), rows + 2);
        EXPECT_EQ(doc.Position(), 4);
        EXPECT_EQ(doc.Slot(0).NO, shown);
        doc.GetLogSet()->SetAbsolutePosition(4);
        EXPECT_EQ(doc.GetLogSet()->m_record.NO, shown);
        EXPECT_EQ(form.hints, std::vector<std::string>{"7:" + std::to_string(rows + 2)});

        doc.GoToWorkSlot(3);
        path.addTwo();
        EXPECT_EQ(doc.RowCount(), rows + 4);
        EXPECT_EQ(doc.CurrentSlot(), 3);
        EXPECT_EQ(doc.Position(), rows + 4 + 3);
    }
    other.DeleteContents();
}

TEST_F(KorvaneDocTest, SavingFromWorkSlot2NumbersAboveTheLargest) {
    NewLog();
    AddRows(7);
    doc.GetDatabase()->ExecuteSQL("UPDATE [JA1ABC] SET [NO] = [NO] + 24");  // 25 to 31
    doc.GoToWorkSlot(2);
    CQsoRecord& slot = doc.CurrentRecord();
    slot.CopyFrom(MakeQso("JR2BBB", 1));
    form.hints.clear();
    ASSERT_EQ(doc.StoreQso(slot), 0);
    EXPECT_EQ(doc.RowCount(), 8);
    EXPECT_EQ(doc.Position(), 10);  // still work slot 2, one row further on
    EXPECT_EQ(doc.CurrentSlot(), 2);
    EXPECT_EQ(form.hints, std::vector<std::string>{"7:8"});
    doc.GoToWorkSlot(2);
    EXPECT_EQ(doc.Position(), 10);
    EXPECT_EQ(CKorvaneSet::NextNumber(*doc.GetDatabase(), "JA1ABC"), 33);

    // Editing a stored row writes it back in place.
    doc.MoveTo(1);
    CQsoRecord row = doc.Slot(0);
    row.NAME = "花子";
    ASSERT_EQ(doc.StoreQso(row), 0);
    EXPECT_EQ(doc.RowCount(), 8);
    doc.MoveTo(1);
    EXPECT_EQ(doc.Slot(0).NAME, "花子");
}

TEST_F(KorvaneDocTest, AFailedSaveIsReportedAndLeavesTheTable) {
    NewLog();
    AddRows(2);
    CQsoRecord ghost = MakeQso("JA9ZZZ", 1);
    ghost.NO = 99;  // claims to be a stored row, with no bookmark
    EXPECT_EQ(doc.StoreQso(ghost), 1);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].type, mb::OK);
    EXPECT_EQ(doc.RowCount(), 2);
}

// Every row of the log table as the database holds it, in number order.
std::vector<std::string> StoredRows(CKorvaneDoc& doc) {
    CKorvaneSet set(doc.GetDatabase());
    set.m_strSort = "[NO]";
    set.Open(CRecordset::snapshot, CKorvaneSet::SelectAllStatement("JA1ABC"), CRecordset::readOnly);
    std::vector<std::string> rows;
    for (; !set.IsEOF(); set.MoveNext())
        rows.push_back(std::to_string(set.m_record.NO) + " " + set.m_record.CALL + " " +
                       set.m_record.NAME);
    return rows;
}

// What a failed operation must leave: what failed and what was kept said once, in Japanese, the
// engine's message after it, the rows as they were, no transaction left open.
void ExpectRolledBackAndShown(CKorvaneDoc& doc, CScriptedUi& ui, CFaultyEngine& engine,
                              const std::vector<std::string>& before, long rowCount,
                              const std::string& said) {
    EXPECT_FALSE(engine.Pending());
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, said + "\n\nディスクがいっぱいです。");
    EXPECT_EQ(ui.asked[0].type, mb::OK);
    EXPECT_FALSE(doc.GetDatabase()->InTransaction());
    EXPECT_EQ(StoredRows(doc), before);
    EXPECT_EQ(doc.RowCount(), rowCount);
}

TEST_F(KorvaneDocTest, AFailureAnywhereInASaveRollsItBackAndShowsTheEnginesMessage) {
    CFaultyEngine engine;
    NewLog();
    AddRows(3);
    const struct Case {
        const char* name;
        bool storedRow;
        DbCall call;
    } cases[] = {
        {"new row, reading its number", false, DbCall::openCursor},
        {"new row, adding it", false, DbCall::insert},
        {"new row, committing", false, DbCall::commit},
        {"stored row, writing it back", true, DbCall::update},
        {"stored row, committing", true, DbCall::commit},
    };
    int edits = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = StoredRows(doc);
        const long rows = doc.RowCount();
        CQsoRecord record = MakeQso("JA9ZZZ", 30);
        if (c.storedRow) {
            doc.MoveTo(2);
            record = doc.Slot(0);
        }
        record.NAME = "花子" + std::to_string(++edits);
        ui.asked.clear();
        engine.Fail(c.call, 1, DB_ERROR_ENGINE_FAILURE, "ディスクがいっぱいです。");
        EXPECT_EQ(doc.StoreQso(record), 1);
        ExpectRolledBackAndShown(
            doc, ui, engine, before, rows,
            c.storedRow ? "QSO を保存できませんでした。\n"
                          "修正はフォームに残っています。ログの QSO は変わっていません。"
                        : "QSO を保存できませんでした。\nQSO はフォームに残っています。");

        // The next save goes through.
        ui.asked.clear();
        EXPECT_EQ(doc.StoreQso(record), 0);
        EXPECT_TRUE(ui.asked.empty());
        EXPECT_EQ(doc.RowCount(), c.storedRow ? rows : rows + 1);
        EXPECT_NE(StoredRows(doc), before);
    }
}

TEST_F(KorvaneDocTest, AFailedDeleteRollsBackEveryRowAndShowsTheEnginesMessage) {
    CFaultyEngine engine;
    NewLog();
    AddRows(5);
    const struct Case {
        const char* name;
        DbCall call;
        int nth;
    } cases[] = {
        {"the second of three rows", DbCall::remove, 2},
        {"the last of three rows", DbCall::remove, 3},
        {"the commit", DbCall::commit, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = StoredRows(doc);
        doc.MoveTo(4);
        ui.asked.clear();
        engine.Fail(c.call, c.nth, DB_ERROR_ENGINE_FAILURE, "ディスクがいっぱいです。");
        doc.DeleteRows({1, 3, 5});
        ExpectRolledBackAndShown(doc, ui, engine, before, 5,
                                 "QSO を削除できませんでした。\nQSO は 1 件も削除していません。");
        EXPECT_EQ(doc.Position(), 4);
    }
    ui.asked.clear();
    doc.DeleteRows({1, 3, 5});
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(doc.RowCount(), 2);
}

// The code import runs inside the document's import frame: whether it fails on a row or the
// frame's commit fails after "完了", the code table it replaced and the log are as they were.
TEST_F(KorvaneDocTest, AFailedCodeImportRollsBackAndShowsTheEnginesMessage) {
    CFaultyEngine engine;
    NewLog();
    AddRows(2);
    auto codeRow = [](const char* code) {
        CCodeRow row;
        row.CODE = code;
        row.KEN = "東京都";
        return row;
    };
    CCodeImportOptions options;
    options.firstLineIsHeader = false;  // createTable: the old table goes first
    CCodeImport(*doc.GetDatabase()).Run({codeRow("100101"), codeRow("100102")}, options);
    auto codes = [this] {
        CCodeSet set(doc.GetDatabase());
        set.Open(CRecordset::snapshot, CCodeSet::SelectAllStatement("CODE"), CRecordset::readOnly);
        std::vector<std::string> found;
        for (; !set.IsEOF(); set.MoveNext()) found.push_back(set.m_record.CODE);
        return found;
    };
    ui.onDialog = [&](CDialogModel& model) {
        auto& import = dynamic_cast<CImportModel&>(model);
        CCodeImport(*import.document.GetDatabase())
            .Run({codeRow("200101"), codeRow("200102"), codeRow("200103")}, options);
        return IDOK;
    };
    const struct Case {
        const char* name;
        DbCall call;
        int nth;
    } cases[] = {
        {"on the second row", DbCall::insert, 2},
        {"committing after 完了", DbCall::commit, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = StoredRows(doc);
        ui.asked.clear();
        engine.Fail(c.call, c.nth, DB_ERROR_ENGINE_FAILURE, "ディスクがいっぱいです。");
        CImportModel model(CImportModel::codes, doc);
        EXPECT_NE(doc.RunImportFrame(model), IDOK);
        ExpectRolledBackAndShown(doc, ui, engine, before, 2,
                                 "取り込みを完了できませんでした。\n"
                                 "取り込みはすべて取り消され、ログには何も追加されていません。");
        EXPECT_EQ(codes(), (std::vector<std::string>{"100101", "100102"}));
    }
    ui.asked.clear();
    doc.OnCommand(ID_IMPORT_CODES);
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(codes(), (std::vector<std::string>{"200101", "200102", "200103"}));
}

// Another program holds the log's write lock while its import dialog is open: a save here waits
// for it, then says in Japanese what happened and that the QSO stays on the form, with the
// engine's words after it; once the import is over the same save goes through.
TEST_F(KorvaneDocTest, ASaveWhileAnotherProgramImportsSaysSoAndKeepsTheQso) {
    NewLog();
    AddRows(1);
    CKorvaneDoc other;
    ASSERT_TRUE(other.OnOpenDocument(doc.GetPathName()));
    doc.GoToWorkSlot(1);
    CQsoRecord& slot = doc.CurrentRecord();
    slot.CopyFrom(MakeQso("JA8WRK", 5));
    int result = -1;
    ui.asked.clear();
    ui.onDialog = [&](CDialogModel&) {
        // The other program's import has begun.
        CImportBatch import(*other.GetDatabase());
        result = doc.StoreQso(slot);
        return IDCANCEL;
    };
    CImportModel model(CImportModel::text, other);
    other.RunImportFrame(model);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text,
              "他のﾌﾟﾛｸﾞﾗﾑがログに書き込んでいるため、QSO を保存できませんでした。\n"
              "QSO はフォームに残っています。\nしばらくしてからもう一度試してください。\n\n"
              "database is locked");
    EXPECT_EQ(doc.CurrentSlot(), 1);
    EXPECT_EQ(slot.CALL, "JA8WRK");
    EXPECT_EQ(doc.RowCount(), 1);

    ui.asked.clear();
    EXPECT_EQ(doc.StoreQso(slot), 0);
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(doc.RowCount(), 2);
    other.DeleteContents();
}

// The same words for every path a lock can stop, whichever engine's error says so.
TEST_F(KorvaneDocTest, ALockHeldElsewhereIsNamedInEveryFailureMessage) {
    CFaultyEngine engine;
    NewLog();
    AddRows(3);
    const struct Case {
        const char* name;
        DbCall call;
        std::function<void()> act;
        const char* said;
    } cases[] = {
        {"a save", DbCall::begin,
         [&] {
             CQsoRecord r = MakeQso("JA9ZZZ", 30);
             EXPECT_EQ(doc.StoreQso(r), 1);
         },
         "QSO を保存できませんでした。\nQSO はフォームに残っています。"},
        {"a delete", DbCall::remove,
         [&] {
             doc.DeleteRows({1, 2});
         },
         "QSO を削除できませんでした。\nQSO は 1 件も削除していません。"},
        // The import's transaction begins with the import, inside its dialog, which reports a
        // refused begin itself; what the document reports is the end.
        {"an import that cannot be completed", DbCall::commit,
         [&] {
             ui.onDialog = [&](CDialogModel&) {
                 CImportBatch import(*doc.GetDatabase());
                 doc.GetLogSet()->AddRecord(MakeQso("JA9IMP", 31), 99);
                 return IDOK;
             };
             CImportModel model(CImportModel::text, doc);
             EXPECT_NE(doc.RunImportFrame(model), IDOK);
         },
         "取り込みを完了できませんでした。\n"
         "取り込みはすべて取り消され、ログには何も追加されていません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = StoredRows(doc);
        ui.asked.clear();
        engine.FailLocked(c.call, 1, "database is locked");
        c.act();
        EXPECT_FALSE(engine.Pending());
        ASSERT_EQ(ui.asked.size(), 1u);
        EXPECT_EQ(ui.asked[0].text, std::string("他のﾌﾟﾛｸﾞﾗﾑがログに書き込んでいるため、") +
                                        c.said +
                                        "\nしばらくしてからもう一度試してください。\n\n"
                                        "database is locked");
        EXPECT_FALSE(doc.GetDatabase()->InTransaction());
        EXPECT_EQ(StoredRows(doc), before);
    }
}

TEST_F(KorvaneDocTest, ClosingWithAnEditedSlotAsksOnce) {
    NewLog();
    EXPECT_TRUE(doc.CanCloseFrame());
    EXPECT_TRUE(ui.asked.empty());
    doc.Slot(3).modified = 1;
    ui.Answer(IDNO);
    EXPECT_FALSE(doc.CanCloseFrame());
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, "編集中のデータがありますが終了しますか？");
    EXPECT_EQ(ui.asked[0].type, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2);
    EXPECT_EQ(doc.Slot(3).modified, 1);
    ui.Answer(IDYES);
    EXPECT_TRUE(doc.CanCloseFrame());
}

TEST_F(KorvaneDocTest, ANewLogAfterAnotherKeepsItsDefaultQso) {
    NewLog();
    CQsoRecord source = MakeQso("JA1XYZ", 1);
    source.MY = "59";
    source.REM1 = "移動";
    doc.MakeDefault(source);
    EXPECT_TRUE(doc.IsModified());
    NewLog("JA2BBB");
    COrvProfile second(dir.File("JA2BBB.krv"));
    EXPECT_EQ(second.GetString("DefaultQSO", "My"), "59");
    EXPECT_EQ(second.GetString("DefaultQSO", "Rem1"), "移動");
    EXPECT_EQ(second.GetString("DefaultQSO", "Call", "none"), "none");
}

TEST_F(KorvaneDocTest, DirectSqlReportsErrorsAndRecountsTheLog) {
    NewLog();
    AddRows(3);
    form.hints.clear();
    EXPECT_EQ(doc.ExecuteDirectSql("DELETE FROM [JA1ABC] WHERE [NO] = 2"), 0);
    EXPECT_EQ(doc.RowCount(), 2);
    EXPECT_EQ(form.hints, std::vector<std::string>{"7:2"});
    EXPECT_EQ(doc.ExecuteDirectSql("DELETE FROM nowhere"), 1);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_NE(ui.asked[0].text.find("nowhere"), std::string::npos);
}

// The operator asks for the transaction a statement left open to be committed, and the commit
// fails: it is rolled back, the operator is told so with the engine's words, and the log's own
// saves go through.
TEST_F(KorvaneDocTest, AFailedCommitOfATransactionLeftOpenInTheSqlDialogRollsItBack) {
    CFaultyEngine engine;
    NewLog();
    ui.onDialog = [&](CDialogModel& model) {
        auto& sql = dynamic_cast<CDirectSqlModel&>(model);
        EXPECT_EQ(sql.Run("BEGIN"), 0);
        EXPECT_EQ(sql.Run("INSERT INTO [JA1ABC] ([NO], [CALL]) VALUES (5, 'JA7TXN')"), 0);
        engine.Fail(DbCall::execute, 1, DB_ERROR_ENGINE_FAILURE, "database or disk is full");
        return IDCANCEL;
    };
    ui.asked.clear();
    ui.Answer(IDYES);
    EXPECT_TRUE(doc.OnCommand(ID_DIRECT_SQL));
    EXPECT_FALSE(engine.Pending());
    ASSERT_EQ(ui.asked.size(), 2u);
    EXPECT_EQ(ui.asked[1].text,
              "トランザクションを確定 (COMMIT) できなかったため、開始してからの変更をすべて"
              "取り消しました (ROLLBACK)。\n\ndatabase or disk is full");
    EXPECT_FALSE(doc.GetDatabase()->HasStatementTransaction());
    EXPECT_EQ(doc.RowCount(), 0);
    ui.asked.clear();
    CQsoRecord r = MakeQso("JA1XYZ", 1);
    EXPECT_EQ(doc.StoreQso(r), 0);
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(doc.RowCount(), 1);
}

TEST_F(KorvaneDocTest, TheImportFrameCommitsOnlyOnOk) {
    NewLog();
    auto importRows = [&](int answer) {
        ui.onDialog = [&, answer](CDialogModel& model) {
            auto& import = dynamic_cast<CImportModel&>(model);
            CKorvaneSet set(import.document.GetDatabase());
            set.OpenLog("JA1ABC");
            set.AddRecord(MakeQso("JH1AAA", 1),
                          CKorvaneSet::NextNumber(*import.document.GetDatabase(), "JA1ABC"));
            return answer;
        };
        doc.OnCommand(ID_IMPORT_TEXT);
    };
    importRows(IDCANCEL);
    EXPECT_EQ(doc.RowCount(), 0);
    importRows(IDOK);
    EXPECT_EQ(doc.RowCount(), 1);
    EXPECT_EQ(ui.dialogs.back(), "ImportText");
}

TEST_F(KorvaneDocTest, OptionCommandsToggleTheirMarks) {
    NewLog();
    for (int command :
         {ID_OPTION_IME, ID_OPTION_NO_BEFORE_CHECK, ID_HISTORY_FIX_CALL, ID_HISTORY_FIX_REM}) {
        SCOPED_TRACE(command);
        const bool before = doc.GetCommandState(command).checked;
        EXPECT_TRUE(doc.OnCommand(command));
        EXPECT_NE(doc.GetCommandState(command).checked, before);
    }
    EXPECT_EQ(doc.ImeControl(), 0);
    EXPECT_EQ(doc.HistoryFixed(CKorvaneDoc::historyRem), 1);
}

TEST_F(KorvaneDocTest, TheHistoryEditDialogRewritesItsHistory) {
    NewLog();
    std::string shown;
    ui.onDialog = [&](CDialogModel& model) {
        auto& edit = dynamic_cast<CHistoryEditModel&>(model);
        shown = edit.text;
        edit.text = "abc\r\n\r\ndef";
        return IDOK;
    };
    doc.OnCommand(ID_HISTORY_EDIT_CALL + 2);  // Mode
    EXPECT_EQ(shown, "A3J\r\nF3\r\nA1\r\n");
    EXPECT_EQ(doc.History(CKorvaneDoc::historyMode), (CHistoryList{"abc", "", "def"}));
}

// The background defaults stand in the settings table only: a document before any log, a new
// log and a file without the keys all take them from there.
TEST_F(KorvaneDocTest, TheBackgroundDefaultsComeFromTheSettingsTable) {
    const CKorvaneDoc fresh;
    EXPECT_EQ(fresh.BackgroundType(), 0);
    EXPECT_EQ(fresh.BackgroundStart(), 16750899);
    EXPECT_EQ(fresh.BackgroundEnd(), 16777215);

    dir.WriteBytes("bare.krv", "[Main]\r\nCall=JA1ABC\r\n[Bgcolor]\r\nType=3\r\n");
    CKorvaneDoc read;
    read.SetBackground(1, 1, 2);
    read.ReadSettings(dir.File("bare.krv"));
    EXPECT_EQ(read.BackgroundType(), 3);
    EXPECT_EQ(read.BackgroundStart(), 16750899);
    EXPECT_EQ(read.BackgroundEnd(), 16777215);
}

TEST_F(KorvaneDocTest, TheBackgroundDialogTakesEachComponentModulo256) {
    NewLog();
    CBackgroundModel shown;
    ui.onDialog = [&](CDialogModel& model) {
        auto& background = dynamic_cast<CBackgroundModel&>(model);
        shown = background;
        background.type = 2;
        background.start = {300, 0, 255};
        background.end = {-1, 256, 44};
        return IDOK;
    };
    EXPECT_TRUE(doc.OnCommand(ID_BACKGROUND));
    // The dialog opened with the new log's settings as bytes.
    EXPECT_EQ(shown.type, 0);
    EXPECT_EQ(shown.start, (CRgb{51, 153, 255}));
    EXPECT_EQ(shown.end, (CRgb{255, 255, 255}));
    EXPECT_EQ(doc.BackgroundType(), 2);
    EXPECT_EQ(doc.BackgroundStart(), 44 + 65536 * 255);
    EXPECT_EQ(doc.BackgroundEnd(), 255 + 65536 * 44);

    ui.onDialog = [&](CDialogModel& model) {
        dynamic_cast<CBackgroundModel&>(model).type = 1;
        return IDCANCEL;
    };
    EXPECT_TRUE(doc.OnCommand(ID_BACKGROUND));
    EXPECT_EQ(doc.BackgroundType(), 2);  // cancelled: unchanged
}

TEST(WelcomeModel, DefaultsAndBrowsedDataSource) {
    EXPECT_EQ(
        CWelcomeModel::DefaultConnectString("/home/op/korvane"),
        "ODBC;Driver={SQLite3};Database=/home/op/korvane/Korvane.db;DefaultDir=/home/op/korvane;");
    EXPECT_EQ(CWelcomeModel::FileDsnConnectString("/srv/log.dsn"), "ODBC;FILEDSN=/srv/log.dsn");
    // A ";" would end the value early.
    EXPECT_EQ(CWelcomeModel::DefaultConnectString("/home/op;1/korvane"),
              "ODBC;Driver={SQLite3};Database={/home/op;1/korvane/Korvane.db};"
              "DefaultDir={/home/op;1/korvane};");
    EXPECT_EQ(CWelcomeModel::FileDsnConnectString("/srv/a;b/log.dsn"),
              "ODBC;FILEDSN={/srv/a;b/log.dsn}");
    CWelcomeModel model;
    model.SetCallSign("ja1abc/1");
    EXPECT_EQ(model.callSign, "JA1ABC/1");
}

}  // namespace
