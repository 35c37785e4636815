#include "toolkit/db/odbc/OdbcSources.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <iterator>

#include "toolkit/db/ConnectString.h"

namespace {

// An environment of the listing's own: the lists are read when asked, after the operator may
// have changed the driver manager's files.
class CListingEnvironment {
public:
    CListingEnvironment() {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env))) {
            m_env = SQL_NULL_HENV;
            return;
        }
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~CListingEnvironment() {
        if (m_env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    CListingEnvironment(const CListingEnvironment&) = delete;
    CListingEnvironment& operator=(const CListingEnvironment&) = delete;

    SQLHENV Handle() const { return m_env; }

private:
    SQLHENV m_env = SQL_NULL_HENV;
};

// The narrow calls: the driver manager hands over the bytes of its files as they are (UTF-8),
// while its wide calls widen them byte by byte, so that "移動運用" would come back as Latin-1.
std::string Text(const SQLCHAR* text, SQLSMALLINT length, std::size_t capacity) {
    const auto size = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), capacity - 1);
    return std::string(reinterpret_cast<const char*>(text), size);
}

void AddDataSources(SQLHENV env, SQLUSMALLINT first, bool system,
                    std::vector<COdbcDataSource>& out) {
    for (SQLUSMALLINT direction = first;; direction = SQL_FETCH_NEXT) {
        SQLCHAR name[SQL_MAX_DSN_LENGTH + 1] = {};
        SQLCHAR driver[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT driverLength = 0;
        const SQLRETURN rc = SQLDataSources(
            env, direction, name, static_cast<SQLSMALLINT>(std::size(name)), &nameLength, driver,
            static_cast<SQLSMALLINT>(std::size(driver)), &driverLength);
        if (!SQL_SUCCEEDED(rc)) return;
        out.push_back({Text(name, nameLength, std::size(name)),
                       Text(driver, driverLength, std::size(driver)), system});
    }
}

}  // namespace

std::vector<COdbcDataSource> ListOdbcDataSources() {
    std::vector<COdbcDataSource> sources;
    const CListingEnvironment env;
    if (env.Handle() == SQL_NULL_HENV) return sources;
    AddDataSources(env.Handle(), SQL_FETCH_FIRST_USER, false, sources);
    AddDataSources(env.Handle(), SQL_FETCH_FIRST_SYSTEM, true, sources);
    return sources;
}

std::vector<std::string> ListOdbcDrivers() {
    std::vector<std::string> drivers;
    const CListingEnvironment env;
    if (env.Handle() == SQL_NULL_HENV) return drivers;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
        SQLCHAR name[256] = {};
        SQLCHAR attributes[2048] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT attributesLength = 0;
        const SQLRETURN rc = SQLDrivers(
            env.Handle(), direction, name, static_cast<SQLSMALLINT>(std::size(name)), &nameLength,
            attributes, static_cast<SQLSMALLINT>(std::size(attributes)), &attributesLength);
        if (!SQL_SUCCEEDED(rc)) break;
        drivers.push_back(Text(name, nameLength, std::size(name)));
    }
    return drivers;
}

std::string ConnectUser(std::string_view connectString) {
    const CConnectString parsed = CConnectString::Parse(connectString);
    for (const char* key : {"UID", "USER"})
        if (const std::string user = parsed.Get(key); !user.empty()) return user;
    const std::string dsn = parsed.Get("DSN");
    if (dsn.empty()) return {};
    for (const char* key : {"UID", "User", "Username", "UserName"}) {
        char value[256] = {};
        // The operator's entry, else the system's, as the driver manager finds the DSN.
        const int length = SQLGetPrivateProfileString(dsn.c_str(), key, "", value,
                                                      static_cast<int>(sizeof value), "odbc.ini");
        if (length > 0) return std::string(value, std::min<std::size_t>(length, sizeof value - 1));
    }
    return {};
}
