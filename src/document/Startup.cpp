#include "document/Startup.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "util/OrvPath.h"
#include "util/OrvProfile.h"
#include "util/OrvString.h"

namespace {
constexpr const char* kRecentSection = "Recent File List";

// The name made absolute against the folder, "." and ".." steps resolved.
std::string AbsoluteAgainst(std::string_view folder, std::string_view name) {
    if (folder.empty() || (!name.empty() && name.front() == '/')) return OrvGetFullPath(name);
    std::string joined(folder);
    if (!OrvEndsWithBackslash(joined)) joined += '/';
    joined += name;
    return OrvGetFullPath(joined);
}

// Why a folder could not be made or entered, in the operator's words.
std::string FolderFailure(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "アクセスが拒否されました。";
        case EROFS:
            return "読み取り専用の場所です。";
        case ENOTDIR:
        case EEXIST:
            return "同じ名前のファイルがあります。";
        case ENOSPC:
        case EDQUOT:
            return "ディスクに空きがありません。";
        default:
            return std::strerror(error);
    }
}

std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // Relative values are invalid under the XDG base directory rules and are ignored.
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}
}  // namespace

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

CCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                              std::string_view startFolder) {
    CCommandLine line;
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument.size() > 1 && argument.front() == '-') {
            if (argument == "--") {
                options = false;
            } else if (argument == "--version") {
                if (line.action == CCommandLine::run) line.action = CCommandLine::showVersion;
            } else if (argument == "--help" || argument == "-h") {
                if (line.action == CCommandLine::run) line.action = CCommandLine::showHelp;
            } else if (argument == "--here") {
                line.programFolder = AbsoluteAgainst(startFolder, ".");
            } else if (argument == "--folder" || argument.starts_with("--folder=")) {
                std::string folder;
                if (argument == "--folder") {
                    if (i + 1 < arguments.size()) folder = arguments[++i];
                } else {
                    folder = argument.substr(std::strlen("--folder="));
                }
                if (folder.empty()) {
                    line.action = CCommandLine::wrong;
                    line.error = "--folder の後にプログラムフォルダーを指定してください。";
                    return line;
                }
                line.programFolder = AbsoluteAgainst(startFolder, folder);
            } else if (argument.starts_with("--")) {
                line.action = CCommandLine::wrong;
                line.error = "不明なオプションです: " + argument;
                return line;
            }
            continue;
        }
        if (!line.file) line.file = AbsoluteAgainst(startFolder, argument);
    }
    return line;
}

std::string ChooseProgramFolder(const CCommandLine& commandLine) {
    if (commandLine.programFolder) return *commandLine.programFolder;
    std::string data = AbsoluteVariable("XDG_DATA_HOME");
    if (data.empty()) {
        std::string home = AbsoluteVariable("HOME");
        if (home.empty()) {
            // A session without HOME still has the account's home folder.
            if (const passwd* account = ::getpwuid(::getuid());
                account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/')
                home = account->pw_dir;
        }
        if (home.empty()) return {};
        data = home + "/.local/share";
    }
    return AbsoluteAgainst(data, "Korvane");
}

std::string EnterProgramFolder(const std::string& folder) {
    if (folder.empty())
        return "プログラムフォルダーを決められません。--folder でフォルダーを指定してください。";
    // Each missing step from the root down; an existing one is left as it is.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string step = folder.substr(0, slash);
        if (::mkdir(step.c_str(), 0700) != 0 && errno != EEXIST)
            return OrvFormat("プログラムフォルダー %s を作成できません。%s", step.c_str(),
                             FolderFailure(errno));
        if (slash == std::string::npos) break;
    }
    if (::chdir(folder.c_str()) != 0)
        return OrvFormat("プログラムフォルダー %s に移動できません。%s", folder.c_str(),
                         FolderFailure(errno));
    return {};
}

std::string CommandLineHelp() {
    return "使い方: korvane [オプション] [ログ設定ファイル.krv]\n"
           "\n"
           "Korvane を起動し、指定したログ設定ファイル (.krv) を開きます。\n"
           "プログラムフォルダー (Korvane.ini と新しいログの既定のデータベースの置き場所) は\n"
           "$XDG_DATA_HOME/Korvane (既定は ~/.local/share/Korvane) で、初回の起動時に作成します。\n"
           "\n"
           "  --here          現在のフォルダーをプログラムフォルダーにする\n"
           "  --folder DIR    DIR をプログラムフォルダーにする (なければ作成する)\n"
           "  --version       バージョンを表示して終了する\n"
           "  --help, -h      この説明を表示して終了する\n";
}
