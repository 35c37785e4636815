#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Hears of the changes other stations make to a PostgreSQL log. The ODBC driver passes on no
// notification of the server, so the listener keeps a libpq connection of its own to the same
// database, LISTENs on the log's channel and reads what came, never waiting: the program's
// connections NOTIFY the channel with every change they commit, and a notification another
// backend sent means another station (or another program of this machine) changed the log.
class CPostgresListener {
public:
    // The libpq parameters of the server an ODBC connection reached, from the string the driver
    // completed and the one it was given (which may hold the password the completed one lacks).
    static std::string ConnInfo(std::string_view completed, std::string_view given);
    // The channel of the tables of one schema.
    static std::string Channel(std::string_view schema);

    // Connects and listens, giving up after ten seconds; ownPid is the backend of the connection
    // whose own notifications are not news. Throws CDBException when it cannot.
    CPostgresListener(std::string connInfo, std::string channel, int ownPid);
    ~CPostgresListener();
    CPostgresListener(const CPostgresListener&) = delete;
    CPostgresListener& operator=(const CPostgresListener&) = delete;

    // The payloads of the notices other backends sent on the channel since the last call: by
    // what has come (never waiting), or, with roundTrip, after one statement on the listening
    // connection, by which the server has handed over every notice of a change committed before
    // it was asked. A listening connection that broke is made again; its lost notices then come
    // as one payload "*" (anything may have changed). While it cannot be made, none come.
    std::vector<std::string> TakeNotices(bool roundTrip = false);

private:
    struct CImpl;
    std::unique_ptr<CImpl> m_impl;
};
