#pragma once

#include <string>

#include "rig/RigSettings.h"
#include "toolkit/docview/UiServices.h"

// The data of the radio's settings dialog: the settings as the dialog edits them.
class CRigSettingsModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "RigSettings";
    const char* Name() const override { return kName; }

    // What keeps the settings from being used, in the operator's words; empty when they can be.
    std::string Problem() const;

    CRigSettings settings;
};
