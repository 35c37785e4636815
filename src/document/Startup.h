#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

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

// The filter of the log files in the open and save dialogs.
inline constexpr const char* kLogFileFilter = "Korvaneﾃﾞｰﾀｰ(*.krv)";
