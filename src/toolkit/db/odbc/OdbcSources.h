#pragma once

#include <string>
#include <string_view>
#include <vector>

// A data source the ODBC driver manager knows: its name and the driver it names.
struct COdbcDataSource {
    std::string name;
    std::string driver;
    bool system = false;  // from the system's odbc.ini, not the operator's own

    bool operator==(const COdbcDataSource&) const = default;
};

// The data sources of unixODBC (the operator's first, then the system's, each in the order of
// their file) and its drivers (as odbcinst.ini lists them). Empty when the driver manager cannot
// be used; they are offered, not required.
std::vector<COdbcDataSource> ListOdbcDataSources();
std::vector<std::string> ListOdbcDrivers();

// The user a connection string connects as: its own UID (or USER), else the one its data
// source's entry in the driver manager's files names (UID, User or Username, as the drivers
// spell it); empty when neither names one.
std::string ConnectUser(std::string_view connectString);
