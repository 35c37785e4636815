#include "document/DocCommands.h"
#include "document/KorvaneDoc.h"
#include "document/RigIntake.h"
#include "document/RigSettingsModel.h"
#include "rig/HamlibRig.h"
#include "toolkit/docview/CommandIds.h"
#include "util/OrvString.h"

std::string CRigSettingsModel::Problem() const {
    const CRigSettings& s = settings;
    if (!s.enabled) return {};
    if (s.port == CRigSettings::serial) {
        if (FindRigModel(s.model) == nullptr)
            return OrvFormat("機種 %i は Hamlib の一覧にありません｡ 一覧から選んでください｡",
                             s.model);
        if (s.device.empty()) return "ｼﾘｱﾙﾎﾟｰﾄのﾃﾞﾊﾞｲｽを入力してください｡";
        if (s.speed <= 0) return "通信速度を選んでください｡";
    } else {
        if (s.host.empty()) return "rigctld のﾎｽﾄを入力してください｡";
        if (s.netPort < 1 || s.netPort > 65535)
            return "rigctld のﾎﾟｰﾄは 1 から 65535 までの数です｡";
    }
    if (s.pollMs < CRigSettings::kMinPollMs || s.pollMs > CRigSettings::kMaxPollMs)
        return OrvFormat("読み取り間隔は %i から %i ﾐﾘ秒までです｡", CRigSettings::kMinPollMs,
                         CRigSettings::kMaxPollMs);
    return {};
}

namespace {

void EditRigSettings(CKorvaneDoc& doc, int) {
    CRigSettingsModel model;
    model.settings = doc.Rig().Settings();
    if (UiServices().ShowDialog(model) != IDOK) return;
    doc.Rig().ChangeSettings(model.settings);
}

constexpr CDocCommand kCommands[] = {
    {ID_RIG_SETTINGS, ID_RIG_SETTINGS,
     [](const CKorvaneDoc&, int) { return CCommandState{.enabled = true}; }, EditRigSettings},
};

}  // namespace

std::span<const CDocCommand> RigCommands() { return kCommands; }
