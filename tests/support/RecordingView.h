#pragma once

#include <string>
#include <vector>

#include "toolkit/docview/View.h"

// Records the hints a view gets from its document, as "hint:value".
class CRecordingView final : public IView {
public:
    void OnUpdate(IView*, int hint, long value) override {
        hints.push_back(std::to_string(hint) + ":" + std::to_string(value));
    }
    std::vector<std::string> hints;
};
