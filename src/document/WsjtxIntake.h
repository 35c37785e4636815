#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "import/AdifModes.h"
#include "store/QsoRecord.h"
#include "toolkit/docview/UiServices.h"
#include "wsjtx/WsjtxListener.h"
#include "wsjtx/WsjtxSettings.h"

class CKorvaneDoc;
class COrvProfile;

// The document's side of the live logging from WSJT-X, JTDX and their kin. The listener reads
// the datagrams on its own thread; here, on the GUI thread, each logged QSO becomes a row
// through the log's own store (the next number under the write lock, a QSO another program
// saved meanwhile not taken twice), and the log is read again keeping the form's place, so the
// QSO being typed stays where it is. One QSO comes more than once (QSO Logged, then Logged
// ADIF, then again from a relay): the repeats are counted, not stored, and the texts of QSO
// Logged, which alone carries Japanese whole, win over those of Logged ADIF. A QSO that cannot be
// stored is kept in a list the operator sees and stores again; nothing is dropped.
class CWsjtxIntake {
public:
    using SocketFactory = std::function<std::unique_ptr<IWsjtxSocket>()>;

    // A QSO waiting to be stored, and why it was not.
    struct CPending {
        CQsoRecord qso;
        std::string failure;
        // Held while an import holds the log in its transaction, which could still take it
        // back: stored by itself after the import, when the next message comes.
        bool waitingForImport = false;
        bool fromQsoLogged = false;
    };

    // How many recent QSOs are kept to know their repeats by.
    static constexpr std::size_t kRecentQsos = 256;

    explicit CWsjtxIntake(CKorvaneDoc& doc);
    ~CWsjtxIntake();
    CWsjtxIntake(const CWsjtxIntake&) = delete;
    CWsjtxIntake& operator=(const CWsjtxIntake&) = delete;

    // The program profile, where the settings are kept ("Korvane.ini"); not owned. Reads them
    // and listens when they say so.
    void SetProfile(COrvProfile* profile);
    // The socket each start listens on; the POSIX one by default.
    void SetSocketFactory(SocketFactory factory) { m_socketFactory = std::move(factory); }

    const CWsjtxSettings& Settings() const { return m_settings; }
    // Takes new settings: kept in the profile (a failure is shown, the settings still used),
    // and listening stopped, and started again when they say so.
    void Apply(const CWsjtxSettings& settings);
    // Listens (again) as the settings say; says in the status bar what came of it.
    void Start();
    void Stop();
    bool Listening() const { return m_listener && m_listener->Listening(); }
    // Why the port could not be had at the last start; empty when listening or off.
    const std::string& StartProblem() const { return m_startProblem; }

    // A message the listener read, on the GUI thread.
    void Take(const CWsjtxMessage& message);
    // A logged QSO mapped to a row; fromQsoLogged: its texts are QSO Logged's.
    void TakeQso(CQsoRecord qso, bool fromQsoLogged);
    // Stores every waiting QSO again; answers how many are still waiting.
    std::size_t Retry();
    const std::vector<CPending>& Pending() const { return m_pending; }
    // The log was closed or another opened: the repeats of the old one are no one's.
    void ForgetLog();

    long Stored() const { return m_stored; }
    long Repeats() const { return m_repeats; }
    // Messages of QSOs the import's mapping refused (no call sign, no date).
    long Refused() const { return m_refused; }
    long DatagramsRefused() const { return m_listener ? m_listener->Refused() : 0; }

private:
    struct CRecent {
        CQsoRecord qso;  // as stored, with its number
        bool fromQsoLogged = false;
    };
    enum class Outcome { stored, duplicate, failed };

    Outcome StoreRow(CQsoRecord& qso, std::string& failure);
    void KeepTheTextsOfQsoLogged(CRecent& recent, const CQsoRecord& qso);
    void LookUpStatusCall(const CWsjtxStatus& status);
    ModeSpelling LogSpelling();
    CRecent* FindRecent(const CQsoRecord& qso);
    void Remember(const CQsoRecord& qso, bool fromQsoLogged);

    CKorvaneDoc& m_doc;
    COrvProfile* m_profile = nullptr;
    SocketFactory m_socketFactory;
    CWsjtxSettings m_settings;
    std::unique_ptr<CWsjtxListener> m_listener;
    std::string m_startProblem;
    std::deque<CRecent> m_recent;
    std::vector<CPending> m_pending;
    std::optional<ModeSpelling> m_spelling;
    std::string m_lastStatusCall;
    long m_stored = 0;
    long m_repeats = 0;
    long m_refused = 0;
};
