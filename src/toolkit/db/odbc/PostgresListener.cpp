#include "toolkit/db/odbc/PostgresListener.h"

#include <libpq-fe.h>

#include "toolkit/db/ConnectString.h"
#include "toolkit/db/DBException.h"
#include "util/OrvText.h"

namespace {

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
        if (conn != nullptr) PQfinish(conn);
        conn = nullptr;
    }

    // Connects and listens; false when either fails.
    bool Listen(std::string* failure) {
        Close();
        conn = PQconnectdb(connInfo.c_str());
        bool ok = conn != nullptr && PQstatus(conn) == CONNECTION_OK;
        if (ok) {
            char* quoted = PQescapeIdentifier(conn, channel.c_str(), channel.size());
            const std::string listen = "LISTEN " + std::string(quoted != nullptr ? quoted : "");
            PQfreemem(quoted);
            PGresult* result = PQexec(conn, listen.c_str());
            ok = PQresultStatus(result) == PGRES_COMMAND_OK;
            PQclear(result);
        }
        if (ok) ok = PQsetnonblocking(conn, 1) == 0;
        if (!ok) {
            if (failure != nullptr && conn != nullptr) *failure = PQerrorMessage(conn);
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
    if (impl.conn == nullptr || PQstatus(impl.conn) != CONNECTION_OK) {
        // Made again at most once a call; what came meanwhile is lost, so anything may have.
        if (!impl.Listen(nullptr)) return notices;
        impl.missed = true;
    }
    if (impl.missed) notices.emplace_back("*");
    impl.missed = false;
    if (roundTrip) {
        // The server sends what is waiting before it says it is ready for the next statement.
        PGresult* result = PQexec(impl.conn, "");
        const bool answered = PQresultStatus(result) == PGRES_EMPTY_QUERY;
        PQclear(result);
        if (!answered) {
            impl.Close();
            notices.emplace_back("*");  // whatever came cannot be told
            return notices;
        }
    }
    if (PQconsumeInput(impl.conn) == 0) {
        impl.Close();  // made again at the next call
        notices.emplace_back("*");
        return notices;
    }
    while (PGnotify* notify = PQnotifies(impl.conn)) {
        if (notify->be_pid != impl.ownPid)
            notices.emplace_back(notify->extra != nullptr && *notify->extra != '\0' ? notify->extra
                                                                                    : "*");
        PQfreemem(notify);
    }
    return notices;
}
