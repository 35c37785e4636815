#include "document/Startup.h"

#include <algorithm>

#include "util/OrvPath.h"
#include "util/OrvProfile.h"
#include "util/OrvString.h"

namespace {
constexpr const char* kRecentSection = "Recent File List";
}

void CRecentFileList::Read(const COrvProfile& profile) {
    for (int k = 0; k < kSize; ++k)
        m_files[static_cast<std::size_t>(k)] =
            profile.GetString(kRecentSection, OrvFormat("File%d", k + 1), "");
}

void CRecentFileList::Write(COrvProfile& profile) const {
    COrvProfileUpdate update(profile);
    profile.WriteString(kRecentSection, std::nullopt, std::nullopt);
    for (int k = 0; k < kSize; ++k) {
        const std::string& file = m_files[static_cast<std::size_t>(k)];
        if (!file.empty())
            profile.WriteString(kRecentSection, std::string_view(OrvFormat("File%d", k + 1)),
                                std::string_view(file));
    }
    update.Commit();
}

void CRecentFileList::Add(std::string_view path) {
    if (path.empty()) return;
    auto found = std::find(m_files.begin(), m_files.end(), path);
    if (found == m_files.end()) found = m_files.end() - 1;  // the oldest falls off
    std::rotate(m_files.begin(), found, found + 1);
    m_files.front() = std::string(path);
}

CStartupRequest ChooseStartupLog(const std::optional<std::string>& commandLineFile, int autoLoad,
                                 const CRecentFileList& recent) {
    if (commandLineFile) return {CStartupRequest::openLog, *commandLineFile};
    if (autoLoad == 1 && !recent.Get(0).empty() && OrvFileExists(recent.Get(0)))
        return {CStartupRequest::openLog, recent.Get(0)};

    for (;;) {
        COpenChoiceModel chooser;
        for (int k = 0; k < 4; ++k)
            chooser.recentFiles[static_cast<std::size_t>(k)] = recent.Get(k);
        chooser.choice = chooser.InitialChoice();
        if (UiServices().ShowDialog(chooser) != IDOK) return {};
        if (chooser.choice >= COpenChoiceModel::recent1 &&
            chooser.choice < COpenChoiceModel::chooseFile && !recent.Get(chooser.choice).empty())
            return {CStartupRequest::openLog, recent.Get(chooser.choice)};
        if (chooser.choice == COpenChoiceModel::createNew) return {CStartupRequest::newLog, {}};
        if (chooser.choice == COpenChoiceModel::chooseFile) {
            FileDialogRequest request;
            request.filters = {kLogFileFilter};
            request.defaultSuffix = "krv";
            if (auto chosen = UiServices().ChooseOpenFile(request))
                return {CStartupRequest::openLog, *chosen};
        }
        // No file chosen (or no choice made): the chooser again.
    }
}
