#include "document/DocCommands.h"

namespace {

// Every feature's commands: a new feature adds its unit and its line here.
using TableOf = std::span<const CDocCommand> (*)();
constexpr TableOf kFeatures[] = {
    NavigationCommands, OptionCommands, ImportCommands, ExportCommands, WsjtxCommands,
    ContestCommands,  // contest mode and its files
    QslCommands,      // confirmations merged, cards printed
    RigCommands,      // the radio's settings
    PrintCommands,    // 印刷 and 印刷ﾌﾟﾚﾋﾞｭｰ of the log list
    AwardCommands,    // the award tables
};

}  // namespace

const CDocCommand* FindDocCommand(int command) {
    for (const TableOf table : kFeatures)
        for (const CDocCommand& entry : table())
            if (entry.Contains(command)) return &entry;
    return nullptr;
}
