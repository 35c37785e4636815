#include "document/DocCommands.h"

#include <array>

namespace {

// Every feature's commands: a new feature adds its unit and its line here.
using TableOf = std::span<const CDocCommand> (*)();
constexpr std::array<TableOf, 6> kFeatures = {
    NavigationCommands, OptionCommands, ImportCommands,
    ExportCommands,     PrintCommands,  AwardCommands,
};

}  // namespace

const CDocCommand* FindDocCommand(int command) {
    for (const TableOf table : kFeatures)
        for (const CDocCommand& entry : table())
            if (entry.Contains(command)) return &entry;
    return nullptr;
}
