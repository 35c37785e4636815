#pragma once

// The notifications the document sends its views, each with one value.
enum UpdateHint : int {
    HintCurrentRecord = 1,  // the position (value) was loaded
    HintLeaveRecord = 6,    // about to leave the position; N when the contents are discarded
    HintRecordCount = 7,    // the row count (value) changed
    HintSearchResults = 8,  // the search results ran or were closed
    HintShowSearch = 9,     // show search condition (value)
    HintStoreForm = 10,     // copy the form into the current slot
    HintRepaint = 11,       // the background changed
    HintContestMode = 12,   // contest mode began (1) or ended (0)
    HintSlotFields = 13,    // fields of the current work slot were written from outside the form
                            // (the radio): value has a bit per control from 1000 on
    HintShowListed = 14,    // show the QSOs the document listed (an award table's cell)
};

// A view of the document: the form, the result pane, the log list.
class IView {
public:
    virtual ~IView() = default;
    virtual void OnUpdate(IView* sender, int hint, long value) = 0;
};
