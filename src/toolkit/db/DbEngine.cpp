#include "toolkit/db/DbEngine.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "toolkit/db/ConnectString.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "toolkit/db/dialect/SqlTokens.h"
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
          [](std::string_view connectString) { return OpenSqliteConnection(connectString); },
          SqliteWalkKeysAhead}},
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

void DbWalkKeysAhead(std::string_view connectString, std::string_view sql) {
    const auto claimant = FindClaimant(Engines().cbegin(), CConnectString::Parse(connectString));
    if (claimant != Engines().cend() && claimant->engine.walkKeysAhead)
        claimant->engine.walkKeysAhead(connectString, sql);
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

void DbDateTimeText(const CDbDateTime& date, char* out) {
    const auto digits = [](char* at, int width, int value) {
        for (int i = width - 1; i >= 0; --i) {
            at[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    };
    digits(out, 4, date.year);
    out[4] = '-';
    digits(out + 5, 2, date.month);
    out[7] = '-';
    digits(out + 8, 2, date.day);
    out[10] = ' ';
    digits(out + 11, 2, date.hour);
    out[13] = ':';
    digits(out + 14, 2, date.minute);
    out[16] = ':';
    digits(out + 17, 2, date.second);
}

namespace {

// A value as a literal of the program's SQL, which every engine reads: a date as #...#.
std::string ProgramLiteral(const CDbParamValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return "NULL";
    if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) {
        char buffer[40];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, *d);
        return std::string(buffer, r.ptr);
    }
    if (const auto* date = std::get_if<CDbDateTime>(&value)) {
        char text[19];
        DbDateTimeText(*date, text);
        text[4] = text[7] = '/';
        return "#" + std::string(text, sizeof text) + "#";
    }
    return SqlQuoteText(std::get<std::string_view>(value));
}

// Each run's values spliced into the text, and a forward-only cursor opened on it.
class CLiteralStatement final : public IDbStatement {
public:
    CLiteralStatement(IDbConnection& connection, std::string_view sql)
        : m_connection(connection), m_sql(sql) {
        for (const CSqlToken& token : SqlTokenize(m_sql))
            if (token.kind == SqlTokenKind::punct && SqlTokenText(m_sql, token) == "?")
                m_marks.push_back(token.begin);
    }

    void Execute(std::span<const CDbParamValue> values) override {
        if (values.size() != m_marks.size())
            throw CDBException(SQL_ERROR, "SQL 文のパラメーターの数が合いません。");
        m_cursor.reset();
        std::string text;
        std::size_t from = 0;
        for (std::size_t i = 0; i < m_marks.size(); ++i) {
            text.append(m_sql, from, m_marks[i] - from);
            text += ProgramLiteral(values[i]);
            from = m_marks[i] + 1;
        }
        text.append(m_sql, from);
        m_cursor = m_connection.OpenCursor(text, CursorKind::forwardOnly, true);
        m_read = 0;
    }

    bool Next(std::vector<CDbValue>& row) override {
        if (!m_cursor || m_cursor->Fetch(m_read, row) != FetchResult::row) return false;
        ++m_read;
        return true;
    }

    void Close() override { m_cursor.reset(); }

private:
    IDbConnection& m_connection;
    std::string m_sql;
    std::vector<std::size_t> m_marks;  // where each '?' stands
    std::unique_ptr<IDbCursor> m_cursor;
    long m_read = 0;
};

}  // namespace

std::unique_ptr<IDbStatement> IDbConnection::Prepare(std::string_view sql) {
    return std::make_unique<CLiteralStatement>(*this, sql);
}
