#include "toolkit/db/DbEngine.h"

#include <algorithm>
#include <unordered_map>

#include "toolkit/db/ConnectString.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/odbc/OdbcEngine.h"
#include "toolkit/db/sqlite/SqliteEngine.h"

namespace {

struct CEngineEntry {
    std::uint64_t id;  // 0 for the built-in engines
    CDbEngine engine;
};

// Asked first to last. Installed engines go in front; the built-in SQLite engine claims only
// "Driver=SQLite3", and the ODBC driver manager, last, every other string that names anything.
std::vector<CEngineEntry>& Engines() {
    static std::vector<CEngineEntry> engines{
        {0,
         {"SQLite", [](const CConnectString& parsed) { return parsed.NamesBuiltInSqlite(); },
          [](std::string_view connectString) { return OpenSqliteConnection(connectString); }}},
        {0,
         {"ODBC", [](const CConnectString& parsed) { return !parsed.Pairs().empty(); },
          [](std::string_view connectString) { return OpenOdbcConnection(connectString); }}},
    };
    return engines;
}

std::uint64_t g_nextInstallId = 1;

using CEntryIt = std::vector<CEngineEntry>::const_iterator;

CEntryIt FindClaimant(CEntryIt from, const CConnectString& parsed) {
    return std::find_if(from, Engines().cend(), [&](const CEngineEntry& entry) {
        return entry.engine.claims && entry.engine.claims(parsed);
    });
}

std::unique_ptr<IDbConnection> OpenFrom(CEntryIt from, std::string_view connectString) {
    const CConnectString parsed = CConnectString::Parse(connectString);
    const auto claimant = FindClaimant(from, parsed);
    if (claimant != Engines().cend()) {
        // A copy: the engine may install or remove engines while it opens.
        const auto open = claimant->engine.open;
        return open(connectString);
    }
    if (parsed.Pairs().empty())
        throw CDBException(DB_ERROR_NOT_CONNECTED, "データソースが指定されていません。");
    // The message names the driver only: the rest of the string may hold a password.
    const std::string driver = parsed.Has("DRIVER") ? parsed.Get("DRIVER") : parsed.Get("DSN");
    throw CDBException(DB_ERROR_DRIVER_NOT_AVAILABLE,
                       "データソースのドライバを使用できません: " + driver);
}

}  // namespace

void IDbCursor::DeleteBookmarks(std::span<const CDbBookmark> bookmarks) {
    if (bookmarks.empty()) return;
    // One pass over the result instead of a search for every row.
    std::unordered_map<std::int64_t, long> indexOf;
    indexOf.reserve(static_cast<std::size_t>(RowCount()));
    for (long i = 0; i < RowCount(); ++i) {
        const CDbBookmark bookmark = Bookmark(i);
        if (bookmark.valid) indexOf.emplace(bookmark.value, i);
    }
    std::vector<CDbValue> row;
    for (const CDbBookmark& bookmark : bookmarks) {
        const auto found = bookmark.valid ? indexOf.find(bookmark.value) : indexOf.end();
        // A row deleted before (a bookmark given twice) is not there to delete again.
        if (found != indexOf.end() && Fetch(found->second, row) == FetchResult::row)
            Delete(found->second, row);
    }
}

std::unique_ptr<IDbConnection> OpenDbConnection(std::string_view connectString) {
    return OpenFrom(Engines().cbegin(), connectString);
}

std::vector<std::string> DbEngineNames() {
    std::vector<std::string> names;
    for (const CEngineEntry& entry : Engines()) names.push_back(entry.engine.name);
    return names;
}

std::string DbEngineFor(std::string_view connectString) {
    const auto claimant = FindClaimant(Engines().cbegin(), CConnectString::Parse(connectString));
    return claimant != Engines().cend() ? claimant->engine.name : std::string();
}

CDbEngineInstall::CDbEngineInstall(CDbEngine engine) : m_id(g_nextInstallId++) {
    Engines().insert(Engines().begin(), {m_id, std::move(engine)});
}

CDbEngineInstall::~CDbEngineInstall() {
    auto& engines = Engines();
    engines.erase(std::remove_if(engines.begin(), engines.end(),
                                 [this](const CEngineEntry& entry) { return entry.id == m_id; }),
                  engines.end());
}

std::unique_ptr<IDbConnection> CDbEngineInstall::OpenBelow(std::string_view connectString) const {
    const auto& engines = Engines();
    const auto own = std::find_if(engines.cbegin(), engines.cend(),
                                  [this](const CEngineEntry& entry) { return entry.id == m_id; });
    return OpenFrom(own == engines.cend() ? own : own + 1, connectString);
}
