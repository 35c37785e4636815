#include <gtest/gtest.h>

#include "document/Startup.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "util/OrvProfile.h"

namespace {

TEST(RecentFileList, EmptyEntriesAreDroppedAndTheOthersKeepTheirNumbers) {
    CTempDir dir;
    COrvProfile ini(dir.File("Korvane.ini"));
    ini.WriteString("Recent File List", std::string_view("File9"), std::string_view("/old.krv"));
    CRecentFileList recent;
    recent.Set(0, "/a.krv");
    recent.Set(2, "/c.krv");
    recent.Write(ini);
    EXPECT_EQ(dir.ReadBytes("Korvane.ini"),
              "[Recent File List]\r\nFile1=/a.krv\r\nFile3=/c.krv\r\n");

    CRecentFileList read;
    read.Read(ini);
    EXPECT_EQ(read.Get(0), "/a.krv");
    EXPECT_EQ(read.Get(1), "");
    EXPECT_EQ(read.Get(2), "/c.krv");
}

TEST(RecentFileList, AddPutsAPathInFrontOnce) {
    CRecentFileList recent;
    for (int i = 0; i < 12; ++i) recent.Add("/log" + std::to_string(i) + ".krv");
    EXPECT_EQ(recent.Get(0), "/log11.krv");
    EXPECT_EQ(recent.Get(9), "/log2.krv");  // the oldest two fell off
    recent.Add("/log5.krv");
    EXPECT_EQ(recent.Get(0), "/log5.krv");
    EXPECT_EQ(recent.Get(1), "/log11.krv");
    EXPECT_EQ(recent.Get(9), "/log2.krv");
    int count = 0;
    for (int k = 0; k < CRecentFileList::kSize; ++k) count += recent.Get(k) == "/log5.krv";
    EXPECT_EQ(count, 1);
}

class StartupTest : public ::testing::Test {
protected:
    // Answers each chooser with the next choice, or cancels when none is left.
    void Choose(std::vector<int> choices) {
        ui.onDialog = [this, choices, next = std::size_t{0}](CDialogModel& model) mutable {
            auto& chooser = dynamic_cast<COpenChoiceModel&>(model);
            shown.push_back(chooser);
            if (next >= choices.size()) return IDCANCEL;
            chooser.choice = choices[next++];
            return IDOK;
        };
    }

    CTempDir dir;
    CScriptedUi ui;
    CRecentFileList recent;
    std::vector<COpenChoiceModel> shown;
};

TEST_F(StartupTest, FirstStartOffersANewLog) {
    Choose({COpenChoiceModel::createNew});
    const CStartupRequest request = ChooseStartupLog(std::nullopt, 0, recent);
    EXPECT_EQ(request.kind, CStartupRequest::newLog);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].choice, COpenChoiceModel::createNew);  // the initial choice
    for (const std::string& file : shown[0].recentFiles) EXPECT_TRUE(file.empty());
}

TEST_F(StartupTest, TheCommandLineAndAutoLoadSkipTheChooser) {
    Choose({});
    EXPECT_EQ(ChooseStartupLog(std::string("/x.krv"), 0, recent).path, "/x.krv");

    dir.WriteBytes("last.krv", "");
    recent.Add(dir.File("last.krv"));
    const CStartupRequest request = ChooseStartupLog(std::nullopt, 1, recent);
    EXPECT_EQ(request.kind, CStartupRequest::openLog);
    EXPECT_EQ(request.path, dir.File("last.krv"));
    EXPECT_TRUE(shown.empty());

    // Recent file 1 gone from disk: the chooser, with it selected.
    recent.Set(0, dir.File("gone.krv"));
    EXPECT_EQ(ChooseStartupLog(std::nullopt, 1, recent).kind, CStartupRequest::quit);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].choice, COpenChoiceModel::recent1);
    EXPECT_EQ(shown[0].recentFiles[0], dir.File("gone.krv"));
}

TEST_F(StartupTest, ACancelledOpenDialogReturnsToTheChooser) {
    Choose({COpenChoiceModel::chooseFile, COpenChoiceModel::chooseFile});
    ui.AnswerFile(std::nullopt).AnswerFile(std::string("/picked.krv"));
    const CStartupRequest request = ChooseStartupLog(std::nullopt, 0, recent);
    EXPECT_EQ(request.kind, CStartupRequest::openLog);
    EXPECT_EQ(request.path, "/picked.krv");
    EXPECT_EQ(shown.size(), 2u);
    ASSERT_EQ(ui.fileRequests.size(), 2u);
    EXPECT_EQ(ui.fileRequests[0].filters, std::vector<std::string>{kLogFileFilter});

    // Choose a file, cancel it, then cancel the chooser: the program ends.
    shown.clear();
    Choose({COpenChoiceModel::chooseFile});
    ui.AnswerFile(std::nullopt);
    EXPECT_EQ(ChooseStartupLog(std::nullopt, 0, recent).kind, CStartupRequest::quit);
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(StartupTest, ARecentChoiceOpensThatLog) {
    recent.Add("/b.krv");
    recent.Add("/a.krv");
    Choose({1});
    const CStartupRequest request = ChooseStartupLog(std::nullopt, 0, recent);
    EXPECT_EQ(request.kind, CStartupRequest::openLog);
    EXPECT_EQ(request.path, "/b.krv");
}

}  // namespace
