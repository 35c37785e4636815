#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "contest/ContestDefinition.h"
#include "util/OrvDateTime.h"

class CQsoRecord;

// One QSO as a contest sees it.
struct CContestQso {
    COrvDateTime date;  // the log's own clock (Japan time)
    std::string call;   // with the portable suffix: "JA1ABC/1"
    std::string freq;
    std::string mode;
    std::string sentRst;
    std::string sent;  // the sent number after the RST: "10H", "001"
    std::string receivedRst;
    std::string received;  // the received number after the RST: "13H", "1001H"
};

// A contest QSO with what it scored, in the order it was logged.
struct CScoredQso {
    CContestQso qso;
    std::string band;
    std::string modeGroup;
    bool dupe = false;
    int points = 0;
    std::string multiplier;  // its multiplier, whether new or not
    bool newMultiplier = false;
};

struct CBandScore {
    std::string band;
    int qsos = 0;  // duplicates not counted
    int points = 0;
    int multipliers = 0;
};

// What a typed call and exchange would be, before anything is sent.
struct CCallAnswer {
    bool dupe = false;
    // Whether its exchange would be a new multiplier; none while the exchange does not read yet.
    std::optional<bool> newMultiplier;
    std::string multiplier;
    std::string band;  // empty when the frequency is not on a band of the contest
};

// The received or sent number read against the items of the definition: one value per item,
// or the message that says what is wrong.
struct CExchangeReading {
    std::vector<std::string> values;
    std::string error;  // empty when the number reads
};
CExchangeReading ReadExchange(const CContestDefinition& def,
                              const std::vector<EExchangeItem>& items, std::string_view text);
// The message for a signal report that is not RS (phone) or RST (CW), empty for a good one.
std::string CheckRst(std::string_view rst, bool cw);
// The prefix of a call sign as the WPX rule cuts it: "JA1ABC" -> "JA1", "9M2XX" -> "9M2";
// a one-digit portable suffix takes the place of the prefix's digit ("JA1ABC/3" -> "JA3").
std::string CallPrefix(std::string_view call);

// The contest's QSOs kept in memory with an index by duplicate key and the multipliers worked,
// so that a typed call is answered without asking the database, whatever the size of the log.
class CContestLog {
public:
    explicit CContestLog(CContestDefinition definition);

    const CContestDefinition& Definition() const { return m_def; }

    CCallAnswer Check(std::string_view call, std::string_view freq, std::string_view mode,
                      std::string_view received) const;
    // What keeps the QSO out of the contest, in words for the operator; empty when none.
    std::string Validate(const CContestQso& qso) const;
    // Adds a logged QSO and scores it (a QSO that does not validate still counts as logged,
    // with no points: the operator saved it).
    const CScoredQso& Add(const CContestQso& qso);
    void Clear();

    const std::vector<CScoredQso>& Qsos() const { return m_qsos; }
    std::vector<CBandScore> Bands() const;
    int QsoCount() const;
    int TotalPoints() const { return m_points; }
    int TotalMultipliers() const;
    long long Score() const;
    // The serial number the next QSO sends: one above the largest sent so far.
    int NextSerial() const { return m_lastSerial + 1; }
    std::string SerialText(int serial) const;

private:
    std::string DupeKey(const std::string& call, const std::string& band,
                        const std::string& modeGroup) const;
    std::optional<std::string> MultiplierOf(const std::string& call,
                                            const std::string& received) const;

    CContestDefinition m_def;
    std::vector<CScoredQso> m_qsos;
    std::unordered_map<std::string, int> m_dupes;
    std::map<std::string, std::set<std::string>> m_multipliers;  // band ("" when not per band)
    std::map<std::string, CBandScore> m_bands;
    int m_points = 0;
    int m_lastSerial = 0;
};

// Where a contest QSO lives in the 17 columns of the log: HIS the sent RST, MY the received
// RST, CODE the received JCC/JCG code when the received number holds one, REM1 the rest of the
// received number, REM2 the contest's id, a blank and the sent number ("ALLJA 10H").
void StoreContestQso(const CContestDefinition& def, const CContestQso& qso, CQsoRecord& record);
// The contest QSO a stored row holds, when its REM2 names this contest.
std::optional<CContestQso> ReadContestQso(const CContestDefinition& def, const CQsoRecord& record);
// The received number as the operator has typed it on the form: the code and the rest of the
// number together, or the rest alone when it starts with a digit itself.
std::string ReceivedNumberOf(const CContestDefinition& def, std::string_view code,
                             std::string_view rem1);
