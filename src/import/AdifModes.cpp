#include "import/AdifModes.h"

#include <array>

#include "import/ImportText.h"
#include "util/OrvText.h"

namespace {

// One mode: ADIF's MODE and SUBMODE ("" for the MODE alone) as export writes them, the log's
// text in ADIF's spelling, and the designator (nullptr for a mode that has none).
struct CModeRow {
    const char* mode;
    const char* submode;
    const char* adifName;
    const char* designator;
};

constexpr std::array<CModeRow, 21> kModes{{
    {"SSB", "", "SSB", "A3J"},
    {"CW", "", "CW", "A1"},
    {"FM", "", "FM", "F3"},
    {"AM", "", "AM", "A3"},
    {"RTTY", "", "RTTY", nullptr},
    {"FT8", "", "FT8", nullptr},
    {"MFSK", "FT4", "FT4", nullptr},
    {"MFSK", "JS8", "JS8", nullptr},
    {"MFSK", "FST4", "FST4", nullptr},
    {"MFSK", "Q65", "Q65", nullptr},
    {"PSK", "PSK31", "PSK31", nullptr},
    {"PSK", "PSK63", "PSK63", nullptr},
    {"PSK", "PSK125", "PSK125", nullptr},
    {"PSK", "QPSK31", "QPSK31", nullptr},
    {"JT65", "", "JT65", nullptr},
    {"JT9", "", "JT9", nullptr},
    {"SSTV", "", "SSTV", nullptr},
    {"OLIVIA", "", "OLIVIA", nullptr},
    {"DSTAR", "", "DSTAR", nullptr},
    {"DIGITALVOICE", "C4FM", "C4FM", nullptr},
    {"DIGITALVOICE", "DMR", "DMR", nullptr},
}};

// Other ways files write a mode of the table: older ADIF and the submodes of a mode.
struct CAdifAlias {
    const char* mode;
    const char* submode;
    std::size_t row;  // in kModes
};

constexpr std::array<CAdifAlias, 6> kAdifAliases{{
    {"SSB", "USB", 0},
    {"SSB", "LSB", 0},
    {"USB", "", 0},
    {"LSB", "", 0},
    {"CW", "PCW", 1},
    {"PSK", "BPSK31", 10},
}};

// Other texts a log holds for a mode of the table: the designators of the new notation, the
// sidebands. They are read, never written.
struct CLogAlias {
    const char* log;
    std::size_t row;
    const char* submode;  // what export writes beside the row's MODE
    ModeSpelling spelling;
};

constexpr std::array<CLogAlias, 9> kLogAliases{{
    {"J3E", 0, "", ModeSpelling::designator},
    {"USB", 0, "USB", ModeSpelling::adif},
    {"LSB", 0, "LSB", ModeSpelling::adif},
    {"A1A", 1, "", ModeSpelling::designator},
    {"F3E", 2, "", ModeSpelling::designator},
    {"A3E", 3, "", ModeSpelling::designator},
    {"F1B", 4, "", ModeSpelling::designator},
    {"F1", 4, "", ModeSpelling::designator},
    {"BPSK31", 10, "", ModeSpelling::adif},
}};

// Hamlib's modes, by the row of the log's mode they are (kDataRow for a data mode, which says no
// more than that it is one).
constexpr std::size_t kDataRow = static_cast<std::size_t>(-1);
constexpr std::size_t kFt8Row = 5;
struct CRigMode {
    const char* hamlib;
    std::size_t row;
};
constexpr std::array<CRigMode, 21> kRigModes{{
    {"USB", 0},
    {"LSB", 0},
    {"ECSSUSB", 0},
    {"ECSSLSB", 0},
    {"CW", 1},
    {"CWR", 1},
    {"FM", 2},
    {"WFM", 2},
    {"FMN", 2},
    {"AM", 3},
    {"AMS", 3},
    {"AMN", 3},
    {"SAM", 3},
    {"RTTY", 4},
    {"RTTYR", 4},
    {"C4FM", 19},
    {"PKTUSB", kDataRow},
    {"PKTLSB", kDataRow},
    {"PKTFM", kDataRow},
    {"PKTAM", kDataRow},
    {"PKTFMN", kDataRow},
}};

// A mode that rides on a radio's data setting: no designator, and not digital voice.
bool IsDataRow(const CModeRow& row) {
    return row.designator == nullptr && std::string_view(row.mode) != "DSTAR" &&
           std::string_view(row.mode) != "DIGITALVOICE";
}

const CModeRow* FindAdif(const std::string& m, const std::string& s) {
    for (const CModeRow& row : kModes)
        if (m == row.mode && s == row.submode) return &row;
    for (const CAdifAlias& alias : kAdifAliases)
        if (m == alias.mode && s == alias.submode) return &kModes[alias.row];
    return nullptr;
}

struct CLogFound {
    const CModeRow* row = nullptr;
    const char* submode = "";
    std::optional<ModeSpelling> spelling;
    bool plain = false;  // one of the two texts the row writes
};

CLogFound FindLog(const std::string& log) {
    for (const CModeRow& row : kModes) {
        if (row.designator != nullptr && log == row.designator)
            return {&row, row.submode, ModeSpelling::designator, true};
        if (log == row.adifName) {
            return {&row, row.submode,
                    row.designator != nullptr ? std::optional(ModeSpelling::adif) : std::nullopt,
                    true};
        }
    }
    for (const CLogAlias& alias : kLogAliases) {
        if (log == alias.log) {
            const CModeRow& row = kModes[alias.row];
            return {&row, *alias.submode != '\0' ? alias.submode : row.submode, alias.spelling,
                    false};
        }
    }
    return {};
}

std::string Normal(std::string_view text) { return OrvAsciiUpper(ImportTrim(text)); }

std::string LogText(const CModeRow& row, ModeSpelling spelling) {
    return spelling == ModeSpelling::designator && row.designator != nullptr ? row.designator
                                                                             : row.adifName;
}

}  // namespace

std::string AdifModeToLog(std::string_view mode, std::string_view submode, ModeSpelling spelling) {
    const std::string m = Normal(mode);
    const std::string s = Normal(submode);
    if (const CModeRow* row = FindAdif(m, s)) return LogText(*row, spelling);
    // A submode the table does not know of a mode it knows: the mode, not a name no one reads.
    if (!s.empty()) {
        if (const CModeRow* row = FindAdif(m, "")) return LogText(*row, spelling);
    }
    // A mode the table does not know, or none, beside a name that is one of the log's own
    // texts (a file that writes SUBMODE SSB without its MODE): that name in the log's spelling,
    // as it reads back after an export.
    return AdifRespellMode(s.empty() ? m : s, spelling);
}

CAdifMode AdifModeFromLog(std::string_view logMode) {
    const std::string log = Normal(logMode);
    const CLogFound found = FindLog(log);
    if (found.row == nullptr) return {log, ""};
    return {found.row->mode, found.submode};
}

std::string AdifModeKey(std::string_view logMode) {
    const std::string log = Normal(logMode);
    const CLogFound found = FindLog(log);
    if (found.row == nullptr) return log;
    return std::string(found.row->mode) + "/" + found.row->submode;
}

std::optional<ModeSpelling> AdifModeSpellingOf(std::string_view logMode) {
    return FindLog(Normal(logMode)).spelling;
}

std::string AdifRespellMode(std::string_view logMode, ModeSpelling spelling) {
    const CLogFound found = FindLog(std::string(logMode));
    if (found.row == nullptr || !found.plain) return std::string(logMode);
    return LogText(*found.row, spelling);
}

std::optional<std::string> AdifModeFromRig(std::string_view rigMode, ModeSpelling spelling,
                                           std::string_view current) {
    const std::string name = Normal(rigMode);
    for (const CRigMode& rig : kRigModes) {
        if (name != rig.hamlib) continue;
        if (rig.row != kDataRow) return LogText(kModes[rig.row], spelling);
        const CLogFound held = FindLog(Normal(current));
        if (held.row != nullptr && IsDataRow(*held.row)) return LogText(*held.row, spelling);
        return LogText(kModes[kFt8Row], spelling);
    }
    return std::nullopt;
}

void CModeSpellingCount::Add(std::string_view logMode, long rows) {
    const std::optional<ModeSpelling> spelling = AdifModeSpellingOf(logMode);
    if (spelling == ModeSpelling::adif) adif += rows;
    if (spelling == ModeSpelling::designator) designator += rows;
}

ModeSpelling AdifPresetSpelling(const CModeSpellingCount& rows, const CModeSpellingCount& history) {
    if (rows.adif != rows.designator)
        return rows.adif > rows.designator ? ModeSpelling::adif : ModeSpelling::designator;
    return history.adif > history.designator ? ModeSpelling::adif : ModeSpelling::designator;
}
