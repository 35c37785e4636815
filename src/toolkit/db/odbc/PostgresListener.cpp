#include "toolkit/db/odbc/PostgresListener.h"

#include <libpq-fe.h>

#include "toolkit/db/ConnectString.h"
#include "toolkit/db/DBException.h"
#include "util/OrvLibrary.h"
#include "util/OrvText.h"

namespace {

// libpq is opened for the first PostgreSQL log that listens, not with the program: it and the
// libraries it brings along take a good part of a start to load, and most logs are not there.
struct CPqApi {
    decltype(&::PQfinish) PQfinish = nullptr;
    decltype(&::PQconnectdb) PQconnectdb = nullptr;
    decltype(&::PQstatus) PQstatus = nullptr;
    decltype(&::PQescapeIdentifier) PQescapeIdentifier = nullptr;
    decltype(&::PQfreemem) PQfreemem = nullptr;
    decltype(&::PQexec) PQexec = nullptr;
    decltype(&::PQresultStatus) PQresultStatus = nullptr;
    decltype(&::PQclear) PQclear = nullptr;
    decltype(&::PQsetnonblocking) PQsetnonblocking = nullptr;
    decltype(&::PQerrorMessage) PQerrorMessage = nullptr;
    decltype(&::PQconsumeInput) PQconsumeInput = nullptr;
    decltype(&::PQnotifies) PQnotifies = nullptr;
};

CPqApi g_pq;

const CPqApi& Pq() { return g_pq; }

// Whether libpq could be loaded; when not, failure says so.
bool PqLoaded(std::string* failure) {
    static std::string why;
    static const bool loaded = [] {
        static COrvLibrary library("libpq.so.5");
        bool all = library.IsOpen();
        all = all && library.Bind(g_pq.PQfinish, "PQfinish");
        all = all && library.Bind(g_pq.PQconnectdb, "PQconnectdb");
        all = all && library.Bind(g_pq.PQstatus, "PQstatus");
        all = all && library.Bind(g_pq.PQescapeIdentifier, "PQescapeIdentifier");
        all = all && library.Bind(g_pq.PQfreemem, "PQfreemem");
        all = all && library.Bind(g_pq.PQexec, "PQexec");
        all = all && library.Bind(g_pq.PQresultStatus, "PQresultStatus");
        all = all && library.Bind(g_pq.PQclear, "PQclear");
        all = all && library.Bind(g_pq.PQsetnonblocking, "PQsetnonblocking");
        all = all && library.Bind(g_pq.PQerrorMessage, "PQerrorMessage");
        all = all && library.Bind(g_pq.PQconsumeInput, "PQconsumeInput");
        all = all && library.Bind(g_pq.PQnotifies, "PQnotifies");
        if (!all) why = library.Failure();
        return all;
    }();
    if (!loaded && failure != nullptr) *failure = "libpq (libpq.so.5) を読み込めません。" + why;
    return loaded;
}

// A libpq parameter value: quoted, with "\" and "'" escaped.
std::string ConnValue(std::string_view value) {
    std::string out = "'";
    for (const char c : value) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out + "'";
}

}  // namespace

struct CPostgresListener::CImpl {
    std::string connInfo;
    std::string channel;
    int ownPid = 0;
    PGconn* conn = nullptr;
    bool missed = false;  // the listening connection was made again: notifications were lost

    ~CImpl() { Close(); }

    void Close() {
        if (conn != nullptr) Pq().PQfinish(conn);
        conn = nullptr;
    }

    // Connects and listens; false when either fails.
    bool Listen(std::string* failure) {
        Close();
        if (!PqLoaded(failure)) return false;
        conn = Pq().PQconnectdb(connInfo.c_str());
        bool ok = conn != nullptr && Pq().PQstatus(conn) == CONNECTION_OK;
        if (ok) {
            char* quoted = Pq().PQescapeIdentifier(conn, channel.c_str(), channel.size());
            const std::string listen = "LISTEN " + std::string(quoted != nullptr ? quoted : "");
            Pq().PQfreemem(quoted);
            PGresult* result = Pq().PQexec(conn, listen.c_str());
            ok = Pq().PQresultStatus(result) == PGRES_COMMAND_OK;
            Pq().PQclear(result);
        }
        if (ok) ok = Pq().PQsetnonblocking(conn, 1) == 0;
        if (!ok) {
            if (failure != nullptr && conn != nullptr) *failure = Pq().PQerrorMessage(conn);
            Close();
        }
        return ok;
    }
};

std::string CPostgresListener::ConnInfo(std::string_view completed, std::string_view given) {
    const CConnectString done = CConnectString::Parse(completed);
    const CConnectString asked = CConnectString::Parse(given);
    const auto value = [&](std::initializer_list<const char*> keys) {
        for (const CConnectString* string : {&done, &asked})
            for (const char* key : keys)
                if (!string->Get(key).empty()) return string->Get(key);
        return std::string();
    };
    std::string info;
    const auto add = [&info](const char* name, const std::string& text) {
        if (!text.empty()) info += std::string(name) + "=" + ConnValue(text) + " ";
    };
    add("host", value({"SERVER", "SERVERNAME"}));
    add("port", value({"PORT"}));
    add("dbname", value({"DATABASE"}));
    add("user", value({"UID", "USERNAME"}));
    add("password", value({"PWD", "PASSWORD"}));
    add("sslmode", value({"SSLMODE"}));
    return info + "connect_timeout=10 application_name='korvane listener'";
}

std::string CPostgresListener::Channel(std::string_view schema) {
    return "korvane " + std::string(schema);
}

CPostgresListener::CPostgresListener(std::string connInfo, std::string channel, int ownPid)
    : m_impl(std::make_unique<CImpl>()) {
    m_impl->connInfo = std::move(connInfo);
    m_impl->channel = std::move(channel);
    m_impl->ownPid = ownPid;
    std::string failure;
    if (!m_impl->Listen(&failure))
        throw CDBException(DB_ERROR_ENGINE_FAILURE,
                           "他の局の変更を受け取る接続を作れません。\n" + failure);
}

CPostgresListener::~CPostgresListener() = default;

std::vector<std::string> CPostgresListener::TakeNotices(bool roundTrip) {
    CImpl& impl = *m_impl;
    std::vector<std::string> notices;
    if (impl.conn == nullptr || Pq().PQstatus(impl.conn) != CONNECTION_OK) {
        // Made again at most once a call; what came meanwhile is lost, so anything may have.
        if (!impl.Listen(nullptr)) return notices;
        impl.missed = true;
    }
    if (impl.missed) notices.emplace_back("*");
    impl.missed = false;
    if (roundTrip) {
        // The server sends what is waiting before it says it is ready for the next statement.
        PGresult* result = Pq().PQexec(impl.conn, "");
        const bool answered = Pq().PQresultStatus(result) == PGRES_EMPTY_QUERY;
        Pq().PQclear(result);
        if (!answered) {
            impl.Close();
            notices.emplace_back("*");  // whatever came cannot be told
            return notices;
        }
    }
    if (Pq().PQconsumeInput(impl.conn) == 0) {
        impl.Close();  // made again at the next call
        notices.emplace_back("*");
        return notices;
    }
    while (PGnotify* notify = Pq().PQnotifies(impl.conn)) {
        if (notify->be_pid != impl.ownPid)
            notices.emplace_back(notify->extra != nullptr && *notify->extra != '\0' ? notify->extra
                                                                                    : "*");
        Pq().PQfreemem(notify);
    }
    return notices;
}
