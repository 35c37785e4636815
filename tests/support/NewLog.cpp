#include "support/NewLog.h"

#include <utility>

bool MakeNewLog(CKorvaneDoc& doc, CScriptedUi& ui, const std::string& programFolder,
                std::string_view call, std::string_view dataSource) {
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
    const std::size_t asked = ui.asked.size();
    ui.Answer(IDYES);
    const bool made = doc.OnNewDocument();
    ui.onDialog = std::move(previous);
    const bool askedToCreate =
        ui.asked.size() > asked && ui.asked[asked].text.find("作成しますか") != std::string::npos;
    ui.asked.clear();
    return made && askedToCreate;
}
