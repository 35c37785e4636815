#include "form/InputMethodSwitch.h"

namespace {

constexpr std::string_view kKeyboardPrefix = "xkb:";

bool IsKeyboardEngine(std::string_view engine) {
    return engine.substr(0, kKeyboardPrefix.size()) == kKeyboardPrefix;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<bool> Fcitx5StateIsOpen(int state) {
    switch (state) {
        case 1:
            return false;
        case 2:
            return true;
        default:
            return std::nullopt;
    }
}

bool IbusEngineIsOpen(std::string_view engine) {
    return !engine.empty() && !IsKeyboardEngine(engine);
}

std::string IbusEngineFor(bool open, const std::vector<CIbusEngine>& engines,
                          std::string_view lastOpen, std::string_view lastClosed) {
    const std::string_view last = open ? lastOpen : lastClosed;
    if (!last.empty()) return std::string(last);
    const CIbusEngine* best = nullptr;
    for (const CIbusEngine& engine : engines) {
        if (engine.name.empty() || IsKeyboardEngine(engine.name) == open || engine.language != "ja")
            continue;
        if (!best || engine.rank > best->rank) best = &engine;
    }
    return best ? best->name : std::string();
}

std::string IbusAddressFileName(std::string_view machineId, std::string_view x11Display,
                                std::string_view waylandDisplay) {
    if (machineId.empty()) return {};
    if (!waylandDisplay.empty()) {
        if (waylandDisplay.find('/') != std::string_view::npos) return {};
        return std::string(machineId) + "-unix-" + std::string(waylandDisplay);
    }
    const std::size_t colon = x11Display.find(':');
    if (colon == std::string_view::npos) return {};
    std::string_view host = x11Display.substr(0, colon);
    std::string_view number = x11Display.substr(colon + 1);
    number = number.substr(0, number.find('.'));  // ":0.0" is display 0, screen 0
    if (number.empty()) return {};
    if (host.empty()) host = "unix";
    // Only a file name: the display comes from the environment.
    const std::string name =
        std::string(machineId) + "-" + std::string(host) + "-" + std::string(number);
    if (name.find('/') != std::string::npos) return {};
    return name;
}

std::string IbusAddressInFile(std::string_view text) {
    constexpr std::string_view key = "IBUS_ADDRESS=";
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.substr(0, key.size()) == key) return std::string(Trimmed(line.substr(key.size())));
    }
    return {};
}
