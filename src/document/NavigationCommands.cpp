#include "document/DocCommands.h"
#include "document/KorvaneDoc.h"
#include "toolkit/docview/CommandIds.h"

namespace {

CCommandState BackwardState(const CKorvaneDoc& doc, int) {
    return {.enabled = doc.CanScrollLog() && doc.Position() != 1};
}

CCommandState NextState(const CKorvaneDoc& doc, int) {
    return {.enabled = doc.IsLogBrowsable() && doc.Position() != doc.RowCount()};
}

CCommandState LastState(const CKorvaneDoc& doc, int) {
    return {.enabled = doc.CanScrollLog() && doc.Position() != doc.RowCount()};
}

// The page keys of the log list have no test of their own: MoveTo keeps them in range.
CCommandState PageState(const CKorvaneDoc&, int) { return {.enabled = true}; }

void Move(CKorvaneDoc& doc, int command) { doc.OnMove(command); }

CCommandState SlotState(const CKorvaneDoc& doc, int slot) {
    return {.enabled = doc.IsLogOpen(), .radio = doc.CurrentSlot() == slot};
}

constexpr CDocCommand kCommands[] = {
    {ID_RECORD_FIRST, ID_RECORD_FIRST, BackwardState, Move},
    {ID_RECORD_PREV, ID_RECORD_PREV, BackwardState, Move},
    {ID_RECORD_NEXT, ID_RECORD_NEXT, NextState, Move},
    {ID_RECORD_PREV_PAGE, ID_RECORD_PREV_PAGE, PageState, Move},
    {ID_RECORD_NEXT_PAGE, ID_RECORD_NEXT_PAGE, PageState, Move},
    {ID_RECORD_LAST, ID_RECORD_LAST, LastState, Move},
    // The six work slots of the toolbar and all forty of the QSO menus.
    {ID_NEW_A, ID_NEW_F,
     [](const CKorvaneDoc& doc, int command) { return SlotState(doc, command - ID_NEW_A + 1); },
     [](CKorvaneDoc& doc, int command) { doc.GoToWorkSlot(command - ID_NEW_A + 1); }},
    {ID_WORK_SLOT_FIRST, ID_WORK_SLOT_LAST,
     [](const CKorvaneDoc& doc, int command) {
         return SlotState(doc, command - ID_WORK_SLOT_FIRST + 1);
     },
     [](CKorvaneDoc& doc, int command) { doc.GoToWorkSlot(command - ID_WORK_SLOT_FIRST + 1); }},
};

}  // namespace

std::span<const CDocCommand> NavigationCommands() { return kCommands; }
