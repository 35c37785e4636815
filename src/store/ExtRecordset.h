#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/db/Database.h"
#include "toolkit/db/Recordset.h"
#include "util/OrvDateTime.h"

// A table of the database as an import that would replace it sees it.
struct CTableProbe {
    std::vector<std::string> columns;  // as the engine names them, in table order
    long rows = 0;
};

// The base of every recordset of the program: table creation, row counting, positions,
// sorting and filtering helpers, date parsing.
class CExtRecordset : public CRecordset {
public:
    // A recordset on a connection; without one it connects with the current connection
    // string when it opens.
    explicit CExtRecordset(CDatabase* database);
    ~CExtRecordset() override;

    // The connection string every recordset that connects on its own uses: the log's, set
    // after every successful connection.
    static void SetCurrentConnect(std::string connect);
    static const std::string& GetCurrentConnect();

    bool Open(OpenType type = useDefaultType, std::string_view sql = {},
              unsigned options = none) override;

    // The column definitions of this recordset's table for CREATE TABLE; empty here.
    virtual std::string GetTableColumns() const { return {}; }

    // "CREATE TABLE [name] ( columns )" and "DROP TABLE [name]"; database errors propagate.
    void CreateTable(std::string_view table);
    void DropTable(std::string_view table);
    // Drops the table, a failure to (most often: it is not there yet) passing unseen, and
    // creates it anew; a failing create propagates.
    void RecreateTable(std::string_view table);

    // The columns and the row count of a table, read through the engine; nothing when no table
    // of that name can be read (most often: there is none). Other database failures propagate.
    static std::optional<CTableProbe> ProbeTable(CDatabase& database, std::string_view table);
    // The rows a statement "SELECT COUNT(*) ..." answers.
    static long CountOf(CDatabase& database, std::string_view countStatement);
    // A count a statement answered, whichever type the engine gave it.
    static long CountValue(const CDbValue& value);

    // The number of rows (0 when not open), leaving the recordset on the row it was on.
    long CountRows();
    // 1-based position of the current row; -1 when not on a row.
    long CurrentPosition();
    // Open, not BOF, not EOF, not deleted.
    bool IsOnRow() const;
    // Closes; a database error answers its text for the operator to read, else it is empty.
    std::string CloseReport();
    // Cuts the remembered statement at its first "ORDER BY" (exact case).
    void StripOrderBy();

    // text empty: condition; else text + " " + connective + " " + condition.
    static void AddCondition(std::string& text, std::string_view condition,
                             std::string_view connective);
    // A date and time typed by the operator; status invalid when it is not one.
    static COrvDateTime ParseDateTime(std::string_view text);
    static COrvDateTime ParseDateAndTime(std::string_view date, std::string_view time);

protected:
    CDatabase& Database();

private:
    std::unique_ptr<CDatabase> m_ownDatabase;
};
