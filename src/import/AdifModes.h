#pragma once

#include <optional>
#include <string>
#include <string_view>

// The modes of a log and of ADIF, in one table: each mode with its ADIF MODE and SUBMODE and,
// for the analog modes, the Japanese emission designator (CW and A1, SSB and A3J, FM and F3,
// AM and A3). A log writes a mode one of two ways, the ADIF name or the designator; modes
// without a designator (FT8, FT4, PSK31, RTTY, ...) are their ADIF names either way.

enum class ModeSpelling { adif, designator };

struct CAdifMode {
    std::string mode;
    std::string submode;
};

// The log's text of an ADIF MODE and SUBMODE in that spelling ("SSB" -> "A3J" or "SSB",
// "MFSK" + "FT4" -> "FT4"); a mode the table does not know is its SUBMODE, or else its MODE,
// in upper case.
std::string AdifModeToLog(std::string_view mode, std::string_view submode,
                          ModeSpelling spelling = ModeSpelling::designator);

// The ADIF MODE and SUBMODE of a mode of the log in either spelling ("A3J" and "SSB" -> "SSB",
// "FT4" -> "MFSK" + "FT4"); a mode the table does not know is written as it is, in upper case.
CAdifMode AdifModeFromLog(std::string_view logMode);

// Whether two modes of a log are one mode, however each is spelt ("CW" and "A1", "SSB", "A3J"
// and "J3E"): the same key. Empty for a mode left empty.
std::string AdifModeKey(std::string_view logMode);

// The spelling a mode of the log is written in; none for a mode that is the same either way
// (FT8) or that the table does not know.
std::optional<ModeSpelling> AdifModeSpellingOf(std::string_view logMode);

// The same mode in the other spelling, when the text is one of the two plain spellings of a
// mode the table knows ("CW" -> "A1" for designators); otherwise the text as it is.
std::string AdifRespellMode(std::string_view logMode, ModeSpelling spelling);

// The log's text of a mode as Hamlib names it, in that spelling ("USB" and "LSB" -> "A3J" or
// "SSB", "CWR" -> "A1" or "CW", "WFM" -> "F3" or "FM"). A data mode of the radio ("PKTUSB")
// does not say which one is run: the data mode the field holds now stays (FT8, PSK31, RTTY),
// and an empty field or one of another mode gets "FT8". None for a mode the log has no text
// for: the field is left as it is.
std::optional<std::string> AdifModeFromRig(std::string_view rigMode, ModeSpelling spelling,
                                           std::string_view current = {});

// Counts of a log's modes by the spelling they are written in.
struct CModeSpellingCount {
    long adif = 0;
    long designator = 0;

    void Add(std::string_view logMode, long rows);
};

// The spelling an import writes: the one most of the log's rows use; where neither leads (an
// empty log, or one of FT8 alone), the one most entries of the Mode history use; and where
// that is even too, the designators a new log's history starts with.
ModeSpelling AdifPresetSpelling(const CModeSpellingCount& rows, const CModeSpellingCount& history);
