#pragma once

#include <string>

#include "util/Exception.h"

// Return codes of database errors, ODBC style: the driver's return code, or one of the
// toolkit's own codes for a recordset used the wrong way.
inline constexpr int SQL_ERROR = -1;  // general error; a missing table gives this
inline constexpr int SQL_INVALID_HANDLE = -2;
inline constexpr int DB_ERROR_NOT_CONNECTED = 1001;
inline constexpr int DB_ERROR_RECORDSET_READONLY = 1002;
inline constexpr int DB_ERROR_NO_CURRENT_RECORD = 1003;
inline constexpr int DB_ERROR_ILLEGAL_MODE = 1004;
inline constexpr int DB_ERROR_NO_BOOKMARKS = 1005;
inline constexpr int DB_ERROR_BOOKMARK_NOT_FOUND = 1006;
inline constexpr int DB_ERROR_FORWARD_ONLY = 1007;
inline constexpr int DB_ERROR_DRIVER_NOT_AVAILABLE = 1008;
inline constexpr int DB_ERROR_NOT_OPEN = 1009;
inline constexpr int DB_ERROR_ENGINE_FAILURE =
    1010;  // the database file is locked, unreadable, full or corrupt
// The row an update or delete names is no longer the row that was read: another program changed
// or deleted it (or deleted it and its key went to a new row). Nothing was written.
inline constexpr int DB_ERROR_ROW_CHANGED = 1011;

// What stopped a statement, as far as the engine's code tells it, so that the operator is told
// the cause in Japanese before the engine's own words.
enum class DbCause {
    unknown,
    locked,          // another connection held a lock past the wait
    full,            // the disk or the database is full
    readOnly,        // the file, the folder or the server refuses writing
    damaged,         // the file is no database, or a damaged one; a read or write of it failed
    syntax,          // the statement is not SQL the engine reads
    missingObject,   // a table or column the statement names is not there
    connectionLost,  // the server or its connection went away
    unreachable,     // a connection could not be made: no answer in time, or refused
};

// The sentence that says the cause; empty for unknown.
inline const char* DbCauseText(DbCause cause) {
    switch (cause) {
        case DbCause::locked:
            return "他のﾌﾟﾛｸﾞﾗﾑがログに書き込んでいます。";
        case DbCause::full:
            return "ディスク (またはデータベース) の空きがありません。";
        case DbCause::readOnly:
            return "データベースに書き込めません (読み取り専用です)。";
        case DbCause::damaged:
            return "データベースのファイルを読み書きできません (壊れているか、データベースでは"
                   "ありません)。";
        case DbCause::syntax:
            return "SQL 文に誤りがあります。";
        case DbCause::missingObject:
            return "データベースにテーブルまたは列がありません。";
        case DbCause::connectionLost:
            return "データベースとの接続が切れました。";
        case DbCause::unreachable:
            return "データベースのサーバーに接続できません (サーバーが応答しないか、接続を受け付け"
                   "ません)。";
        case DbCause::unknown:
            break;
    }
    return "";
}

// Every database failure: the return code and the engine's message, which is what the
// operator is shown.
class CDBException : public CException {
public:
    CDBException(int retCode, std::string error, std::string state = {})
        : m_nRetCode(retCode), m_strError(std::move(error)), m_strState(std::move(state)) {}

    std::string ErrorMessage() const override { return m_strError; }

    int m_nRetCode;
    std::string m_strError;
    // The SQLSTATE an ODBC driver gave ("42P01"); empty for the built-in engine's errors.
    std::string m_strState;
    // What stopped it. locked: another connection held a lock the statement needed until the
    // engine stopped waiting for it (SQLite's busy or locked, a lock timeout or deadlock of a
    // server): the same statement may go through later.
    DbCause m_cause = DbCause::unknown;
    bool IsLocked() const { return m_cause == DbCause::locked; }
};

// The engine's message, after the Japanese sentence of its cause when the cause is known.
inline std::string DbErrorWithCause(const CException& e) {
    const auto* db = dynamic_cast<const CDBException*>(&e);
    const char* cause = db != nullptr ? DbCauseText(db->m_cause) : "";
    return *cause != '\0' ? std::string(cause) + "\n" + e.ErrorMessage() : e.ErrorMessage();
}

// The refusals of the recordsets and the engines' cursors, with their messages.

// An edit or delete that found its row changed or gone since it was read.
[[noreturn]] inline void ThrowRowChanged() {
    throw CDBException(DB_ERROR_ROW_CHANGED, "行は他のﾌﾟﾛｸﾞﾗﾑによって変更または削除されています。");
}
// A change asked of a cursor opened read-only.
[[noreturn]] inline void ThrowReadOnly() {
    throw CDBException(DB_ERROR_RECORDSET_READONLY, "レコードセットは読み取り専用です。");
}
// A row asked for that the cursor does not stand on.
[[noreturn]] inline void ThrowNoCurrentRecord() {
    throw CDBException(DB_ERROR_NO_CURRENT_RECORD, "カレントレコードがありません。");
}
