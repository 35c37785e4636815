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
    // Another connection held a lock the statement needed until the engine stopped waiting for
    // it (SQLite's busy or locked, a lock timeout or deadlock of a server): the same statement
    // may go through later.
    bool m_bLocked = false;
};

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
