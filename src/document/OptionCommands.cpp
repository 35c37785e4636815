#include "document/DialogModels.h"
#include "document/DocCommands.h"
#include "document/KorvaneDoc.h"
#include "toolkit/docview/CommandIds.h"
#include "toolkit/docview/UiServices.h"

namespace {

CCommandState Enabled(const CKorvaneDoc&, int) { return {.enabled = true}; }

HistoryIndex HistoryOf(int command, int first) {
    return static_cast<HistoryIndex>(command - first);
}

void EditHistory(CKorvaneDoc& doc, int command) {
    CHistoryList& history = doc.History(HistoryOf(command, ID_HISTORY_EDIT_CALL));
    CHistoryEditModel model;
    model.text = HistoryToEditText(history);
    if (UiServices().ShowDialog(model) == IDOK) history = HistoryFromEditText(model.text);
}

void EditBackground(CKorvaneDoc& doc, int) {
    CBackgroundModel model;
    model.type = doc.BackgroundType();
    model.start = ColorComponents(doc.BackgroundStart());
    model.end = ColorComponents(doc.BackgroundEnd());
    if (UiServices().ShowDialog(model) != IDOK) return;
    doc.SetBackground(model.type, ColorOfComponents(model.start), ColorOfComponents(model.end));
    doc.UpdateAllViews(nullptr, HintRepaint, 0);
}

constexpr CDocCommand kCommands[] = {
    {ID_OPTION_IME, ID_OPTION_IME,
     [](const CKorvaneDoc& doc, int) {
         return CCommandState{.enabled = true, .checked = doc.ImeControl() != 0};
     },
     [](CKorvaneDoc& doc, int) { doc.SetImeControl(1 - doc.ImeControl()); }},
    {ID_OPTION_NO_BEFORE_CHECK, ID_OPTION_NO_BEFORE_CHECK,
     [](const CKorvaneDoc& doc, int) {
         return CCommandState{.enabled = true, .checked = doc.NoBeforeCheck() != 0};
     },
     [](CKorvaneDoc& doc, int) { doc.SetNoBeforeCheck(1 - doc.NoBeforeCheck()); }},
    {ID_BACKGROUND, ID_BACKGROUND, Enabled, EditBackground},
    {ID_HISTORY_FIX_CALL, ID_HISTORY_FIX_REM,
     [](const CKorvaneDoc& doc, int command) {
         return CCommandState{
             .enabled = true,
             .checked = doc.HistoryFixed(HistoryOf(command, ID_HISTORY_FIX_CALL)) != 0};
     },
     [](CKorvaneDoc& doc, int command) {
         const HistoryIndex index = HistoryOf(command, ID_HISTORY_FIX_CALL);
         doc.SetHistoryFixed(index, 1 - doc.HistoryFixed(index));
     }},
    {ID_HISTORY_EDIT_CALL, ID_HISTORY_EDIT_REM, Enabled, EditHistory},
};

}  // namespace

std::span<const CDocCommand> OptionCommands() { return kCommands; }
