#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/ExtRecordset.h"
#include "store/QsoRecord.h"

// The recordset over one QSO table: updatable, scrollable, with bookmarks. Its field buffer is
// one CQsoRecord.
class CKorvaneSet : public CExtRecordset {
public:
    explicit CKorvaneSet(CDatabase* database);

    // Copies the current row into target, with its 1-based position and its bookmark; its form
    // state (modified, focus, caret) is that of a row just read: none.
    void GetCurrentRecord(CQsoRecord& target);
    // Whether column index (0 to 16, table order) is NULL in the current row; true otherwise.
    bool IsColumnNull(int index) const;

    std::string GetTableColumns() const override;

    // The statement that creates a missing QSO table of that own call sign.
    static std::string CreateTableStatement(std::string_view call);
    // "SELECT * FROM [call]".
    static std::string SelectAllStatement(std::string_view call);
    // The statements that make the indexes keeping look-ups fast on a large log, where they are
    // missing: the call with the date (a station's QSOs newest first come from the index alone,
    // without a visit to each row to sort it), the date, the number and the code.
    static std::vector<std::string> IndexStatements(std::string_view call);
    // Makes those indexes; an engine that cannot make them (an older ODBC driver) is left
    // without them. The index on the call alone that earlier logs have is dropped once the one
    // on the call and the date serves in its place.
    static void EnsureIndexes(CDatabase& database, std::string_view call);
    // The number the next new row of the table takes: one above the largest, 1 when empty.
    static std::int32_t NextNumber(CDatabase& database, std::string_view call);
    // The first of count numbers for an import's rows: set aside by the engine, so that other
    // programs save meanwhile (numbering above them), or else NextNumber.
    static std::int32_t FirstImportNumber(CDatabase& database, std::string_view call, int count);

    // Whether columns are those of a QSO table (names without regard to ASCII case, in any
    // order, none missing).
    static bool HasQsoColumns(const std::vector<std::string>& columns);
    // Whether a probed table is the QSO table of some log, the own or another one of the same
    // database: it has the QSO columns, and it is empty or holds a numbered row. A table the
    // Turbo Hamlog text import made has the same columns, but every row of it is numbered 0.
    static bool IsLogTable(CDatabase& database, std::string_view table, const CTableProbe& probe);

    // Opens the whole QSO table of that own call sign as the log recordset (updatable, with
    // bookmarks, in table order until a sort is set) and makes sure its indexes exist. A missing
    // table throws the general error, as the open of any missing table does.
    void OpenLog(std::string_view call);

    // Adds record as a new row numbered number (AddNew, copy, Update).
    void AddRecord(const CQsoRecord& record, std::int32_t number);

    CQsoRecord m_record;

protected:
    std::string GetDefaultSQL() const override { return "[QSO]"; }
    OpenType GetDefaultType() const override { return dynaset; }
    void DoFieldExchange(CFieldExchange& fx) override;
};
