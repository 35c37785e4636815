#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The entry form's controls and the rules about them that need no window: their numbers, the
// QSO fields they edit, their byte limits and input kinds, the ring the focus moves along, the
// status bar hints and which fields take Japanese text.

enum FormControl : int {
    ctlNo = 1000,
    ctlCall = 1001,
    ctlPtbl = 1002,
    ctlDate = 1003,
    ctlTime = 1004,
    ctlHis = 1005,
    ctlMy = 1006,
    ctlFreq = 1007,
    ctlMode = 1008,
    ctlCode = 1009,
    ctlQth = 1010,
    ctlGl = 1011,
    ctlName = 1012,
    ctlRem1 = 1013,
    ctlRem2 = 1014,
    ctlQsl = 1015,
    ctlSend = 1016,
    ctlRcv = 1017,
    ctlSearch1 = 1018,  // to 1022: the search check boxes
    ctlSearch5 = 1022,
    ctlListCall = 1023,  // to 1027: the history drop-downs
    ctlListFreq = 1024,
    ctlListMode = 1025,
    ctlListRem1 = 1026,
    ctlListRem2 = 1027,
};

enum class FieldInput { plain, upperCase, digitsOnly };

struct CFormField {
    int control;
    const char* objectName;
    std::size_t maxBytes;  // CP932 bytes; 0 for no limit
    FieldInput input;
    // Call signs, reports, codes and the like: only printable ASCII may be typed in, so that no
    // kana or full-width character an input method commits becomes part of them.
    bool asciiOnly;
};

inline constexpr int kFormFieldCount = 18;  // No. and the 17 ring fields

// The field of a control 1000 to 1017; nullptr for any other number.
const CFormField* FindFormField(int control);

// The 17 fields 1001 to 1017 the focus moves along, wrapping around.
bool IsRingField(int control);
// The ring field step places from control (step -1, 0 or +1); 0 when control is not on the ring.
int StepRing(int control, int step);

// The name a screen reader says for field 1000 to 1017: its label's text without the key mark
// ("Call", "G.L."), "ポータブル" for the portable suffix after "/"; empty for any other number.
std::string_view FormFieldName(int control);

// The message pane text while control 1000 to 1017 has the focus.
std::string_view FieldHintText(int control);

// Whether the input method should be open in a ring field: only the fields that take Japanese.
bool WantsInputMethodOpen(int control);

// Whether text may stand in the field: within its byte limit and, for a digits-only field, only
// digits. Upper-case fields take any letters (they are converted while typed).
bool FieldAccepts(const CFormField& field, std::string_view utf8);
// Whether the operator may type or paste inserted into the field: anything, except in an
// ASCII-only field, where only printable ASCII.
bool FieldTakesTyped(const CFormField& field, std::string_view inserted);
// A text cut to the field's byte limit, never inside a character: what the form sets into a field
// from elsewhere (a captured value, a place name, a history entry), so that the field shows what
// is stored.
std::string LimitFieldText(const CFormField& field, std::string_view utf8);

// What an edit of the operator (typing, pasting, a drop, an input method's commit) leaves in a
// field that held before and that the edit made after. Only the part the edit put in is looked
// at, so that a stored row's text stays as it stands: refused (no value) when that part holds a
// character the field never takes, or when none of it fits; turned into capitals in an
// upper-case field; cut at a character so that the whole keeps within the field's limit (a text
// already beyond it may be shortened, never lengthened). In Call a "/" and what follows it are
// kept uncut: the form moves them into the portable suffix. The range of what was put in is
// given in bytes of text.
struct CFieldEdit {
    std::string text;
    std::size_t insertedStart = 0;
    std::size_t insertedEnd = 0;  // also the caret after the edit
};
std::optional<CFieldEdit> ApplyFieldEdit(const CFormField& field, std::string_view before,
                                         std::string_view after);

// The work slot of F1 to F20 (1 to 20) and of Shift+F1 to Shift+F20 (21 to 40); 0 for any
// other function key number.
int WorkSlotOfFunctionKey(int number, bool shift);

// The field an Alt+letter focus command (32777 to 32790) selects; 0 for any other command.
int ControlOfFocusCommand(int command);
// The focus command of Alt with that letter (either case); 0 for a letter without one.
int FocusCommandOfAltLetter(char letter);

// A history drop-down 1023 to 1027: the field it belongs to (Esc and a taken entry go back
// there, with the caret at the end) and the ring steps Tab and Shift+Tab take.
struct CHistoryDrop {
    int list;
    int field;
    int tabFrom;  // Tab: one step on from here
    int backTabFrom;
    int backTabStep;
};

// The drop-down of list 1023 to 1027; nullptr for any other number.
const CHistoryDrop* FindHistoryDrop(int list);
// The drop-down Down opens in a field (the Call list for Call and the portable suffix); 0 for a
// field without one.
int HistoryListOfField(int control);
