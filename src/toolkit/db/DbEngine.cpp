#include "toolkit/db/DbEngine.h"

#include "toolkit/db/ConnectString.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/sqlite/SqliteEngine.h"

std::unique_ptr<IDbConnection> OpenDbConnection(std::string_view connectString) {
    const CConnectString parsed = CConnectString::Parse(connectString);
    if (parsed.NamesBuiltInSqlite()) return OpenSqliteConnection(connectString);
    if (parsed.Pairs().empty())
        throw CDBException(DB_ERROR_NOT_CONNECTED, "データソースが指定されていません。");
    // The message names the driver only: the rest of the string may hold a password.
    const std::string driver = parsed.Has("DRIVER") ? parsed.Get("DRIVER") : parsed.Get("DSN");
    throw CDBException(DB_ERROR_DRIVER_NOT_AVAILABLE,
                       "データソースのドライバを使用できません: " + driver);
}
