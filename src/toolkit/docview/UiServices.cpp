#include "toolkit/docview/UiServices.h"

#include <cstdio>
#include <mutex>

// Icon bits are masked away: YESNOCANCEL | ICONQUESTION | DEFBUTTON2 is 0x123, leaving buttons 0x3
// and default 0x100, hence IDNO. A default button the box lacks falls back to the first one.
int DefaultAnswer(unsigned type) {
    const unsigned buttons = type & mb::BUTTON_MASK;
    const unsigned def = type & mb::DEFBUTTON_MASK;
    switch (buttons) {
        case mb::OKCANCEL:
            return def == mb::DEFBUTTON2 ? IDCANCEL : IDOK;
        case mb::YESNO:
            return def == mb::DEFBUTTON2 ? IDNO : IDYES;
        case mb::YESNOCANCEL:
            return def == mb::DEFBUTTON2 ? IDNO : def == mb::DEFBUTTON3 ? IDCANCEL : IDYES;
        default:
            return IDOK;
    }
}

namespace {

// Without a window there is nobody to ask: messages go to the error stream and every question
// takes its default button, which the program chooses as the safe one.
class CSilentUiServices final : public IUiServices {
public:
    int MessageBox(const std::string& text, unsigned type) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        return DefaultAnswer(type);
    }
    std::optional<std::string> ChooseOpenFile(const FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> ChooseSaveFile(const FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> ChooseDataSource() override { return std::nullopt; }
    int ShowDialog(CDialogModel&) override { return IDCANCEL; }
    void SetStatusText(const std::string&) override {}
    void PlaySound(const std::string&) override {}
    void PostToGui(std::function<void()> work) override {
        // Posts from several threads still run one at a time.
        const std::lock_guard lock(m_postMutex);
        work();
    }

private:
    std::mutex m_postMutex;
};

CSilentUiServices g_silent;
IUiServices* g_services = &g_silent;

}  // namespace

IUiServices& UiServices() { return *g_services; }

IUiServices* SetUiServices(IUiServices* services) {
    IUiServices* previous = g_services;
    g_services = services != nullptr ? services : &g_silent;
    return previous;
}
