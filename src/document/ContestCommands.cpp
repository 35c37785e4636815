#include <filesystem>

#include "contest/ContestFiles.h"
#include "document/ContestSession.h"
#include "document/DocCommands.h"
#include "document/KorvaneDoc.h"
#include "toolkit/docview/CommandIds.h"
#include "toolkit/docview/Messages.h"
#include "util/OrvProfile.h"

namespace {

// Where the log's settings file keeps the contest last started.
constexpr const char* kContestSection = "Contest";

std::string FolderOf(const CKorvaneDoc& doc) {
    return doc.ProgramFolder().empty() ? std::string(".") : doc.ProgramFolder();
}

bool Running(const CKorvaneDoc& doc) { return doc.Contest() != nullptr; }

constexpr CDocCommand kCommands[] = {
    {ID_CONTEST_START, ID_CONTEST_START,
     [](const CKorvaneDoc& doc, int) {
         return CCommandState{.enabled = doc.IsLogOpen(), .checked = Running(doc)};
     },
     [](CKorvaneDoc& doc, int) { doc.StartContest(); }},
    {ID_CONTEST_STOP, ID_CONTEST_STOP,
     [](const CKorvaneDoc& doc, int) { return CCommandState{.enabled = Running(doc)}; },
     [](CKorvaneDoc& doc, int) { doc.StopContest(); }},
    {ID_CONTEST_ENTRANT, ID_CONTEST_ENTRANT,
     [](const CKorvaneDoc& doc, int) { return CCommandState{.enabled = Running(doc)}; },
     [](CKorvaneDoc& doc, int) { doc.EditContestEntrant(); }},
    {ID_CONTEST_ELOG, ID_CONTEST_ELOG,
     [](const CKorvaneDoc& doc, int) { return CCommandState{.enabled = Running(doc)}; },
     [](CKorvaneDoc& doc, int) { doc.ExportContestFile(false); }},
    {ID_CONTEST_CABRILLO, ID_CONTEST_CABRILLO,
     [](const CKorvaneDoc& doc, int) { return CCommandState{.enabled = Running(doc)}; },
     [](CKorvaneDoc& doc, int) { doc.ExportContestFile(true); }},
};

// The operator's details are kept; a settings file that cannot be written loses only them.
void SaveEntrant(const CKorvaneDoc& doc, const CContestEntrant& entrant, const std::string& id) {
    if (doc.GetPathName().empty()) return;
    try {
        COrvProfile profile(doc.GetPathName());
        entrant.Save(profile, id);
    } catch (const CException& e) {
        OrvMessage("参加者情報をログの設定ファイルに保存できませんでした。\n%s", e.ErrorMessage());
    }
}

}  // namespace

std::span<const CDocCommand> ContestCommands() { return kCommands; }

void CKorvaneDoc::StartContest() {
    if (!m_pDatabase || !m_pLogSet) return;
    CContestStartModel model;
    const std::string folder = FolderOf(*this);
    try {
        WriteShippedContests(folder);
    } catch (const CException& e) {
        OrvMessage("コンテスト定義をプログラムのフォルダに書き出せませんでした。\n%s",
                   e.ErrorMessage());
    }
    model.definitions = LoadContestDefinitions(folder, model.brokenDefinitions);
    std::optional<COrvProfile> profile;
    if (!GetPathName().empty()) profile.emplace(GetPathName());
    if (profile) {
        const std::string last = profile->GetString(kContestSection, "Id");
        for (std::size_t i = 0; i < model.definitions.size(); ++i)
            if (model.definitions[i].id == last) model.chosen = static_cast<int>(i);
        model.start = profile->GetString(kContestSection, "Start");
        model.end = profile->GetString(kContestSection, "End");
        for (const auto& def : model.definitions) {
            CContestEntrant entrant;
            entrant.Load(*profile, def.id);
            if (entrant.callsign.empty()) entrant.callsign = m_strCall;
            model.entrants.push_back(entrant);
        }
    } else {
        CContestEntrant entrant;
        entrant.callsign = m_strCall;
        model.entrants.assign(model.definitions.size(), entrant);
    }
    if (!model.brokenDefinitions.empty()) {
        std::string text = "読めないコンテスト定義があります。";
        for (const auto& message : model.brokenDefinitions) text += "\n" + message;
        OrvMessage("%s", text);
    }
    if (model.definitions.empty()) {
        OrvMessage("%s", "コンテスト定義がありません。");
        return;
    }
    // The dialog comes back with what the operator typed until it starts a contest or is
    // cancelled.
    for (;;) {
        if (UiServices().ShowDialog(model) != IDOK) return;
        const std::string problem = model.Check();
        if (problem.empty()) break;
        OrvMessageBox(mb::OK | mb::ICONEXCLAMATION, "%s", problem);
    }
    const CContestDefinition& def = model.definitions[static_cast<std::size_t>(model.chosen)];
    const CContestEntrant& entrant = model.entrants[static_cast<std::size_t>(model.chosen)];
    auto session = std::make_unique<CContestSession>(def, COrvDateTime::Parse(model.start),
                                                     COrvDateTime::Parse(model.end), entrant);
    try {
        session->Load(*m_pDatabase, m_strCall);
    } catch (const CException& e) {
        ReportFailure(e, "コンテストの QSO を読めませんでした",
                      "コンテスト モードにはなっていません。");
        return;
    }
    if (profile) {
        try {
            COrvProfileUpdate update(*profile);
            profile->WriteString(kContestSection, "Id", def.id);
            profile->WriteString(kContestSection, "Start", model.start);
            profile->WriteString(kContestSection, "End", model.end);
            update.Commit();
        } catch (const CException& e) {
            OrvMessage("コンテストをログの設定ファイルに保存できませんでした。\n%s",
                       e.ErrorMessage());
        }
    }
    SaveEntrant(*this, entrant, def.id);
    m_contest = std::move(session);
    UpdateAllViews(nullptr, HintContestMode, 1);
}

void CKorvaneDoc::StopContest() {
    if (!m_contest) return;
    m_contest.reset();
    UpdateAllViews(nullptr, HintContestMode, 0);
}

void CKorvaneDoc::EditContestEntrant() {
    if (!m_contest) return;
    CContestEntrantModel model;
    model.contestName = m_contest->Definition().name;
    model.entrant = m_contest->Entrant();
    if (UiServices().ShowDialog(model) != IDOK) return;
    m_contest->SetEntrant(model.entrant);
    SaveEntrant(*this, model.entrant, m_contest->Definition().id);
}

void CKorvaneDoc::ExportContestFile(bool cabrillo) {
    if (!m_contest) return;
    const CContestDefinition& def = m_contest->Definition();
    const std::filesystem::path settings = GetPathName();
    std::filesystem::path file = SettingsFileName(m_strCall);
    file.replace_filename(file.stem().string() + "_" + def.id)
        .replace_extension(cabrillo ? ".cbr" : ".txt");
    FileDialogRequest request;
    request.title = cabrillo ? "Cabrillo ﾌｧｲﾙの作成" : "E-LOG ﾌｧｲﾙの作成";
    request.initialPath = (settings.parent_path() / file).string();
    request.defaultSuffix = cabrillo ? "cbr" : "txt";
    request.filters = {cabrillo ? "Cabrillo ﾌｧｲﾙ (*.cbr)" : "ﾃｷｽﾄ ﾌｧｲﾙ (*.txt)",
                       "すべてのﾌｧｲﾙ (*.*)"};
    const auto path = UiServices().ChooseSaveFile(request);
    if (!path) return;
    const CContestLog& log = m_contest->Log();
    const CContestEntrant& entrant = m_contest->Entrant();
    try {
        WriteContestFile(*path,
                         cabrillo ? CabrilloText(log, entrant, "Korvane") : ElogText(log, entrant));
    } catch (const CException& e) {
        OrvMessage("ファイルを書き出せませんでした。\n%s", e.ErrorMessage());
        return;
    }
    UiServices().SetStatusText(
        OrvFormat("%s に %d QSO を書き出しました。", *path, static_cast<int>(log.Qsos().size())));
}
