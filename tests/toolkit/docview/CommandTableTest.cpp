#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "form/FormRules.h"
#include "toolkit/docview/CommandTable.h"

namespace {

std::string Describe(const CCommandInfo& info) {
    return std::to_string(info.first) +
           (info.first == info.last ? std::string() : "-" + std::to_string(info.last));
}

// Every command number the menu bar offers, in its order.
std::vector<int> MenuCommands() {
    std::vector<int> commands;
    for (const CMenuEntry& entry : MenuBarLayout()) {
        switch (entry.kind) {
            case MenuEntryKind::command:
                commands.push_back(entry.first);
                break;
            case MenuEntryKind::recentFiles:
            case MenuEntryKind::workSlots:
                for (int c = entry.first; c <= entry.last; ++c) commands.push_back(c);
                break;
            default:
                break;
        }
    }
    return commands;
}

std::vector<int> ToolBarCommands() {
    std::vector<int> commands;
    for (const int c : ToolBarLayout())
        if (c != kToolBarSeparator) commands.push_back(c);
    return commands;
}

}  // namespace

TEST(CommandTable, EveryEntryIsARangeInOrder) {
    for (const CCommandInfo& info : CommandTable()) {
        EXPECT_GT(info.first, 0) << Describe(info);
        EXPECT_LE(info.first, info.last) << Describe(info);
    }
}

TEST(CommandTable, NoCommandNumberIsInTwoEntries) {
    std::vector<CCommandInfo> entries(CommandTable().begin(), CommandTable().end());
    std::sort(entries.begin(), entries.end(),
              [](const CCommandInfo& a, const CCommandInfo& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < entries.size(); ++i)
        EXPECT_LT(entries[i - 1].last, entries[i].first)
            << Describe(entries[i - 1]) << " and " << Describe(entries[i]);
}

TEST(CommandTable, EveryCommandTheMenusUseHasAnEntry) {
    for (const int command : MenuCommands()) EXPECT_NE(FindCommand(command), nullptr) << command;
}

TEST(CommandTable, EveryMenuItemOfATableCommandHasItsText) {
    for (const CMenuEntry& entry : MenuBarLayout()) {
        if (entry.kind != MenuEntryKind::command) continue;
        const CCommandInfo* info = FindCommand(entry.first);
        ASSERT_NE(info, nullptr) << entry.first;
        EXPECT_STRNE(info->text, "") << entry.first;
        // A single item: a range's texts are made by the frame.
        EXPECT_EQ(info->first, info->last) << entry.first;
    }
}

TEST(CommandTable, NoCommandAppearsTwiceInTheMenus) {
    std::set<int> seen;
    for (const int command : MenuCommands()) EXPECT_TRUE(seen.insert(command).second) << command;
}

// Alt and the letter reach one item of an open menu: no two items of a menu (a sub-menu is a
// menu of its own) share the letter after "&".
TEST(CommandTable, TheItemsOfAMenuHaveAccessKeysOfTheirOwn) {
    std::vector<std::map<char, int>> scopes(1);
    for (const CMenuEntry& entry : MenuBarLayout()) {
        if (entry.kind == MenuEntryKind::menu) scopes.assign(1, {});
        if (entry.kind == MenuEntryKind::subMenu) scopes.emplace_back();
        if (entry.kind == MenuEntryKind::endSubMenu) scopes.pop_back();
        if (entry.kind != MenuEntryKind::command) continue;
        const std::string_view text = FindCommand(entry.first)->text;
        const std::size_t amp = text.find('&');
        if (amp == std::string_view::npos || amp + 1 >= text.size()) continue;
        const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(text[amp + 1])));
        const auto [at, added] = scopes.back().emplace(key, entry.first);
        EXPECT_TRUE(added) << text << " shares &" << key << " with command " << at->second;
    }
}

TEST(CommandTable, MenusAndSubMenusAreWellFormed) {
    const auto layout = MenuBarLayout();
    ASSERT_FALSE(layout.empty());
    EXPECT_EQ(layout.front().kind, MenuEntryKind::menu);
    bool inSubMenu = false;
    bool menuEmpty = true;  // nothing since the menu or sub-menu opened
    MenuEntryKind previous = MenuEntryKind::menu;
    for (const CMenuEntry& entry : layout) {
        switch (entry.kind) {
            case MenuEntryKind::menu:
                EXPECT_FALSE(inSubMenu) << entry.text << ": a sub-menu before it is not closed";
                EXPECT_NE(previous, MenuEntryKind::separator) << entry.text;
                EXPECT_STRNE(entry.text, "");
                inSubMenu = false;
                menuEmpty = true;
                break;
            case MenuEntryKind::subMenu:
                EXPECT_FALSE(inSubMenu) << entry.text << ": sub-menus go one deep";
                EXPECT_STRNE(entry.text, "");
                inSubMenu = true;
                menuEmpty = true;
                break;
            case MenuEntryKind::endSubMenu:
                EXPECT_TRUE(inSubMenu);
                EXPECT_FALSE(menuEmpty) << "an empty sub-menu";
                EXPECT_NE(previous, MenuEntryKind::separator);
                inSubMenu = false;
                menuEmpty = false;
                break;
            case MenuEntryKind::separator:
                EXPECT_FALSE(menuEmpty) << "a separator at the top of a menu";
                EXPECT_NE(previous, MenuEntryKind::separator) << "two separators in a row";
                break;
            case MenuEntryKind::recentFiles:
                EXPECT_STRNE(entry.text, "");
                [[fallthrough]];
            default:
                menuEmpty = false;
                break;
        }
        previous = entry.kind;
    }
    EXPECT_FALSE(inSubMenu);
    EXPECT_NE(previous, MenuEntryKind::separator);
}

TEST(CommandTable, TheQsoMenusHoldTheFortyWorkSlotsTwentyEach) {
    std::vector<std::pair<int, int>> ranges;
    for (const CMenuEntry& entry : MenuBarLayout())
        if (entry.kind == MenuEntryKind::workSlots) ranges.emplace_back(entry.first, entry.last);
    const std::vector<std::pair<int, int>> expected = {
        {ID_WORK_SLOT_FIRST, ID_WORK_SLOT_FIRST + 19},
        {ID_WORK_SLOT_FIRST + 20, ID_WORK_SLOT_LAST}};
    EXPECT_EQ(ranges, expected);
}

TEST(CommandTable, EveryCheckableCommandHasAHandler) {
    for (const CCommandInfo& info : CommandTable())
        if (info.checkable) {
            EXPECT_NE(info.handler, CommandHandler::none) << Describe(info);
        }
}

TEST(CommandTable, EveryToolbarButtonHasAnEntryATextAndATip) {
    for (const int command : ToolBarCommands()) {
        const CCommandInfo* info = FindCommand(command);
        ASSERT_NE(info, nullptr) << command;
        EXPECT_STRNE(info->text, "") << command;
        EXPECT_FALSE(info->ToolTip().empty()) << command << ": the button would have no tip";
    }
}

TEST(CommandTable, TheToolbarHasNoEmptyGroup) {
    const auto layout = ToolBarLayout();
    ASSERT_FALSE(layout.empty());
    EXPECT_NE(layout.front(), kToolBarSeparator);
    EXPECT_NE(layout.back(), kToolBarSeparator);
    for (std::size_t i = 1; i < layout.size(); ++i)
        EXPECT_FALSE(layout[i - 1] == kToolBarSeparator && layout[i] == kToolBarSeparator) << i;
}

TEST(CommandTable, EveryCommandIsOfferedSomewhereOrHasNoText) {
    const std::vector<int> menus = MenuCommands();
    const std::vector<int> buttons = ToolBarCommands();
    for (const CCommandInfo& info : CommandTable()) {
        if (*info.text == '\0') continue;
        const bool inMenus = std::find(menus.begin(), menus.end(), info.first) != menus.end();
        const bool onToolbar =
            std::find(buttons.begin(), buttons.end(), info.first) != buttons.end();
        EXPECT_TRUE(inMenus || onToolbar) << Describe(info) << ": a text nobody shows";
    }
}

TEST(CommandTable, APromptHoldsAtMostOneLineBreakAndAStatusText) {
    for (const CCommandInfo& info : CommandTable()) {
        const std::string_view prompt(info.prompt);
        EXPECT_LE(std::count(prompt.begin(), prompt.end(), '\n'), 1) << Describe(info);
        if (!prompt.empty()) {
            EXPECT_FALSE(info.StatusText().empty()) << Describe(info);
        }
    }
}

TEST(CommandTable, AShortcutIsTheOneItsMenuTextShows) {
    for (const CCommandInfo& info : CommandTable()) {
        if (*info.shortcut == '\0') continue;
        const std::string_view text(info.text);
        const std::size_t tab = text.find('\t');
        ASSERT_NE(tab, std::string_view::npos) << Describe(info);
        EXPECT_EQ(text.substr(tab + 1), info.shortcut) << Describe(info);
    }
}

TEST(CommandTable, PromptsSplitIntoStatusTextAndTip) {
    const CCommandInfo* open = FindCommand(ID_FILE_OPEN);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->StatusText(), "既存のﾌｧｲﾙを開く");
    EXPECT_EQ(open->ToolTip(), "開く");
    const CCommandInfo* ime = FindCommand(ID_OPTION_IME);
    ASSERT_NE(ime, nullptr);
    EXPECT_EQ(ime->StatusText(), "QSOﾃﾞｰﾀ入力項目移動時にIMEのON/OFFを制御する");
    EXPECT_EQ(ime->ToolTip(), "");
}

// Every number of CommandIds.h; a number added there without a table entry fails here.
TEST(CommandTable, EveryCommandNumberHasAnEntry) {
    const int ids[] = {
        ID_FILE_NEW,
        ID_FILE_OPEN,
        ID_FILE_SAVE,
        ID_FILE_SAVE_AS,
        ID_FILE_EXPORT_ADIF,
        ID_FILE_PRINT_SETUP,
        ID_FILE_PRINT,
        ID_FILE_PRINT_PREVIEW,
        ID_FILE_MRU_FIRST,
        ID_FILE_MRU_LAST,
        ID_EDIT_COPY,
        ID_EDIT_CUT,
        ID_EDIT_PASTE,
        ID_EDIT_UNDO,
        ID_WINDOW_SPLIT,
        ID_APP_ABOUT,
        ID_APP_EXIT,
        ID_VIEW_TOOLBAR,
        ID_VIEW_STATUS_BAR,
        ID_STARTUP_CHOICE,
        ID_FONT_LOGLIST,
        ID_FONT_QSOLIST,
        ID_RECORD_FIRST,
        ID_RECORD_LAST,
        ID_RECORD_NEXT,
        ID_RECORD_PREV,
        ID_RECORD_PREV_PAGE,
        ID_RECORD_NEXT_PAGE,
        ID_QSO_SAVE,
        ID_QSO_DELETE,
        ID_QSO_MODIFY,
        ID_QSO_MAKE_DEFAULT,
        ID_FOCUS_FIRST,
        ID_FOCUS_LAST,
        ID_NEW_A,
        ID_NEW_F,
        ID_WORK_SLOT_FIRST,
        ID_WORK_SLOT_LAST,
        ID_OPTION_IME,
        ID_OPTION_NO_BEFORE_CHECK,
        ID_HISTORY_FIX_CALL,
        ID_HISTORY_FIX_FREQ,
        ID_HISTORY_FIX_MODE,
        ID_HISTORY_FIX_REM,
        ID_HISTORY_EDIT_CALL,
        ID_HISTORY_EDIT_FREQ,
        ID_HISTORY_EDIT_MODE,
        ID_HISTORY_EDIT_REM,
        ID_BACKGROUND,
        ID_IMPORT_HAMLOG,
        ID_IMPORT_HAMLOG_TEXT,
        ID_IMPORT_TEXT,
        ID_IMPORT_CODES,
        ID_IMPORT_ADIF,
        ID_DIRECT_SQL,
        ID_WSJTX_SETTINGS,
        ID_WSJTX_PENDING,
        ID_AWARD_TABLES,
    };
    for (const int id : ids) EXPECT_NE(FindCommand(id), nullptr) << id;
}

TEST(CommandTable, TheFieldCommandsAreTheFormsFromAnywhere) {
    for (int command = ID_FOCUS_FIRST - 1; command <= ID_FOCUS_LAST + 1; ++command) {
        const bool field = ControlOfFocusCommand(command) != 0;
        EXPECT_EQ(field, command >= ID_FOCUS_FIRST && command <= ID_FOCUS_LAST) << command;
        if (field) {
            EXPECT_EQ(HandlerOf(command), CommandHandler::formAnywhere) << command;
        }
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const int command = FocusCommandOfAltLetter(letter);
        if (command != 0) {
            EXPECT_EQ(HandlerOf(command), CommandHandler::formAnywhere) << letter;
        }
    }
}

struct HandlerCase {
    const char* name;
    int command;
    CommandHandler handler;
    bool checkable;
};

class HandlerTest : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(HandlerTest, HasItsHandlerAndCheckability) {
    EXPECT_EQ(HandlerOf(GetParam().command), GetParam().handler);
    EXPECT_EQ(IsCheckable(GetParam().command), GetParam().checkable);
}

using H = CommandHandler;
const HandlerCase kHandlerCases[] = {
    {"SavingAQsoIsTheActiveForms", ID_QSO_SAVE, H::form, false},
    {"MakingTheDefaultIsTheActiveForms", ID_QSO_MAKE_DEFAULT, H::form, false},
    {"ModifyingReachesTheFormFromAnywhere", ID_QSO_MODIFY, H::formAnywhere, false},
    {"DeletingIsTheLogLists", ID_QSO_DELETE, H::loglist, false},
    {"RecordNavigationIsTheDocuments", ID_RECORD_NEXT, H::document, false},
    {"TenRowsOnIsTheDocuments", ID_RECORD_NEXT_PAGE, H::document, false},
    {"FirstQuickSlotIsCheckable", ID_NEW_A, H::document, true},
    {"LastQuickSlotIsCheckable", ID_NEW_F, H::document, true},
    {"AfterTheQuickSlotsNothing", ID_NEW_F + 1, H::none, false},
    {"FirstWorkSlot", ID_WORK_SLOT_FIRST, H::document, true},
    {"LastWorkSlot", ID_WORK_SLOT_LAST, H::document, true},
    {"BeforeTheWorkSlotsNothing", ID_WORK_SLOT_FIRST - 1, H::none, false},
    {"AfterTheWorkSlotsNothing", ID_WORK_SLOT_LAST + 1, H::none, false},
    {"HistoryFixIsCheckable", ID_HISTORY_FIX_REM, H::document, true},
    {"HistoryEditIsNotCheckable", ID_HISTORY_EDIT_CALL, H::document, false},
    {"ImeOptionIsCheckable", ID_OPTION_IME, H::document, true},
    {"NoConfirmationOptionIsCheckable", ID_OPTION_NO_BEFORE_CHECK, H::document, true},
    {"ToolbarIsTheFramesAndCheckable", ID_VIEW_TOOLBAR, H::frame, true},
    {"StatusBarIsTheFramesAndCheckable", ID_VIEW_STATUS_BAR, H::frame, true},
    {"SplitIsTheFrames", ID_WINDOW_SPLIT, H::frame, false},
    {"FontsAreTheFrames", ID_FONT_QSOLIST, H::frame, false},
    {"StartupChoiceIsTheApplicationsAndCheckable", ID_STARTUP_CHOICE, H::application, true},
    {"FirstRecentLog", ID_FILE_MRU_FIRST, H::application, false},
    {"LastRecentLog", ID_FILE_MRU_LAST, H::application, false},
    {"AboutIsTheApplications", ID_APP_ABOUT, H::application, false},
    {"AdifExportIsTheDocuments", ID_FILE_EXPORT_ADIF, H::document, false},
    {"PrintingIsTheDocuments", ID_FILE_PRINT, H::document, false},
    {"PrintPreviewIsTheDocuments", ID_FILE_PRINT_PREVIEW, H::document, false},
    {"AwardTablesAreTheDocuments", ID_AWARD_TABLES, H::document, false},
    {"CopyHasNoHandler", ID_EDIT_COPY, H::none, false},
    {"UndoHasNoHandler", ID_EDIT_UNDO, H::none, false},
    {"ANumberThatIsNoCommand", 12345, H::none, false},
};

INSTANTIATE_TEST_SUITE_P(CommandTable, HandlerTest, ::testing::ValuesIn(kHandlerCases),
                         [](const ::testing::TestParamInfo<HandlerCase>& test) {
                             return std::string(test.param.name);
                         });
