#include "document/KorvaneDoc.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "document/ContestSession.h"
#include "document/DocCommands.h"
#include "document/RigIntake.h"
#include "document/Startup.h"
#include "document/WsjtxIntake.h"
#include "export/AdifExportModel.h"
#include "form/Background.h"
#include "form/History.h"
#include "import/AdifImport.h"
#include "toolkit/db/ConnectPassword.h"
#include "toolkit/db/ConnectString.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/DbEngine.h"
#include "toolkit/db/odbc/OdbcSources.h"
#include "toolkit/docview/CommandIds.h"
#include "toolkit/docview/Messages.h"
#include "util/OrvPath.h"
#include "util/OrvString.h"
#include "util/OrvText.h"

// ---------------------------------------------------------------------------------------------
// Welcome dialog data

// The folder is the operator's: a ";" in it must not end the value.
std::string CWelcomeModel::DefaultConnectString(std::string_view programFolder) {
    const std::string folder(programFolder);
    return OrvFormat("ODBC;Driver={SQLite3};Database=%s;DefaultDir=%s;",
                     CConnectString::QuoteValue(folder + "/Korvane.db"),
                     CConnectString::QuoteValue(folder));
}

std::string CWelcomeModel::FileDsnConnectString(std::string_view dsnPath) {
    return OrvFormat("ODBC;FILEDSN=%s", CConnectString::QuoteValue(OrvGetFullPath(dsnPath)));
}

void CWelcomeModel::SetCallSign(std::string_view text) { callSign = OrvAsciiUpper(text); }

// ---------------------------------------------------------------------------------------------
// Life of a log

CKorvaneDoc::CKorvaneDoc()
    : m_rig(std::make_unique<CRigIntake>(*this)), m_wsjtx(std::make_unique<CWsjtxIntake>(*this)) {
    // First of the views: a work slot takes the radio's reading before the form shows it.
    AddView(m_rig.get());
    SetNewLogValues();
}

std::string CKorvaneDoc::SettingsFileName(std::string_view call) {
    // A portable call sign holds "/"; the log may also be copied to Windows, whose file names
    // cannot hold these either.
    std::string name(call);
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    }
    return name + ".krv";
}

CKorvaneDoc::~CKorvaneDoc() {
    m_wsjtx->Stop();
    RemoveView(m_rig.get());
    m_rig.reset();
    for (CSearchCondition& search : m_searches) search.ReleaseResults();
    m_pLogSet.reset();
    m_pDatabase.reset();
}

void CKorvaneDoc::ReportDbError(const CException& e, std::string_view password) const {
    OrvMessage("%s", HidePassword(DbErrorWithCause(e), password));
}

void CKorvaneDoc::ConnectFailed(const CException& e, std::string_view password) const {
    if (m_connectFailure != nullptr)
        *m_connectFailure = HidePassword(e.ErrorMessage(), password);
    else
        ReportDbError(e, password);
}

void CKorvaneDoc::ReportFailure(const CException& e, std::string_view whatFailed,
                                std::string_view whatKept) const {
    const std::string failed(whatFailed);
    const std::string kept(whatKept);
    const auto* db = dynamic_cast<const CDBException*>(&e);
    if (db != nullptr && db->IsLocked())
        OrvMessage(
            "他のﾌﾟﾛｸﾞﾗﾑがログに書き込んでいるため、%s。\n%s\n"
            "しばらくしてからもう一度試してください。\n\n%s",
            failed, kept, e.ErrorMessage());
    else
        OrvMessage("%s。\n%s\n\n%s", failed, kept, DbErrorWithCause(e));
}

void CKorvaneDoc::DeleteContents() {
    UpdateAllViews(nullptr, HintLeaveRecord, m_nRows);
    m_nRows = 0;
    m_nPosition = 0;
    for (CQsoRecord& slot : m_slots) slot.Reset();
    UpdateAllViews(nullptr, HintRecordCount, 0);
    m_wsjtx->ForgetLog();
    m_contest.reset();
    Disconnect();
}

bool CKorvaneDoc::OnNewDocument() {
    DeleteContents();

    CWelcomeModel welcome;
    welcome.dataSource = CWelcomeModel::DefaultConnectString(
        m_programFolder.empty() ? OrvGetCurrentDir() : m_programFolder);
    // A server that refuses, or a password question cancelled, goes back to the dialog with
    // what was typed, to be mended there.
    for (;;) {
        if (UiServices().ShowDialog(welcome) != IDOK) return false;

        // The settings file is named after the call sign: a log of that call sign may have one
        // already, with its histories, searches and fonts, which a new log would write over.
        const std::string fileName = SettingsFileName(welcome.callSign);
        const std::string path = OrvGetFullPath(fileName);
        if (OrvFileExists(path) &&
            OrvMessageBox(mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2,
                          "%s は既にあります。\n上書きしてもよろしいですか？", fileName) != IDYES)
            return false;

        m_strCall = welcome.callSign;
        m_strConnect = welcome.dataSource;
        SetModifiedFlag(true);
        // The path enters the recent files once the settings file is written (OnSaveDocument).
        SetPathName(path, false);
        SetNewLogValues();

        m_makingLog = true;
        const bool connected = Connect() == 0;
        const bool opened = connected && OpenLogTable() == 0;
        m_makingLog = false;
        if (opened) break;
        if (connected) return false;
    }

    SetNewLogSearches();

    if (!OnSaveDocument(GetPathName())) return false;
    MoveTo(m_nRows + 1);
    return true;
}

bool CKorvaneDoc::OnOpenDocument(const std::string& path) {
    DeleteContents();
    SetModifiedFlag(false);
    // An opened log enters the recent files once it has opened.
    SetPathName(OrvGetFullPath(path), false);

    ReadSettings(path);
    for (CQsoRecord& slot : m_slots) slot.CopyFrom(m_defaultQso);

    if (Connect() != 0 || OpenLogTable() != 0) return false;
    ReadSearchSettings(path);
    MoveTo(m_nRows + 1);
    SetModifiedFlag(true);
    // A log whose settings file is missing opens with defaults; its file is written, and the
    // path remembered, when it is closed.
    SetPathName(GetPathName(), OrvFileExists(GetPathName()));
    return true;
}

bool CKorvaneDoc::OnSaveDocument(const std::string& path) {
    try {
        WriteSettings(path);
    } catch (const CException& e) {
        OrvMessage("%s", e.ErrorMessage());
        return false;
    }
    SetPathName(OrvGetFullPath(path));
    SetModifiedFlag(false);
    return true;
}

bool CKorvaneDoc::SaveModified() {
    std::string path = GetPathName();
    OrvFileAttributes attributes;
    const bool exists = !path.empty() && OrvFileExists(path, &attributes);
    const bool writable = exists && !attributes.directory && ::access(path.c_str(), W_OK) == 0;
    if (!writable) {
        FileDialogRequest request;
        request.title = "名前を付けて保存";
        request.initialPath = path.empty() ? SettingsFileName(m_strCall) : path;
        request.defaultSuffix = "krv";
        request.filters = {kLogFileFilter};
        const auto chosen = UiServices().ChooseSaveFile(request);
        if (!chosen) return false;
        path = *chosen;
    }
    return OnSaveDocument(path);
}

bool CKorvaneDoc::SaveBeforeClosing() {
    UpdateAllViews(nullptr, HintStoreForm, 0);
    return !m_pLogSet || SaveModified();
}

bool CKorvaneDoc::ConfirmDroppingEdits(int firstSlot, const char* question) {
    // The form's live state first: what is being typed is in no slot yet.
    UpdateAllViews(nullptr, HintStoreForm, 0);
    for (int slot = firstSlot; slot <= kWorkSlots; ++slot) {
        if (Slot(slot).modified != 0)
            return OrvMessageBox(mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2, "%s", question) ==
                   IDYES;
    }
    return true;
}

bool CKorvaneDoc::CanDiscardWorkSlots() {
    return ConfirmDroppingEdits(1, "編集中のデータがありますが破棄しますか？");
}

bool CKorvaneDoc::CanCloseFrame() {
    return ConfirmDroppingEdits(0, "編集中のデータがありますが終了しますか？");
}

// ---------------------------------------------------------------------------------------------
// Connection and log table

namespace {

// The status bar while a connection to a server is made.
constexpr const char* kConnectingText = "データベースに接続しています…";

// An existing log's connection string for the built-in engine (and the SQLite ODBC driver):
// a database file that is gone is reported, not made anew and empty.
std::string WithoutCreating(const std::string& connect) {
    const CConnectString parsed = CConnectString::Parse(connect);
    if (!parsed.NamesBuiltInSqlite() || parsed.Has("NoCreat")) return connect;
    return connect + (connect.empty() || connect.back() == ';' ? "" : ";") + "NoCreat=1;";
}

}  // namespace

void CKorvaneDoc::ReadLogAhead(const std::string& path, const std::string& order,
                               const std::string& folder) {
    std::string connect;
    std::string call;
    ReadLogSource(path, connect, call);
    if (connect.empty() || call.empty()) return;
    if (!folder.empty() && !CConnectString::Parse(connect).Has("DefaultDir"))
        connect += (connect.back() == ';' ? "" : ";") + std::string("DefaultDir=") + folder + ";";
    DbWalkKeysAhead(WithoutCreating(connect),
                    CRecordset::StatementOf(CKorvaneSet::SelectAllStatement(call), {}, order));
}

int CKorvaneDoc::Connect() {
    if (m_pDatabase) return 0;
    m_passwordCancelled = false;
    const bool choosing = m_strConnect.empty();
    std::string given;
    if (choosing) {
        // No data source yet: the operator picks one, and the log keeps what was picked, not
        // what the driver completed: a DSN's settings stay the DSN's, to be changed there.
        const auto chosen = UiServices().ChooseDataSource();
        if (!chosen) return 1;
        given = *chosen;
    } else {
        given = m_makingLog ? m_strConnect : WithoutCreating(m_strConnect);
    }
    // A password typed into the string (or left in an older settings file) goes no further
    // than memory; the log keeps the string without it.
    const std::string stored = ConnectWithoutPassword(choosing ? given : m_strConnect);
    std::string password = ConnectPassword(given);
    if (password.empty()) {
        const auto known = m_passwords.find(stored);
        if (known != m_passwords.end()) password = known->second;
    }
    for (;;) {
        auto database = std::make_unique<CDatabase>();
        try {
            const std::string attempt =
                password.empty() ? given : ConnectWithPassword(given, password);
            // A server may take seconds to answer, or never: the window goes on painting
            // meanwhile. The built-in engine opens a file at once.
            if (CConnectString::Parse(given).NamesBuiltInSqlite())
                database->OpenEx(attempt);
            else
                UiServices().RunWhileWaiting(kConnectingText, [&] { database->OpenEx(attempt); });
            if (!database->IsOpen()) return 1;
            m_strConnect = stored;
            if (choosing) SetModifiedFlag(true);
            // A password the driver took from its own store is not ours to keep.
            if (!password.empty()) m_passwords[m_strConnect] = password;
            m_pDatabase = std::move(database);
            CExtRecordset::SetCurrentConnect(
                password.empty() ? m_strConnect : ConnectWithPassword(m_strConnect, password));
            return 0;
        } catch (const CDBException& e) {
            if (!NeedsPassword(e)) {
                ConnectFailed(e, password);
                return 1;
            }
            CPasswordModel ask;
            ask.dataSource = ConnectWithoutPassword(given);
            ask.user = ConnectUser(given);
            ask.failure = HidePassword(e.ErrorMessage(), password);
            if (UiServices().ShowDialog(ask) != IDOK) {
                if (m_connectFailure != nullptr) *m_connectFailure = ask.failure;
                m_passwordCancelled = true;
                return 1;
            }
            // An empty answer goes to the driver too: its refusal asks again, with its words.
            password = ask.password;
        } catch (const CException& e) {
            ConnectFailed(e, password);
            return 1;
        }
    }
}

int CKorvaneDoc::OpenLogTable() {
    if (m_pLogSet) return 0;
    if (!m_pDatabase) return 1;
    for (;;) {
        auto logSet = std::make_unique<CKorvaneSet>(m_pDatabase.get());
        logSet->m_strSort = m_logOrder;
        std::string failure;
        try {
            logSet->OpenLog(m_strCall);
            m_pLogSet = std::move(logSet);
            m_nRows = m_pLogSet->CountRows();
            m_nPosition = m_nRows + 1;
            LoadCurrent();
            return 0;
        } catch (const CDBException& e) {
            if (e.m_nRetCode != SQL_ERROR) {
                ReportDbError(e);
                return 1;
            }
            failure = e.ErrorMessage();
        } catch (const CException& e) {
            ReportDbError(e);
            return 1;
        }
        // The general error is what a missing table gives, and also a table that is there and
        // cannot be read (other columns, no right to read it), which making it anew would not
        // mend: only the catalog tells the two apart.
        try {
            if (m_pDatabase->HasTable(m_strCall)) {
                OrvMessage(
                    "ログのテーブル %s はありますが、QSO のテーブルとして読み込めません。\n"
                    "ログを開きませんでした。テーブルは変更していません。\n\n%s",
                    m_strCall, failure);
                return 1;
            }
        } catch (const CException& e) {
            OrvMessage("ログのテーブル %s を開けません。\n\n%s\n%s", m_strCall, failure,
                       e.ErrorMessage());
            return 1;
        }
        if (OrvMessageBox(mb::YESNO | mb::ICONQUESTION, "テーブル %s を作成しますか？",
                          m_strCall) != IDYES)
            return 1;
        try {
            m_pDatabase->ExecuteSQL(CKorvaneSet::CreateTableStatement(m_strCall));
        } catch (const CException& e) {
            ReportDbError(e);
            return 1;
        }
    }
}

void CKorvaneDoc::Disconnect() {
    if (m_pLogSet) OrvTellFailure(m_pLogSet->CloseReport());
    m_pLogSet.reset();
    m_listed.reset();
    for (CSearchCondition& search : m_searches) search.ReleaseResults();
    if (m_pDatabase) m_pDatabase->Close();
    m_pDatabase.reset();
}

// ---------------------------------------------------------------------------------------------
// Positions and slots

void CKorvaneDoc::MoveTo(long position, IView* sender) {
    UpdateAllViews(sender, HintLeaveRecord, 0);
    if (position <= 0)
        m_nPosition = 1;
    else
        m_nPosition = std::min(position, m_nRows + kWorkSlots);
    LoadCurrent();
    UpdateAllViews(sender, HintCurrentRecord, m_nPosition);
}

void CKorvaneDoc::GoToWorkSlot(int slot) {
    if (slot < 1 || slot > kWorkSlots) return;
    m_lastWorkSlot = slot;
    MoveTo(m_nRows + slot);
}

void CKorvaneDoc::LoadCurrent() {
    if (m_nPosition <= m_nRows && m_pLogSet) {
        try {
            m_pLogSet->SetAbsolutePosition(m_nPosition);
            m_pLogSet->GetCurrentRecord(m_slots[0]);
        } catch (const CException& e) {
            ReportDbError(e);
        }
    }
    RunSearches(CurrentRecord());
}

void CKorvaneDoc::ResetCurrent() {
    if (m_nPosition > m_nRows) {
        CurrentRecord().CopyFrom(m_defaultQso);
        CloseSearches();
    } else {
        LoadCurrent();
    }
    UpdateAllViews(nullptr, HintCurrentRecord, m_nPosition);
}

void CKorvaneDoc::RequeryLog() {
    if (!m_pLogSet) return;
    // Rows come and go beneath the form (an import, a statement, another program's saves): the
    // place is kept as what it was, a work slot as that slot, a stored row as that row.
    const int slot = CurrentSlot();
    const CDbBookmark row = slot == 0 && m_nPosition >= 1 ? Slot(0).bookmark : CDbBookmark{};
    try {
        m_pLogSet->Requery();
        m_nRows = m_pLogSet->CountRows();
    } catch (const CException& e) {
        // A lost connection is told by the action that meets it, which connects again; a
        // requery of the log's own (another station's change) says nothing of it.
        if (!NoteIfConnectionLost(e)) ReportDbError(e);
    }
    bool gone = false;
    if (m_nPosition < 1) {
        // No place is shown (the contents were discarded): none to keep.
    } else if (slot != 0) {
        m_nPosition = m_nRows + slot;
    } else if (row.valid) {
        try {
            m_pLogSet->SetBookmark(row);
            m_nPosition = m_pLogSet->CurrentPosition();
        } catch (const CException&) {
            gone = true;
        }
    } else {
        gone = m_nPosition > m_nRows;
    }
    if (!gone) {
        UpdateAllViews(nullptr, HintRecordCount, m_nRows);
        return;
    }
    // The row shown is no longer in the log. An edit of it stays on the form, to be saved
    // elsewhere or discarded (its save is refused: the row is gone); else the form shows the row
    // now at its place, or the last work slot when the log is empty.
    m_nPosition = std::min(m_nPosition, m_nRows);
    Slot(0).modified = 0;
    UpdateAllViews(nullptr, HintStoreForm, 0);
    const bool editing = Slot(0).modified != 0 && m_nRows > 0;
    if (!editing && m_nRows == 0) m_nPosition = m_lastWorkSlot;
    UpdateAllViews(nullptr, HintRecordCount, m_nRows);
    if (editing) return;
    LoadCurrent();
    UpdateAllViews(nullptr, HintCurrentRecord, m_nPosition);
}

namespace {

// What the operator is told when the row a save or delete names is no longer the QSO that was
// read: another program changed or deleted it, or deleted it and saved a new QSO on its key.
constexpr const char* kQsoChangedElsewhere =
    "この QSO は他のﾌﾟﾛｸﾞﾗﾑによって変更または削除されています。";
constexpr const char* kSelectionChangedElsewhere =
    "選択した QSO は他のﾌﾟﾛｸﾞﾗﾑによって変更または削除されています。\n"
    "削除しませんでした。";

bool IsRowChanged(const CException& e) {
    const auto* db = dynamic_cast<const CDBException*>(&e);
    return db != nullptr && db->m_nRetCode == DB_ERROR_ROW_CHANGED;
}

}  // namespace

int CKorvaneDoc::StoreQso(CQsoRecord& record) {
    const char* kept = record.NO != 0
                           ? "修正はフォームに残っています。ログの QSO は変わっていません。"
                           : "QSO はフォームに残っています。";
    if (!EnsureConnection("QSO を保存できませんでした", kept)) return 1;
    if (!m_pLogSet || !m_pDatabase) {
        // After a log failed to open or be made there is nowhere to store: say so.
        OrvMessage("%s", "ログが開かれていないため QSO を保存できません。");
        return 1;
    }
    // Contest mode: a new QSO of the contest's period is checked against its definition and
    // stored with its contest columns; the form keeps what was typed until the store succeeds.
    std::optional<CContestSession::CPrepared> contestQso;
    CQsoRecord contestRecord;
    if (m_contest && record.NO == 0) {
        contestQso = m_contest->Prepare(record);
        if (!contestQso->error.empty() &&
            UiServices().MessageBox(contestQso->error + "\n\nこのまま保存しますか？",
                                    mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) != IDYES)
            return 1;
        contestRecord = record;
        m_contest->Fill(*contestQso, contestRecord);
    }
    const CQsoRecord& stored = contestQso && contestQso->contest ? contestRecord : record;
    int result = 0;
    CDbBookmark storedRow;
    bool retried = false;
retry:
    bool began = false;
    try {
        CDbTransaction transaction(*m_pDatabase);
        began = true;
        if (record.NO != 0) {
            // The bookmark keeps the row as the form read it: the update writes only while the
            // row still holds it. A row no longer in the log, or no longer in the table, was
            // deleted by another program.
            try {
                m_pLogSet->SetBookmark(record.bookmark);
            } catch (const CDBException& e) {
                if (e.m_nRetCode != DB_ERROR_BOOKMARK_NOT_FOUND) throw;
                throw CDBException(DB_ERROR_ROW_CHANGED, kQsoChangedElsewhere);
            }
            if (m_pLogSet->IsDeleted())
                throw CDBException(DB_ERROR_ROW_CHANGED, kQsoChangedElsewhere);
            m_pLogSet->Edit();
            m_pLogSet->m_record.CopyFrom(record);
            m_pLogSet->Update();
        } else {
            m_pLogSet->AddRecord(stored, CKorvaneSet::NextNumber(*m_pDatabase, m_strCall));
        }
        transaction.Commit();
        if (record.NO != 0) storedRow = record.bookmark;
    } catch (const CException& e) {
        if (m_pLogSet->IsAddingOrEditing()) m_pLogSet->CancelUpdate();
        if (NoteIfConnectionLost(e)) {
            // The server restarted or went away since the last action. A save that failed
            // before its transaction began wrote nothing: made again, it goes once more.
            std::string failure;
            const bool back = Reconnect(failure);
            if (back && !began && !retried) {
                retried = true;
                goto retry;
            }
            ReportConnectionLost("QSO を保存できませんでした", kept, back,
                                 back ? e.ErrorMessage() : failure);
        } else if (IsRowChanged(e)) {
            OrvMessage("%s", kQsoChangedElsewhere);
        } else {
            ReportFailure(e, "QSO を保存できませんでした", kept);
        }
        result = 1;
    }
    if (contestQso && result == 0) m_contest->Stored(*contestQso);
    RequeryLog();
    // A changed date moves the row in the log's order; the place followed it. The form shows
    // the row as stored, read again with what it now holds. No leave hint: the form has just
    // saved what it showed.
    if (storedRow.valid && CurrentSlot() == 0 && m_nPosition >= 1) {
        LoadCurrent();
        UpdateAllViews(nullptr, HintCurrentRecord, m_nPosition);
    }
    return result;
}

void CKorvaneDoc::DeleteRows(const std::vector<long>& positions) {
    if (!EnsureConnection("QSO を削除できませんでした", "QSO は 1 件も削除していません。")) return;
    if (!m_pLogSet || !m_pDatabase) return;
    try {
        // The rows' bookmarks name them whatever goes before them; in key order, rows that lie
        // together in the table are deleted together.
        std::vector<CDbBookmark> rows;
        rows.reserve(positions.size());
        for (const long position : positions) {
            const CDbBookmark row = m_pLogSet->GetBookmarkAt(position);
            if (row.valid) rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end(),
                  [](const CDbBookmark& a, const CDbBookmark& b) { return a.value < b.value; });
        CDbTransaction transaction(*m_pDatabase);
        std::size_t left = rows.size();
        UiServices().SetStatusText(OrvFormat("残り %i", static_cast<int>(left)));
        while (left > 0) {
            const std::size_t step = std::min(left, kRowsPerDeleteStep);
            left -= step;
            m_pLogSet->DeleteBookmarks(std::span(rows).subspan(left, step));
            UiServices().SetStatusText(OrvFormat("残り %i", static_cast<int>(left)));
        }
        transaction.Commit();
    } catch (const CException& e) {
        // Nothing was deleted: the transaction rolled back what went before.
        if (NoteIfConnectionLost(e)) {
            std::string failure;
            const bool back = Reconnect(failure);
            ReportConnectionLost("QSO を削除できませんでした", "QSO は 1 件も削除していません。",
                                 back, back ? e.ErrorMessage() : failure);
        } else if (IsRowChanged(e)) {
            OrvMessage("%s", kSelectionChangedElsewhere);
        } else {
            ReportFailure(e, "QSO を削除できませんでした", "QSO は 1 件も削除していません。");
        }
    }
    RequeryLog();
}

void CKorvaneDoc::MakeDefault(const CQsoRecord& record) {
    m_defaultQso.TakeDefaultsFrom(record);
    SetModifiedFlag(true);
}

void CKorvaneDoc::SetAdifDuplicateMinutes(int minutes) {
    if (minutes == m_adifDuplicateMinutes) return;
    m_adifDuplicateMinutes = minutes;
    SetModifiedFlag(true);
}

// ---------------------------------------------------------------------------------------------
// Searches

void CKorvaneDoc::SetSearch(int index, std::string_view caption, std::string_view sql, int capture,
                            int autoSearch, std::string_view sound) {
    if (index < 0 || index >= kSearches) return;
    Search(index).DefineCondition(m_pDatabase.get(), caption, sql, capture, autoSearch, sound);
}

void CKorvaneDoc::RunSearch(int index, const CQsoRecord& record) {
    CSearchCondition& search = Search(index);
    if (search.results && search.autoSearch != 0) search.RunCondition(record, m_strCall);
}

void CKorvaneDoc::RunSearches(const CQsoRecord& record) {
    for (int i = 0; i < kSearches; ++i) RunSearch(i, record);
    UpdateAllViews(nullptr, HintSearchResults, 0);
}

void CKorvaneDoc::RunFifthSearch(const CQsoRecord& record) {
    RunSearch(4, record);
    UpdateAllViews(nullptr, HintSearchResults, 0);
}

void CKorvaneDoc::CloseSearches() {
    for (CSearchCondition& search : m_searches)
        if (search.results) OrvTellFailure(search.results->CloseReport());
    UpdateAllViews(nullptr, HintSearchResults, 0);
}

// ---------------------------------------------------------------------------------------------
// Direct SQL and imports

int CKorvaneDoc::ExecuteDirectSql(std::string_view sql) {
    if (!EnsureConnection("SQL 文を実行できませんでした", "")) return 1;
    if (!m_pDatabase) return 1;
    int result = 0;
    try {
        m_pDatabase->ExecuteSQL(sql);
    } catch (const CException& e) {
        ReportDbError(e);
        result = 1;
    }
    EndStatementTransaction();
    RequeryLog();
    return result;
}

void CKorvaneDoc::EndStatementTransaction() {
    // A transaction the operator began ("BEGIN") and did not end would take in the program's
    // own saves ("cannot start a transaction within a transaction") until it ends: it ends here,
    // rolled back unless the operator asks for it to be committed.
    if (!m_pDatabase || !m_pDatabase->HasStatementTransaction()) return;
    const bool commit =
        OrvMessageBox(mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2,
                      "SQL 文で開始したトランザクションが終了していません。\n"
                      "変更を確定 (COMMIT) しますか？\n\n"
                      "「いいえ」を選ぶと、開始してからの変更をすべて取り消します (ROLLBACK)。") ==
        IDYES;
    if (commit) {
        try {
            m_pDatabase->ExecuteSQL("COMMIT");
            OrvMessage("%s", "SQL 文で開始したトランザクションを確定しました (COMMIT)。");
            return;
        } catch (const CException& e) {
            std::string rollback;
            try {
                if (m_pDatabase->HasStatementTransaction()) m_pDatabase->ExecuteSQL("ROLLBACK");
            } catch (const CException& failed) {
                rollback = "\n" + failed.ErrorMessage();
            }
            OrvMessage(
                "トランザクションを確定 (COMMIT) できなかったため、開始してからの変更をすべて"
                "取り消しました (ROLLBACK)。\n\n%s%s",
                e.ErrorMessage(), rollback);
            return;
        }
    }
    try {
        m_pDatabase->ExecuteSQL("ROLLBACK");
        OrvMessage("%s",
                   "SQL 文で開始したトランザクションを取り消しました (ROLLBACK)。\n"
                   "開始してからの変更はログに書き込まれていません。");
    } catch (const CException& e) {
        OrvMessage("SQL 文で開始したトランザクションを取り消せませんでした。\n\n%s",
                   e.ErrorMessage());
    }
}

int CDirectSqlModel::Run(std::string_view statement) const {
    m_runResult.clear();
    // Only blanks: nothing to run, and nothing an engine could call an error.
    if (statement.find_first_not_of(" \t\r\n") == std::string_view::npos) return 0;
    CDatabase* database = document.GetDatabase();
    m_runResult = "実行できませんでした。";
    if (!database) {
        OrvMessage("%s", "ログが開かれていないため SQL 文を実行できません。");
        return 1;
    }
    try {
        database->ExecuteSQL(statement);
    } catch (const CException& e) {
        // The operator's own statement: what the engine says, after its cause in Japanese.
        OrvMessage("SQL 文を実行できませんでした。\n%s", DbErrorWithCause(e));
        return 1;
    }
    // A statement that changes nothing looks the same as one not run: the count tells them apart.
    const long long rows = database->LastRowsChanged();
    m_runResult = rows < 0 ? std::string("実行しました。")
                           : OrvFormat("実行しました。変更した行: %lld", rows);
    return 0;
}

int CKorvaneDoc::RunImportFrame(CDialogModel& dialog) {
    if (!EnsureConnection("取り込みを始められませんでした", "ログは変わっていません。"))
        return IDCANCEL;
    int answer = IDCANCEL;
    if (m_pDatabase && m_pDatabase->CanTransact()) {
        bool shown = false;
        try {
            // Begun with the import's first write: the dialog open and idle holds no lock.
            CDbTransaction transaction(*m_pDatabase, CDbTransaction::onFirstWrite);
            shown = true;
            answer = UiServices().ShowDialog(dialog);
            if (answer == IDOK) transaction.Commit();
        } catch (const CException& e) {
            // Nothing was kept: a failed commit is rolled back, whatever the dialog counted.
            if (shown)
                ReportFailure(e, "取り込みを完了できませんでした",
                              "取り込みはすべて取り消され、ログには何も追加されていません。");
            else
                ReportFailure(e, "取り込みを始められませんでした", "ログは変わっていません。");
            answer = IDCANCEL;
        }
    } else {
        answer = UiServices().ShowDialog(dialog);
    }
    RequeryLog();
    return answer;
}

void CKorvaneDoc::ExportAdif() {
    if (!m_pLogSet || !m_pDatabase) return;
    // The file starts beside the log's settings file, named as that is after the call sign.
    const std::filesystem::path settings = GetPathName();
    const std::filesystem::path file =
        std::filesystem::path(SettingsFileName(m_strCall)).replace_extension(".adi");
    // Without a folder the parent is empty, and the name alone stays.
    CAdifExportModel model(*m_pDatabase, *m_pLogSet, m_strCall, LogSelection(), COrvDateTime::Now(),
                           (settings.parent_path() / file).string());
    UiServices().ShowDialog(model);
}

// ---------------------------------------------------------------------------------------------
// Commands

bool CKorvaneDoc::IsLogBrowsable() const {
    return m_pLogSet && m_pLogSet->IsOpen() && !(m_pLogSet->IsBOF() && m_pLogSet->IsEOF());
}

bool CKorvaneDoc::CanScrollLog() const { return IsLogBrowsable() && m_pLogSet->CanScroll(); }

CCommandState CKorvaneDoc::GetCommandState(int command) const {
    const CDocCommand* entry = FindDocCommand(command);
    return entry != nullptr ? entry->state(*this, command) : CCommandState{};
}

bool CKorvaneDoc::OnMove(int command) {
    long position = -1;
    switch (command) {
        case ID_RECORD_FIRST:
            position = 1;
            break;
        case ID_RECORD_LAST:
            position = m_nRows;
            break;
        case ID_RECORD_NEXT:
            position = m_nPosition + 1;
            break;
        case ID_RECORD_PREV:
            position = m_nPosition - 1;
            break;
        case ID_RECORD_PREV_PAGE:
            position = m_nPosition - 10;
            break;
        case ID_RECORD_NEXT_PAGE:
            position = m_nPosition + 10;
            break;
        default:
            break;
    }
    MoveTo(position);
    return true;
}

bool CKorvaneDoc::OnCommand(int command) {
    const CDocCommand* entry = FindDocCommand(command);
    if (entry == nullptr) return false;
    entry->run(*this, command);
    return true;
}
