#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/DialogModels.h"

class COrvProfile;

// The logs used last, most recent first, as "Korvane.ini" keeps them.
class CRecentFileList {
public:
    static constexpr int kSize = 10;

    // File1 to File10 of "Recent File List"; a missing key is an empty entry.
    void Read(const COrvProfile& profile);
    // Removes the section, then writes each non-empty entry k under "File" k.
    void Write(COrvProfile& profile) const;
    // Puts the path at the front; an equal entry further down goes.
    void Add(std::string_view path);

    // Entry k from 0; empty when there is none.
    const std::string& Get(int index) const { return m_files[static_cast<std::size_t>(index)]; }
    void Set(int index, std::string path) {
        m_files[static_cast<std::size_t>(index)] = std::move(path);
    }

private:
    std::array<std::string, kSize> m_files;
};

// What start-up does with the log.
struct CStartupRequest {
    enum Kind { newLog, openLog, quit } kind = quit;
    std::string path;  // for openLog
};

// Decides the log of start-up: the command line's file; else, with AutoLoad, recent file 1
// when it exists; else the operator's choice in the chooser, which comes back when the
// open-file dialog is cancelled. Cancelling the chooser answers quit.
CStartupRequest ChooseStartupLog(const std::optional<std::string>& commandLineFile, int autoLoad,
                                 const CRecentFileList& recent);

// What the program's command line asks for.
struct CCommandLine {
    enum Action { run, showVersion, showHelp, wrong } action = run;
    // The program folder an option named, absolute; none: the user's data folder.
    std::optional<std::string> programFolder;
    // The log to open, absolute.
    std::optional<std::string> file;
    // What is wrong with the arguments (wrong), in Japanese.
    std::string error;
};

// Reads the arguments after the program name of a program started in startFolder (absolute):
// "--here" makes startFolder the program folder and "--folder DIR" (or "--folder=DIR") the
// folder DIR; "--version" and "--help" (or "-h") ask for those texts; "--" ends the options. The
// first other argument is the log, made absolute against startFolder, as later arguments are
// the desktop's. Other switches of one "-" are the toolkit's or the shell's and are skipped; an
// unknown "--" option or a "--folder" without its folder is wrong.
CCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                              std::string_view startFolder);

// The program folder, where "Korvane.ini" and the database of a new log lie: the one the
// command line named; otherwise one per user whatever folder the program was started in, the
// XDG data folder's "Korvane" ($XDG_DATA_HOME/Korvane, else ~/.local/share/Korvane). Empty
// when the environment gives no absolute home folder.
std::string ChooseProgramFolder(const CCommandLine& commandLine);

// Makes the folder with the parents it lacks (those it makes readable by the user alone) and
// makes it the current folder, which the program takes for its program folder. Answers an empty
// text, or the Japanese message of what failed.
std::string EnterProgramFolder(const std::string& folder);

// The answer to "--help".
std::string CommandLineHelp();

// The filter of the log files in the open and save dialogs.
inline constexpr const char* kLogFileFilter = "Korvaneﾃﾞｰﾀｰ(*.krv)";
