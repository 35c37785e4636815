#include "support/NewLog.h"

#include <cstddef>
#include <utility>

bool MakeNewLog(CKorvaneDoc& doc, CScriptedUi& ui, const std::string& programFolder,
                std::string_view call, std::string_view dataSource,
                std::vector<CScriptedUi::Asked>* asked) {
    doc.SetProgramFolder(programFolder);
    auto previous = std::move(ui.onDialog);
    ui.onDialog = [call = std::string(call),
                   source = std::string(dataSource)](CDialogModel& model) {
        auto* welcome = dynamic_cast<CWelcomeModel*>(&model);
        if (welcome == nullptr) return IDCANCEL;
        welcome->SetCallSign(call);
        if (!source.empty()) welcome->dataSource = source;
        return IDOK;
    };
    const std::size_t before = ui.asked.size();
    ui.Answer(IDYES);
    const bool made = doc.OnNewDocument();
    ui.onDialog = std::move(previous);
    const bool askedToCreate =
        ui.asked.size() > before && ui.asked[before].text.find("作成しますか") != std::string::npos;
    if (asked != nullptr)
        asked->assign(ui.asked.begin() + static_cast<std::ptrdiff_t>(before), ui.asked.end());
    ui.asked.clear();
    return made && askedToCreate;
}
