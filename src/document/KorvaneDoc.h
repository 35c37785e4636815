#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/DialogModels.h"
#include "document/SearchCondition.h"
#include "form/History.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/Database.h"
#include "toolkit/docview/Document.h"
#include "toolkit/docview/UiServices.h"
#include "util/Exception.h"

class CContestSession;
class CWsjtxIntake;

// The single document: one log's settings, its connection and log recordset, the current
// position, the 41 QSO slots, the default QSO, histories, fonts, options and the five search
// conditions. Views call its operations; it tells them what changed through update hints.
class CRigIntake;

class CKorvaneDoc : public CDocument {
public:
    static constexpr int kWorkSlots = 40;
    static constexpr int kSearches = 5;
    // Rows deleted between two progress texts.
    static constexpr std::size_t kRowsPerDeleteStep = 500;

    enum FontIndex { fontLogList, fontQsoList, fontCodeList, fontSearchSql, fontCount };
    // The four histories (form/History.h), also as CKorvaneDoc::historyCall and so on.
    using HistoryIndex = ::HistoryIndex;
    using enum ::HistoryIndex;

    struct CFontSetting {
        std::string name;
        int size = 0;  // tenths of a point
    };

    CKorvaneDoc();
    ~CKorvaneDoc() override;

    // The name of a new log's settings file: "%s.krv" with the call sign, the characters a file
    // name cannot hold replaced by "_" ("JA1ABC/1" -> "JA1ABC_1.krv").
    static std::string SettingsFileName(std::string_view call);

    // The folder the default data source of a new log lies in.
    void SetProgramFolder(std::string folder) { m_programFolder = std::move(folder); }
    const std::string& ProgramFolder() const { return m_programFolder; }

    // New, open, save, close. Each answers true on success.
    bool OnNewDocument();
    bool OnOpenDocument(const std::string& path);
    // Lets the database begin reading the log of that settings file ahead, in the order the
    // log will be opened in (SetLogOrder), on a thread of its own, while the program does
    // something else before OnOpenDocument opens it: the window is built in the time. Reads
    // nothing but the settings file here and asks nothing.
    // A relative database name is taken in folder (the program folder) when one is given, as
    // the connection will take it once the program has entered that folder.
    static void ReadLogAhead(const std::string& path, const std::string& order,
                             const std::string& folder = {});
    bool OnSaveDocument(const std::string& path);
    // Saves before the log is closed or replaced: to its path when that file can be written,
    // else to a name the operator chooses; false when the operator cancels.
    bool SaveModified();
    // Closing, replacing or leaving an open log writes its settings without asking, modified or
    // not (SaveModified); without an open log there is nothing to write. False: cancelled.
    bool SaveBeforeClosing();
    // Before the main window closes: asks when a slot holds unsaved edits; false keeps it open.
    bool CanCloseFrame();
    // Before another log replaces this one (new, open): asks when a work slot holds a QSO typed
    // and not saved; false keeps the log and its slots.
    bool CanDiscardWorkSlots();
    // Whether a log is open: its table is there to store into.
    bool IsLogOpen() const { return m_pLogSet != nullptr; }
    // The last connection failed because the operator cancelled the password question.
    bool PasswordCancelled() const { return m_passwordCancelled; }
    void DeleteContents();

    // Connection and log table; 0 on success, 1 on failure (reported).
    int Connect();
    int OpenLogTable();
    void Disconnect();
    // The connection to the database was lost (the server restarted or went away) and has not
    // been made again yet: the operator's next action makes it again before it goes on.
    bool ConnectionLost() const { return m_connectionLost; }

    // Positions: 1 to N the rows of the log recordset, N + 1 to N + 40 the work slots.
    int CurrentSlot() const {
        return m_nPosition > m_nRows ? static_cast<int>(m_nPosition - m_nRows) : 0;
    }
    void MoveTo(long position, IView* sender = nullptr);
    void GoToWorkSlot(int slot);
    void ResetCurrent();
    void LoadCurrent();
    int StoreQso(CQsoRecord& record);
    // Deletes the rows at these positions (ascending) in one transaction, a few hundred rows a
    // statement, counting down the rows left in the status bar after each step.
    void DeleteRows(const std::vector<long>& positions);
    // The current slot's QSO becomes the default QSO (command 32776).
    void MakeDefault(const CQsoRecord& record);

    // Search conditions.
    void SetSearch(int index, std::string_view caption, std::string_view sql, int capture,
                   int autoSearch, std::string_view sound);
    void RunSearches(const CQsoRecord& record);
    void RunSearch(int index, const CQsoRecord& record);
    void RunFifthSearch(const CQsoRecord& record);
    void CloseSearches();

    // Runs one statement on the log's connection (no result set); a transaction it leaves open
    // is ended (EndStatementTransaction); then requery, count, hint. 0 on success, 1 when the
    // database refused it (reported).
    int ExecuteDirectSql(std::string_view sql);
    // Reads the log again and counts it, keeping the current place (a work slot, a stored
    // row) as what it was; then hint 7. Every path that changes the row count ends here.
    void RequeryLog();
    // Ends a transaction a statement of the operator began and left open: asks whether to
    // commit it, rolls it back otherwise (and when the commit fails), and says what was done.
    void EndStatementTransaction();
    // Shows an import dialog inside one transaction: OK commits, anything else rolls back.
    int RunImportFrame(CDialogModel& dialog);
    // The ADIF export dialog over the log (command ID_FILE_EXPORT_ADIF), offering the rows
    // selected in the log list.
    void ExportAdif();
    // The choice of rows to print and then the print or its preview (印刷, 印刷ﾌﾟﾚﾋﾞｭｰ).
    void PrintLog(bool preview);
    // The award tables of the log in their window; a database failure is reported.
    void ShowAwardTables();
    // Lists the log's QSOs that meet the condition (an award cell's) in the result pane.
    void ListQsos(const std::string& condition);
    CKorvaneSet* ListedQsos() const { return m_listed.get(); }

    // Contest mode (document/ContestCommands.cpp): the running contest, none outside it. The
    // start dialog begins it on the log's QSOs of its period, StoreQso asks it about each new
    // QSO; stopping it, or closing the log, ends it.
    CContestSession* Contest() const { return m_contest.get(); }
    void StartContest();
    void StopContest();
    void EditContestEntrant();
    void ExportContestFile(bool cabrillo);

    // The rows selected in the log list, as 1-based positions of the log recordset, ascending:
    // the log list names where the document asks, for the commands that take them. Without a
    // source, none.
    using SelectionSource = std::function<std::vector<long>()>;
    void SetLogSelection(SelectionSource source) { m_logSelection = std::move(source); }
    std::vector<long> LogSelection() const {
        return m_logSelection ? m_logSelection() : std::vector<long>();
    }
    // The rows the result pane shows (a search's or the listed QSOs), which the pane names
    // where the document asks; with its caption. Without a source, none.
    struct CShownRows {
        CKorvaneSet* rows = nullptr;
        std::string caption;
    };
    using ShownRowsSource = std::function<CShownRows()>;
    void SetShownRows(ShownRowsSource source) { m_shownRows = std::move(source); }
    CShownRows ShownRows() const { return m_shownRows ? m_shownRows() : CShownRows{}; }

    // Commands: what a menu item shows, and carrying one out (false when not handled here).
    // Each feature handles its own in a table of its unit (document/DocCommands.h).
    CCommandState GetCommandState(int command) const;
    bool OnCommand(int command);
    bool OnMove(int command);
    // Whether the log has a row to show, and whether its cursor also moves backwards.
    bool IsLogBrowsable() const;
    bool CanScrollLog() const;

    // The radio: its settings, its link and what its readings write into the work slots.
    CRigIntake& Rig() { return *m_rig; }
    const CRigIntake& Rig() const { return *m_rig; }

    // State the views read.
    long RowCount() const { return m_nRows; }
    long Position() const { return m_nPosition; }
    CQsoRecord& Slot(int index) { return m_slots[static_cast<std::size_t>(index)]; }
    const CQsoRecord& Slot(int index) const { return m_slots[static_cast<std::size_t>(index)]; }
    CQsoRecord& CurrentRecord() { return Slot(CurrentSlot()); }
    int LastWorkSlot() const { return m_lastWorkSlot; }
    CDatabase* GetDatabase() const { return m_pDatabase.get(); }
    CKorvaneSet* GetLogSet() const { return m_pLogSet.get(); }
    // The sort the log recordset opens with (its m_strSort; empty: the table's own order). The
    // log list that re-sorts every log it is given names its order here, so that opening a log
    // builds the order once.
    void SetLogOrder(std::string sort) { m_logOrder = std::move(sort); }
    const std::string& LogOrder() const { return m_logOrder; }
    CSearchCondition& Search(int index) { return m_searches[static_cast<std::size_t>(index)]; }
    // The live logging from WSJT-X and its kin (document/WsjtxIntake.h).
    CWsjtxIntake& Wsjtx() const { return *m_wsjtx; }

    // The log's settings. The flags are kept as the settings file holds them.
    const std::string& ConnectString() const { return m_strConnect; }
    void SetConnectString(std::string connect) { m_strConnect = std::move(connect); }
    // The own call sign, which names the QSO table.
    const std::string& Call() const { return m_strCall; }
    void SetCall(std::string call) { m_strCall = std::move(call); }
    CQsoRecord& DefaultQso() { return m_defaultQso; }
    const CQsoRecord& DefaultQso() const { return m_defaultQso; }
    std::array<CFontSetting, fontCount>& Fonts() { return m_fonts; }
    const std::array<CFontSetting, fontCount>& Fonts() const { return m_fonts; }
    CHistoryList& History(HistoryIndex index) { return m_histories[index]; }
    const CHistoryList& History(HistoryIndex index) const { return m_histories[index]; }
    // Whether the history keeps its order when an entry is taken from it (its "Fix" key).
    int HistoryFixed(HistoryIndex index) const { return m_historyFix[index]; }
    void SetHistoryFixed(HistoryIndex index, int fixed) { m_historyFix[index] = fixed; }
    int ImeControl() const { return m_imeControl; }
    void SetImeControl(int on) { m_imeControl = on; }
    int NoBeforeCheck() const { return m_noBeforeCheck; }
    void SetNoBeforeCheck(int on) { m_noBeforeCheck = on; }
    // The window of the ADIF import's duplicate check, in minutes, as the operator last set it.
    int AdifDuplicateMinutes() const { return m_adifDuplicateMinutes; }
    void SetAdifDuplicateMinutes(int minutes);
    int BackgroundType() const { return m_bgType; }
    int BackgroundStart() const { return m_bgStart; }
    int BackgroundEnd() const { return m_bgEnd; }
    void SetBackground(int type, int start, int end) {
        m_bgType = type;
        m_bgStart = start;
        m_bgEnd = end;
    }

    // The settings file: every key in its order (write), the keys before the connection and
    // those after it (read).
    void ReadSettings(const std::string& path);
    void ReadSearchSettings(const std::string& path);
    void WriteSettings(const std::string& path);
    // The values a new log starts with: its settings, and its five search conditions.
    void SetNewLogValues();
    void SetNewLogSearches();

private:
    struct CSettingKey;
    // The connection string and the call sign (the log's table) of a settings file, as
    // ReadSettings reads them.
    static void ReadLogSource(const std::string& path, std::string& connect, std::string& call);
    // Every key of the settings file in the order a save writes them.
    static std::span<const CSettingKey> SettingKeys();
    std::string& SettingText(const CSettingKey& key);
    int& SettingInt(const CSettingKey& key);

    // After a lost connection: drops what went with it and makes the connection, the log
    // recordset and the search results again, the password asked only when none is held; the
    // slots, the place and the settings stay. False, with the reason, while the server is still
    // away (ConnectionLost then stays true).
    bool Reconnect(std::string& failure);
    // Makes a lost connection again before an action; false when that failed, after telling the
    // operator that what failed (a sentence without its "。") was not done and what was kept.
    bool EnsureConnection(std::string_view failed, std::string_view kept);
    // Whether a failure is a lost connection; notes it so that the next action connects again.
    bool NoteIfConnectionLost(const CException& e);
    // Tells that an action failed because the connection was lost, whether it was made again.
    void ReportConnectionLost(std::string_view failed, std::string_view kept, bool reconnected,
                              std::string_view reason) const;

    // Asks the question when a slot from firstSlot on holds unsaved edits; true to go on.
    bool ConfirmDroppingEdits(int firstSlot, const char* question);
    // Shows the database's message, with password (the one just tried, if any) hidden.
    void ReportDbError(const CException& e, std::string_view password = {}) const;
    // A failure of Connect: reported, or kept for Reconnect.
    void ConnectFailed(const CException& e, std::string_view password) const;
    // Tells what failed and what was kept or undone, in the operator's words, naming a lock
    // another program held; the engine's own message follows for the details.
    void ReportFailure(const CException& e, std::string_view failed, std::string_view kept) const;

    std::string m_strConnect;
    std::string m_strCall;
    CQsoRecord m_defaultQso;
    std::array<CFontSetting, fontCount> m_fonts;
    std::array<CHistoryList, historyCount> m_histories;
    // Set from the settings table, by the constructor as for a new log.
    std::array<int, historyCount> m_historyFix{};
    int m_imeControl = 0;
    int m_noBeforeCheck = 0;
    int m_adifDuplicateMinutes = 0;
    int m_bgType = 0;
    int m_bgStart = 0;
    int m_bgEnd = 0;

    std::string m_programFolder;
    // The passwords the operator typed while the program runs, by the stored connection string
    // they go with; never written anywhere.
    std::map<std::string, std::string> m_passwords;
    // A new log is being made: its database file may be made too, an existing log's may not.
    bool m_makingLog = false;
    bool m_connectionLost = false;
    // While Reconnect connects: where Connect puts its failure instead of a message box.
    std::string* m_connectFailure = nullptr;
    bool m_passwordCancelled = false;
    std::unique_ptr<CDatabase> m_pDatabase;
    std::unique_ptr<CKorvaneSet> m_pLogSet;
    std::string m_logOrder;
    SelectionSource m_logSelection;
    ShownRowsSource m_shownRows;
    std::unique_ptr<CKorvaneSet> m_listed;
    long m_nRows = 0;
    long m_nPosition = 0;
    std::array<CQsoRecord, 1 + kWorkSlots> m_slots;
    int m_lastWorkSlot = 1;
    std::array<CSearchCondition, kSearches> m_searches;
    std::unique_ptr<CContestSession> m_contest;
    // Last, so that the radio links stop before the slots and the log they write into go.
    std::unique_ptr<CRigIntake> m_rig;
    std::unique_ptr<CWsjtxIntake> m_wsjtx;
};
