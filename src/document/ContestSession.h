#pragma once

#include <functional>
#include <string>
#include <vector>

#include "contest/ContestEntrant.h"
#include "contest/ContestLog.h"
#include "toolkit/docview/UiServices.h"
#include "util/OrvDateTime.h"

class CDatabase;
class CQsoRecord;

// Contest mode: one contest's definition, its period and the operator's details, over the QSOs
// of the log that belong to it. The document asks it before and after each new QSO is stored;
// the entry form tells it what is typed. Outside contest mode there is no session and the form
// keeps its own rules.
class CContestSession {
public:
    CContestSession(CContestDefinition definition, COrvDateTime start, COrvDateTime end,
                    CContestEntrant entrant);

    // Reads the contest's QSOs already in the log (its period, REM2 naming it) into the index,
    // so that a contest started again goes on where it stopped. Throws the database's exception.
    void Load(CDatabase& database, const std::string& table);

    const CContestLog& Log() const { return m_log; }
    const CContestDefinition& Definition() const { return m_log.Definition(); }
    const COrvDateTime& Start() const { return m_start; }
    const COrvDateTime& End() const { return m_end; }
    const CContestEntrant& Entrant() const { return m_entrant; }
    void SetEntrant(CContestEntrant entrant) { m_entrant = std::move(entrant); }

    // The contest number the next QSO sends after its RST: the serial number counted up by
    // itself, and the operator's own number.
    std::string NextSentNumber() const;

    // What the form holds now (the call, frequency, mode and what was typed as the received
    // number): a duplicate, a new multiplier. Answers in microseconds; the listener hears of it.
    const CCallAnswer& Typed(const CQsoRecord& typed);
    const CCallAnswer& LastAnswer() const { return m_answer; }

    // Before a new QSO is stored: the QSO as the contest would log it, or the message that says
    // why it cannot be (the operator's typing stays on the form). A QSO outside the period is
    // not the contest's: it is stored as the form has it.
    struct CPrepared {
        bool contest = false;  // the QSO is the contest's
        std::string error;
        CContestQso qso;
    };
    CPrepared Prepare(const CQsoRecord& record) const;
    // Writes a prepared QSO into the record in the contest's columns.
    void Fill(const CPrepared& prepared, CQsoRecord& record) const;
    // After it was stored: scored, counted, and the listener told.
    void Stored(const CPrepared& prepared);

    // Told after every change of the score or of the answer for what is typed: the score pane
    // reads the session then. Not an update hint, so that the lists keep their caches.
    void SetListener(std::function<void()> listener) { m_listener = std::move(listener); }

private:
    void Notify() const {
        if (m_listener) m_listener();
    }

    CContestLog m_log;
    COrvDateTime m_start;
    COrvDateTime m_end;
    CContestEntrant m_entrant;
    CCallAnswer m_answer;
    std::function<void()> m_listener;
};

// The data of the dialog that starts contest mode: the definitions found in the program folder
// (and the messages of broken ones), the one chosen, the period and the operator's details.
class CContestStartModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "ContestStart";
    const char* Name() const override { return kName; }

    std::vector<CContestDefinition> definitions;
    std::vector<std::string> brokenDefinitions;
    int chosen = 0;
    std::vector<CContestEntrant> entrants;  // one per definition, as last kept for it
    std::string start;                      // "YYYY-MM-DD HH:MM", the log's own time
    std::string end;
    // What keeps the dialog's values from starting a contest, empty when nothing.
    std::string Check() const;
};

// The data of the dialog of the operator's details for the summary sheet and the Cabrillo
// header of the running contest.
class CContestEntrantModel final : public CDialogModel {
public:
    static constexpr const char kName[] = "ContestEntrant";
    const char* Name() const override { return kName; }
    std::string contestName;
    CContestEntrant entrant;
};
