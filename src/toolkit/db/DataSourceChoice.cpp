#include "toolkit/db/DataSourceChoice.h"

#include "toolkit/db/ConnectString.h"

void CDataSourceChoice::ListOdbc() {
    dataSources = ListOdbcDataSources();
    drivers = ListOdbcDrivers();
}

std::string CDataSourceChoice::DriverConnectString(std::string_view driver) {
    // Always in braces: driver names hold blanks and parentheses ("PostgreSQL Unicode").
    return "ODBC;Driver=" + CConnectString::BraceValue(driver) + ";";
}

std::string CDataSourceChoice::DriverCaption(std::string_view driver) {
    if (CConnectString::Parse(DriverConnectString(driver)).NamesBuiltInSqlite())
        return std::string(driver) + " (内蔵の SQLite ｴﾝｼﾞﾝ)";
    return std::string(driver);
}

std::string CDataSourceChoice::Problem() const {
    switch (kind) {
        case sqliteFile:
            if (file.empty()) return "ﾌｧｲﾙ名を入力してください｡";
            break;
        case odbcDataSource:
            if (dataSource.empty()) return "ﾃﾞｰﾀｿｰｽを選択してください｡";
            break;
        case connectString:
            if (CConnectString::Parse(connect).Pairs().empty())
                return "接続文字列を入力してください｡";
            break;
    }
    return {};
}

std::string CDataSourceChoice::ConnectString() const {
    switch (kind) {
        case sqliteFile:
            return "ODBC;Driver={SQLite3};Database=" + CConnectString::QuoteValue(file) + ";";
        case odbcDataSource:
            return "ODBC;DSN=" + CConnectString::QuoteValue(dataSource) + ";";
        case connectString:
            break;
    }
    return connect;
}
