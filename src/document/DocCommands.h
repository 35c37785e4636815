#pragma once

#include <span>

#include "toolkit/docview/Document.h"

class CKorvaneDoc;

// A command the document carries out, or a range of commands that share one handler: what its
// menu item and button show, and carrying it out. Each feature keeps its commands in one table
// in a unit of its own, beside the code they run.
struct CDocCommand {
    int first;
    int last;  // first for a single command
    CCommandState (*state)(const CKorvaneDoc& doc, int command);
    void (*run)(CKorvaneDoc& doc, int command);

    bool Contains(int command) const { return command >= first && command <= last; }
};

// The features' tables (each defined in its own unit).
std::span<const CDocCommand> NavigationCommands();  // the record moves and the work slots
std::span<const CDocCommand> OptionCommands();      // options, histories, the background
std::span<const CDocCommand> ImportCommands();      // the imports and SQL文の実行
std::span<const CDocCommand> ExportCommands();      // the ADIF export
std::span<const CDocCommand> WsjtxCommands();       // the live logging from WSJT-X
std::span<const CDocCommand> ContestCommands();     // contest mode and its files
std::span<const CDocCommand> QslCommands();         // confirmations merged, cards printed
std::span<const CDocCommand> RigCommands();         // the radio's settings
std::span<const CDocCommand> PrintCommands();  // 印刷 and 印刷ﾌﾟﾚﾋﾞｭｰ of the log list
std::span<const CDocCommand> AwardCommands();  // the award tables

// The entry of a command in every feature's table; nullptr for a command the document does
// not handle.
const CDocCommand* FindDocCommand(int command);
