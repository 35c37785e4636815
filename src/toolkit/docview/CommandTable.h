#pragma once

#include <span>
#include <string_view>

#include "toolkit/docview/CommandIds.h"

// Who carries out a command. The form takes its save and default commands while it is the
// active pane; the modify command and the Alt+letter field commands reach it from anywhere in
// the window. A command without a handler keeps its menu item and button disabled.
enum class CommandHandler { none, form, formAnywhere, loglist, document, frame, application };

// One command, or a range of commands that share their handling and their prompt (the recent
// logs, the work slots of the QSO menus, the field commands). The texts are UTF-8, byte for byte
// the ones the operator sees.
struct CCommandInfo {
    int first;
    int last;  // first for a single command
    CommandHandler handler;
    bool checkable;
    // The menu item's text, or the toolbar button's for a command the menus do not offer;
    // empty where the frame makes the text at run time (recent logs, work slots) or there is
    // none (the field commands).
    const char* text;
    // The status bar text while the item is highlighted, then after "\n" the tool tip of the
    // toolbar button with the same command; empty for none.
    const char* prompt;
    // The key that runs the command from anywhere, in Qt's portable text ("Ctrl+N"); empty for
    // none. The edit menu shows its keys but leaves them to the edit boxes.
    const char* shortcut;

    bool Contains(int command) const { return command >= first && command <= last; }
    // The two halves of the prompt: the status bar text and the tool tip (empty without one).
    std::string_view StatusText() const;
    std::string_view ToolTip() const;
};

// Every command of the program, each number in exactly one entry.
std::span<const CCommandInfo> CommandTable();
// The entry of a command; nullptr for a number that is no command.
const CCommandInfo* FindCommand(int command);
// CommandHandler::none for a number that is no command.
CommandHandler HandlerOf(int command);
bool IsCheckable(int command);

// The menu bar as a flat list: a menu entry opens the next menu of the bar, a sub-menu entry
// opens a sub-menu inside the current menu until its end entry.
enum class MenuEntryKind {
    menu,     // text: the title
    subMenu,  // text: the title
    endSubMenu,
    command,  // first: the command, with its text and prompt from the command table
    separator,
    recentFiles,  // text: the placeholder the recent logs replace
    workSlots,    // first to last: one item per command, its text made by the frame
};

struct CMenuEntry {
    MenuEntryKind kind;
    int first = 0;
    int last = 0;
    const char* text = "";
};

std::span<const CMenuEntry> MenuBarLayout();

// The toolbar buttons from left to right; 0 stands for a separator.
inline constexpr int kToolBarSeparator = 0;
std::span<const int> ToolBarLayout();
