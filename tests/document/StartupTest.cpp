#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "document/Startup.h"
#include "support/EnvironmentVariable.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/WorkingDir.h"
#include "util/OrvPath.h"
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

// The command line of a program started in /home/op/logs, as the desktop, a terminal and
// scripts/run give it.
TEST(CommandLine, OptionsAndTheLogAreRead) {
    using A = CCommandLine::Action;
    struct Case {
        std::vector<std::string> arguments;
        A action;
        std::optional<std::string> folder;
        std::optional<std::string> file;
    };
    const std::optional<std::string> none;
    const std::vector<Case> cases = {
        {{}, A::run, none, none},
        {{"/home/op/JA1ABC.krv"}, A::run, none, "/home/op/JA1ABC.krv"},
        // A relative log is taken from the starting folder, whatever becomes current later.
        {{"JA1ABC.krv"}, A::run, none, "/home/op/logs/JA1ABC.krv"},
        {{"../old/./JA1ABC.krv"}, A::run, none, "/home/op/old/JA1ABC.krv"},
        {{"--here", "JA1ABC.krv"}, A::run, "/home/op/logs", "/home/op/logs/JA1ABC.krv"},
        {{"--folder", "../ini", "a.krv"}, A::run, "/home/op/ini", "/home/op/logs/a.krv"},
        {{"--folder=/srv/k"}, A::run, "/srv/k", none},
        {{"--here", "--folder", "/srv/k"}, A::run, "/srv/k", none},  // the last one counts
        {{"a.krv", "b.krv"}, A::run, none, "/home/op/logs/a.krv"},
        {{"-session", "a.krv"}, A::run, none, "/home/op/logs/a.krv"},  // a shell's switch
        {{"--", "--here"}, A::run, none, "/home/op/logs/--here"},
        {{"--version"}, A::showVersion, none, none},
        {{"a.krv", "--help"}, A::showHelp, none, "/home/op/logs/a.krv"},
        {{"-h", "--version"}, A::showHelp, none, none},
        {{"--folder"}, A::wrong, none, none},
        {{"--folder="}, A::wrong, none, none},
        {{"--bogus", "a.krv"}, A::wrong, none, none},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += " " + argument;
        SCOPED_TRACE("korvane" + shown);
        const CCommandLine line = ParseCommandLine(c.arguments, "/home/op/logs");
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.programFolder, c.folder);
        EXPECT_EQ(line.file, c.file);
        EXPECT_EQ(line.error.empty(), c.action != A::wrong);
    }
    EXPECT_EQ(ParseCommandLine({"--bogus"}, "/").error, "不明なオプションです: --bogus");
}

TEST(CommandLine, HelpNamesEveryOption) {
    const std::string help = CommandLineHelp();
    for (const char* option : {"--here", "--folder DIR", "--version", "--help", "-h"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_NE(help.find("~/.local/share/Korvane"), std::string::npos);
}

// The program folder of a user whose home and data folders are temporary ones.
class ProgramFolderTest : public ::testing::Test {
protected:
    CTempDir home;
    CTempDir started;  // the folder the desktop started the program in
    CEnvironmentVariable homeVariable{"HOME", home.Path()};
    CEnvironmentVariable dataVariable{"XDG_DATA_HOME", ""};
    CWorkingDir cwd{started.Path()};

    static bool IsFolder(const std::string& path, mode_t* mode = nullptr) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
        if (mode != nullptr) *mode = status.st_mode & 07777;
        return true;
    }
};

TEST_F(ProgramFolderTest, OnePerUserWhateverTheStartingFolder) {
    const CCommandLine line = ParseCommandLine({"JA1ABC.krv"}, OrvGetCurrentDir());
    EXPECT_EQ(ChooseProgramFolder(line), home.Path() + "/.local/share/Korvane");
    {
        CEnvironmentVariable data("XDG_DATA_HOME", home.Path() + "/data/");
        EXPECT_EQ(ChooseProgramFolder(line), home.Path() + "/data/Korvane");
    }
    {
        // A relative XDG_DATA_HOME is invalid and ignored.
        CEnvironmentVariable data("XDG_DATA_HOME", "data");
        EXPECT_EQ(ChooseProgramFolder(line), home.Path() + "/.local/share/Korvane");
    }
    EXPECT_EQ(ChooseProgramFolder(ParseCommandLine({"--here"}, started.Path())), started.Path());
    EXPECT_EQ(ChooseProgramFolder(ParseCommandLine({"--folder", "k"}, started.Path())),
              started.Path() + "/k");
}

TEST_F(ProgramFolderTest, TheFirstStartMakesItAndEntersIt) {
    const std::string folder = ChooseProgramFolder(ParseCommandLine({}, OrvGetCurrentDir()));
    ASSERT_FALSE(IsFolder(home.File(".local")));
    EXPECT_EQ(EnterProgramFolder(folder), "");
    mode_t mode = 0;
    ASSERT_TRUE(IsFolder(folder, &mode));
    EXPECT_EQ(mode, 0700u);
    EXPECT_TRUE(IsFolder(home.File(".local/share")));
    EXPECT_EQ(OrvGetCurrentDir(), folder);
    // Korvane.ini goes there, not into the starting folder.
    EXPECT_EQ(OrvGetFullPath("Korvane.ini"), folder + "/Korvane.ini");

    // The next start finds it with what it holds; a folder of other rights keeps them.
    ASSERT_EQ(::chmod(folder.c_str(), 0750), 0);
    home.WriteBytes(".local/share/Korvane/Korvane.ini", "[Settings]\r\nAutoLoad=1\r\n");
    ASSERT_TRUE(cwd.Restore());
    EXPECT_EQ(EnterProgramFolder(folder), "");
    EXPECT_EQ(OrvGetCurrentDir(), folder);
    ASSERT_TRUE(IsFolder(folder, &mode));
    EXPECT_EQ(mode, 0750u);
    EXPECT_EQ(home.ReadBytes(".local/share/Korvane/Korvane.ini"), "[Settings]\r\nAutoLoad=1\r\n");
}

TEST_F(ProgramFolderTest, AFolderThatCannotBeMadeIsSaidAndNothingMoves) {
    home.WriteBytes("file", "kept");
    struct Case {
        std::string folder;
        std::string message;
    };
    const std::vector<Case> cases = {
        {home.File("file/Korvane"), "プログラムフォルダー " + home.File("file/Korvane") +
                                        " を作成できません。同じ名前のファイルがあります。"},
        {home.File("file"), "プログラムフォルダー " + home.File("file") +
                                " に移動できません。同じ名前のファイルがあります。"},
        {"", "プログラムフォルダーを決められません。--folder でフォルダーを指定してください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(EnterProgramFolder(c.folder), c.message);
        EXPECT_EQ(OrvGetCurrentDir(), started.Path());
    }
    EXPECT_EQ(home.ReadBytes("file"), "kept");
}

}  // namespace
