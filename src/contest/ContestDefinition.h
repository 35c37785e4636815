#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One contest's rules as its definition file states them: the bands and mode groups it takes,
// the exchange sent and received after the signal report, how a QSO scores, what a multiplier
// is and what makes a duplicate. The program folder holds one file per contest (extension
// ".kcd", CP932, INI form); nothing about a particular contest is written into the code.

// One part of a contest number after the RST.
enum class EExchangeItem {
    Prefecture,  // a JARL prefecture or Hokkaido sub-prefecture number, from the list "Areas"
    CityCode,    // a JCC or JCG code, digits of a length in "CodeLength"
    Area,        // either of the two above (a station sends the one its rules give it)
    Power,       // one letter of "PowerLetters"
    Serial,      // a serial number, sent with "SerialWidth" digits and counted up by itself
    Age,         // the operator's age, two digits
};

enum class EMultiplierKind {
    None,        // the score is the sum of the points
    Exchange,    // the received exchange item named by "Multiplier"
    CallPrefix,  // the prefix of the call sign as the WPX rule cuts it (JA1, 9M2, A61)
};

enum class EDupeRule {
    BandMode,  // the same call on the same band and mode group counts once
    Band,      // the same call on the same band counts once, whatever the mode
    Contest,   // the same call counts once in the whole contest
};

struct CModeGroup {
    std::string name;                // as the log sheets write it: "CW", "SSB", "FM", "PH"
    std::vector<std::string> modes;  // the log's spellings of it, upper case ("A1", "CW")
};

struct CContestDefinition {
    std::string id;    // the file name without its extension: "ALLJA"
    std::string name;  // "ALL JAコンテスト"
    std::string cabrilloName;
    bool utc = false;                // the log sheets give UTC rather than the log's own Japan time
    std::vector<std::string> bands;  // band labels as the log sheet writes them: "3.5", "430"
    std::vector<CModeGroup> modeGroups;
    std::vector<EExchangeItem> sent;
    std::vector<EExchangeItem> received;
    std::vector<int> areas;  // the valid prefecture and sub-prefecture numbers
    int codeMinDigits = 4;
    int codeMaxDigits = 6;
    std::string powerLetters;
    int serialWidth = 3;
    int points = 1;
    std::map<std::string, int> bandPoints;  // band label -> points, beside the plain "Points"
    EMultiplierKind multiplierKind = EMultiplierKind::None;
    EExchangeItem multiplierItem = EExchangeItem::Area;
    bool multiplierPerBand = true;
    EDupeRule dupeRule = EDupeRule::BandMode;
    std::string oath;  // the oath of the E-LOG summary sheet
    std::string note;  // what the rules say that the program does not decide

    // The band label of a frequency text, when the contest takes that band.
    std::optional<std::string> BandOf(std::string_view frequency) const;
    // The mode group of a mode as the log spells it, when the contest takes that mode.
    const CModeGroup* ModeGroupOf(std::string_view mode) const;
    int PointsOn(const std::string& band) const;
    bool HasSerial() const;
};

// Reads a definition from the text of its file (CP932 bytes). A broken definition throws
// COrvException with a message naming the file, the line and what is wrong.
CContestDefinition ReadContestDefinition(std::string_view cp932Text, std::string_view fileName);

// The definitions shipped with the program: file name and UTF-8 text.
struct CShippedContest {
    const char* fileName;
    const char* text;
};
const std::vector<CShippedContest>& ShippedContests();

// Writes each shipped definition that the folder does not hold yet (an operator's edited file
// is never replaced). Throws CFileException when a file cannot be written.
void WriteShippedContests(const std::string& folder);

// Every definition in the folder, in the order of their names; a broken one is left out and its
// message added to errors.
std::vector<CContestDefinition> LoadContestDefinitions(const std::string& folder,
                                                       std::vector<std::string>& errors);

// The band label of a band index of form/Bands ("1.9" ... "10G"); empty for 0.
std::string BandLabelOfIndex(int bandIndex);
