#pragma once

#include <memory>
#include <string_view>

#include "toolkit/db/DbEngine.h"

// Any ODBC data source, through the unixODBC driver manager: the connection string goes to
// SQLDriverConnect as it is ("ODBC;" taken off) and the driver completes it. What the driver
// reports (SQL_DBMS_NAME) picks the SQL the program's Access-flavoured statements become:
// SQLite, PostgreSQL and MariaDB (or MySQL) are known; any other driver gets them as they are,
// and its cursors over one table are updated through plain UPDATE, INSERT and DELETE
// statements that name a row by every value it was read with.
//
// The built-in engine claims "Driver=SQLite3", the name Debian registers the SQLite ODBC
// driver under; to reach an SQLite file through that driver instead, name the driver by its
// library ("Driver=libsqlite3odbc.so") or through a DSN.
std::unique_ptr<IDbConnection> OpenOdbcConnection(std::string_view connectString);

// The same as for a driver of none of the known kinds: the Access SQL as it is, and the plain
// statements for every change.
std::unique_ptr<IDbConnection> OpenOdbcConnectionAsUnknownDriver(std::string_view connectString);
