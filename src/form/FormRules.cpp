#include "form/FormRules.h"

#include <array>

#include "util/OrvText.h"

namespace {

constexpr std::array<CFormField, kFormFieldCount> kFields = {{
    {ctlNo, "No", 0, FieldInput::digitsOnly, true},
    {ctlCall, "Call", 6, FieldInput::upperCase, true},
    {ctlPtbl, "Ptbl", 3, FieldInput::upperCase, true},
    {ctlDate, "Date", 10, FieldInput::plain, false},
    {ctlTime, "Time", 5, FieldInput::plain, false},
    {ctlHis, "His", 3, FieldInput::digitsOnly, true},
    {ctlMy, "My", 3, FieldInput::digitsOnly, true},
    {ctlFreq, "Freq", 0, FieldInput::plain, true},
    {ctlMode, "Mode", 3, FieldInput::upperCase, true},
    {ctlCode, "Code", 6, FieldInput::upperCase, true},
    {ctlQth, "QTH", 28, FieldInput::plain, false},
    {ctlGl, "GL", 6, FieldInput::upperCase, true},
    {ctlName, "Name", 12, FieldInput::plain, false},
    {ctlRem1, "Rem1", 54, FieldInput::plain, false},
    {ctlRem2, "Rem2", 54, FieldInput::plain, false},
    {ctlQsl, "QSL", 4, FieldInput::plain, false},
    {ctlSend, "Send", 4, FieldInput::plain, false},
    {ctlRcv, "Rcv", 4, FieldInput::plain, false},
}};

// In the order of the controls 1000 to 1017.
constexpr std::array<std::string_view, kFormFieldCount> kFieldNames = {
    "No.",  "Call", "ポータブル", "Date", "Time", "His",  "My",  "Freq", "Mode",
    "Code", "QTH",  "G.L.",       "Name", "Rem1", "Rem2", "QSL", "SND",  "RCV",
};

constexpr int kRingFirst = ctlCall;
constexpr int kRingSize = ctlRcv - ctlCall + 1;

}  // namespace

const CFormField* FindFormField(int control) {
    if (control < ctlNo || control > ctlRcv) return nullptr;
    return &kFields[static_cast<std::size_t>(control - ctlNo)];
}

std::string_view FormFieldName(int control) {
    if (control < ctlNo || control > ctlRcv) return {};
    return kFieldNames[static_cast<std::size_t>(control - ctlNo)];
}

bool IsRingField(int control) { return control >= ctlCall && control <= ctlRcv; }

int StepRing(int control, int step) {
    if (!IsRingField(control)) return 0;
    const int index = ((control - kRingFirst + step) % kRingSize + kRingSize) % kRingSize;
    return kRingFirst + index;
}

std::string_view FieldHintText(int control) {
    switch (control) {
        case ctlCall:
        case ctlPtbl:
        case ctlFreq:
        case ctlMode:
        case ctlRem1:
        case ctlRem2:
            return "↓でﾋｽﾄﾘｰを表示します";
        case ctlDate:
        case ctlTime:
            return "↓で現在の日時が入力されます";
        case ctlCode:
            return "↓でCODE選択ﾀﾞｲｱﾛｸﾞが開きます";
        default:
            return "";
    }
}

bool WantsInputMethodOpen(int control) {
    return control == ctlQth || control == ctlName || control == ctlRem1 || control == ctlRem2;
}

bool FieldAccepts(const CFormField& field, std::string_view utf8) {
    if (field.maxBytes != 0 && OrvCp932Length(utf8) > field.maxBytes) return false;
    if (field.input == FieldInput::digitsOnly) {
        for (const char c : utf8)
            if (c < '0' || c > '9') return false;
    }
    return true;
}

bool FieldTakesTyped(const CFormField& field, std::string_view inserted) {
    if (!field.asciiOnly) return true;
    for (const char c : inserted)
        if (c < 0x20 || c > 0x7E) return false;  // a UTF-8 lead or trail byte is negative
    return true;
}

std::string LimitFieldText(const CFormField& field, std::string_view utf8) {
    if (field.maxBytes == 0) return std::string(utf8);
    return OrvCutCp932(utf8, field.maxBytes);
}

namespace {

bool InsideCharacter(std::string_view text, std::size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

}  // namespace

std::optional<CFieldEdit> ApplyFieldEdit(const CFormField& field, std::string_view before,
                                         std::string_view after) {
    // The edit replaced what lies between the longest common front and back, each ending at a
    // whole character.
    std::size_t start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start]) ++start;
    while (start > 0 && (InsideCharacter(before, start) || InsideCharacter(after, start))) --start;
    std::size_t back = 0;
    while (back < before.size() - start && back < after.size() - start &&
           before[before.size() - 1 - back] == after[after.size() - 1 - back])
        ++back;
    while (back > 0 && (InsideCharacter(before, before.size() - back) ||
                        InsideCharacter(after, after.size() - back)))
        --back;
    const std::string_view head = after.substr(0, start);
    const std::string_view tail = after.substr(after.size() - back);
    std::string inserted(after.substr(start, after.size() - back - start));
    if (!FieldTakesTyped(field, inserted)) return std::nullopt;
    if (field.input == FieldInput::upperCase) {
        for (char& c : inserted)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    const bool toSuffix = field.control == ctlCall && inserted.find('/') != std::string::npos;
    if (field.maxBytes != 0 && !toSuffix && !inserted.empty()) {
        const std::size_t kept = OrvCp932Length(head) + OrvCp932Length(tail);
        std::string cut = kept < field.maxBytes ? OrvCutCp932(inserted, field.maxBytes - kept) : "";
        if (cut.empty()) return std::nullopt;
        inserted = std::move(cut);
    }
    // Cut to fit, so only its digits are still in question.
    if (field.input == FieldInput::digitsOnly && !FieldAccepts(field, inserted))
        return std::nullopt;
    CFieldEdit edit;
    edit.text.reserve(head.size() + inserted.size() + tail.size());
    edit.text.append(head).append(inserted).append(tail);
    edit.insertedStart = start;
    edit.insertedEnd = start + inserted.size();
    return edit;
}

int WorkSlotOfFunctionKey(int number, bool shift) {
    if (number < 1 || number > 20) return 0;
    return shift ? number + 20 : number;
}

int ControlOfFocusCommand(int command) {
    switch (command) {
        case 32777:
            return ctlCode;
        case 32778:
            return ctlCall;
        case 32779:
            return ctlPtbl;
        case 32780:
            return ctlDate;
        case 32781:
            return ctlMy;
        case 32782:
            return ctlFreq;
        case 32783:
            return ctlMode;
        case 32784:
            return ctlName;
        case 32785:
            return ctlQth;
        case 32786:
            return ctlGl;
        case 32787:
            return ctlRem1;
        case 32788:
            return ctlRem2;
        case 32789:
            return ctlTime;
        case 32790:
            return ctlHis;
        default:
            return 0;
    }
}

int FocusCommandOfAltLetter(char letter) {
    switch (letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter) {
        case 'C':
            return 32778;
        case 'P':
            return 32779;
        case 'D':
            return 32780;
        case 'T':
            return 32789;
        case 'H':
            return 32790;
        case 'Y':
            return 32781;
        case 'F':
            return 32782;
        case 'M':
            return 32783;
        case 'O':
            return 32777;
        case 'Q':
            return 32785;
        case 'G':
            return 32786;
        case 'N':
            return 32784;
        case 'R':
            return 32787;
        case 'E':
            return 32788;
        default:
            return 0;
    }
}

namespace {

constexpr CHistoryDrop kHistoryDrops[] = {
    {ctlListCall, ctlCall, ctlPtbl, ctlCall, +1}, {ctlListFreq, ctlFreq, ctlFreq, ctlFreq, -1},
    {ctlListMode, ctlMode, ctlMode, ctlMode, -1}, {ctlListRem1, ctlRem1, ctlRem1, ctlRem1, -1},
    {ctlListRem2, ctlRem2, ctlRem2, ctlRem2, -1},
};

}  // namespace

const CHistoryDrop* FindHistoryDrop(int list) {
    if (list < ctlListCall || list > ctlListRem2) return nullptr;
    return &kHistoryDrops[list - ctlListCall];
}

int HistoryListOfField(int control) {
    if (control == ctlPtbl) return ctlListCall;
    for (const CHistoryDrop& drop : kHistoryDrops)
        if (drop.field == control) return drop.list;
    return 0;
}
