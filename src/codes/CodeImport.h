#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codes/CodeSet.h"
#include "import/ImportRun.h"

class CDatabase;

// The choices of an import into a code table.
struct CCodeImportOptions {
    std::string table{CCodeSet::kDefaultTable};
    bool createTable = true;         // drop the table and create it afresh
    bool replaceDuplicates = false;  // a row with the same code is deleted before the new one
    bool firstLineIsHeader = true;   // row 0 holds field names and is not imported
};

using CCodeImportProgress = CImportProgress;

struct CCodeImportResult {
    int imported = 0;
    bool aborted = false;
};

// Adds loaded CODE.TXT rows to a code table, one row at a time through a CCodeSet, so that a
// dialog can show the progress and stop it between rows. The import runs inside the caller's
// transaction and never ends it: after an abort or a failure the rows added so far are still in
// it, for the caller to commit or roll back. Only when the caller has none open does the import
// keep its rows together in one transaction of its own, which it commits however it ends, so
// that every added row stays as it would without transactions, without a commit for each row;
// when that commit fails, the batch is rolled back and the failure thrown.
class CCodeImport {
public:
    using ProgressFn = CImportRun::ProgressFn;

    // logTable: the log's own QSO table, refused as a target like every log's table.
    explicit CCodeImport(CDatabase& database, std::string logTable = {});

    // The message that refuses an import before anything is touched, if any:
    // "ﾃｰﾌﾞﾙ名を指定してください" or "ﾃｷｽﾄﾌｧｲﾙを読み込んでください".
    static std::optional<std::string> RefusalMessage(const CCodeImportOptions& options,
                                                     std::size_t rowCount);

    // Imports the rows from row 1 (with a header line) or 0. progress, when given, is called
    // before every row, before *abort is read; it may handle waiting window messages and set
    // *abort, which stops the import before that row. A refusal throws COrvException with its
    // message, also the QSO table of any log (CImportTarget), whether the import would make it
    // anew or add to it; whether another table that holds rows may be made anew is the caller's
    // question to ask before. A database failure throws CDBException after the rows added before
    // it; GetImported() then still tells how many they are. After the rows the table gets its
    // search index (IndexStatement); an index that already exists is left as it is.
    CCodeImportResult Run(const std::vector<CCodeRow>& rows, const CCodeImportOptions& options,
                          const ProgressFn& progress = {}, const bool* abort = nullptr);

    // Rows added by the last Run so far, also after it threw.
    int GetImported() const { return m_imported; }

    // "CREATE INDEX [tableINDEX] ON [table]([AREA], [TYPE], [YOMI])", for the code search.
    static std::string IndexStatement(std::string_view table);
    // The index on [CODE] that the duplicate check and the place-name lookup find codes by.
    static std::string CodeIndexStatement(std::string_view table);

private:
    void AddRows(const std::vector<CCodeRow>& rows, const CCodeImportOptions& options,
                 CImportRun& run, CCodeImportResult& result);
    void CreateIndex(const std::string& statement);

    CDatabase& m_database;
    std::string m_logTable;
    int m_imported = 0;
};
