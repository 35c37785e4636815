#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/db/odbc/OdbcSources.h"

// What the data-source chooser offers and what the operator picks in it: a database file of
// the built-in SQLite engine, a data source of the ODBC driver manager, or a connection string
// typed in full (which a driver of the list can start).
class CDataSourceChoice {
public:
    enum Kind { sqliteFile, odbcDataSource, connectString };

    // The data sources and drivers the driver manager knows now.
    void ListOdbc();

    // The connection string field's text once a driver is picked from the list: the driver
    // named, for the operator to add what it needs.
    static std::string DriverConnectString(std::string_view driver);
    // How the driver list names a driver: as the driver manager does, but the one the program
    // serves itself ("SQLite3", which never reaches the driver manager) as the built-in engine.
    static std::string DriverCaption(std::string_view driver);

    // What the operator must still give, in words for a message; empty when the choice is
    // complete.
    std::string Problem() const;
    // The connection string of a complete choice.
    std::string ConnectString() const;

    std::vector<COdbcDataSource> dataSources;
    std::vector<std::string> drivers;

    Kind kind = sqliteFile;
    std::string file;        // sqliteFile
    std::string dataSource;  // odbcDataSource: its name
    std::string connect;     // connectString, as typed
};
