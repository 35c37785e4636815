#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "toolkit/docview/UiServices.h"
#include "wsjtx/WsjtxSettings.h"

class CWsjtxIntake;

// The data of the dialog "WSJT-X 連携の設定": on or off, where to listen, and whether the DX
// call of each Status is looked up. The dialog does not close on values that cannot be used
// (Problem names what is wrong).
class CWsjtxSettingsModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "WsjtxSettings";
    const char* Name() const override { return kName; }

    CWsjtxSettings settings;
};

// The data of the dialog "WSJT-X の未保存 QSO": the QSOs that could not be stored, a line
// each, and storing them again.
class CWsjtxPendingModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "WsjtxPending";
    explicit CWsjtxPendingModel(CWsjtxIntake& intake) : m_intake(intake) {}
    const char* Name() const override { return kName; }

    // "2024-05-01 19:30 JA1ABC 14.074 FT8: why", in the order they came.
    std::vector<std::string> Lines() const;
    // Stores them again; answers how many are still waiting.
    std::size_t Retry() const;

private:
    CWsjtxIntake& m_intake;
};
