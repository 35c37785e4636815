#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/ImportRun.h"
#include "import/ImportTarget.h"

class CDatabase;
struct CThlTextRow;

struct CThlTextImportResult {
    int imported = 0;
    int skipped = 0;  // rows whose call sign the table already held
    bool aborted = false;
    // The abort rolled the dialog's transaction back: the rows added are gone again, and so is
    // the table, unless it was there before the dialog.
    bool rolledBack = false;
};

// Stores the rows of a Turbo Hamlog text export in a table of the log's database made anew for
// them: the table is dropped, created with the columns of a QSO table, and gets one row per
// row, selected in the list or not, with only [CALL], [NAME], [CODE], [QTH] and [REM2] filled.
// The name is the operator's, always quoted as a name, so that it cannot change a statement.
//
// Like the QSO import it runs inside the dialog's transaction and never commits it: an abort
// rolls that transaction back and begins a new one, which undoes every run of the dialog.
// Without a transaction of the caller its work is one transaction of its own (CImportBatch),
// committed however it ends. Either way the write lock is taken before the table is dropped.
class CThlTextImport {
public:
    using ProgressFn = CImportRun::ProgressFn;

    static constexpr char kNoTableMessage[] = "ﾃｰﾌﾞﾙ名を指定してください";
    static constexpr char kNoRowsMessage[] = "ﾃｷｽﾄﾌｧｲﾙを読み込んでください";
    // Dropping a log's QSO table to make it anew would lose that whole log on 完了.
    static constexpr const char* kLogTableMessage = CImportTarget::kLogTableMessage;

    // What the dialog offers to read the export with.
    static constexpr char kEmptyFileNameMessage[] = "ﾌｧｲﾙ名を指定してください";
    static constexpr char kBrowseFilters[] = "ﾃｷｽﾄﾌｧｲﾙ *.TXT|*.TXT|すべてのﾌｧｲﾙ *.*|*.*||";
    static constexpr char kDefaultSuffix[] = "TXT";

    // database: the document's connection; logTable: the log's own QSO table (its own call
    // sign), which no import may replace.
    CThlTextImport(CDatabase& database, std::string logTable);

    // The message that refuses an import before anything is touched, if any: an empty table
    // name, the log's own table (whatever the case of its letters), no rows.
    static std::optional<std::string> RefusalMessage(std::string_view table, std::size_t rowCount,
                                                     std::string_view logTable);

    // Makes the table anew and adds the rows. progress is called before every row, before
    // *abort is read; *abort set stops the import before that row. With duplicateCheck a row
    // whose call sign the table already holds is skipped (rows without one are all stored). The
    // QSO table of any log is refused (CImportTarget); whether another table that holds rows may
    // be replaced is the caller's question to ask before. A refusal throws COrvException with its
    // message; a database failure throws CDBException after the rows added before it, which stay in
    // the transaction; GetResult() then tells what was done.
    CThlTextImportResult Run(const std::string& table, const std::vector<CThlTextRow>& rows,
                             bool duplicateCheck, const ProgressFn& progress = {},
                             const bool* abort = nullptr);

    // What the last Run did so far, also after it threw.
    const CThlTextImportResult& GetResult() const { return m_result; }

    // "CALL='call'", every single quote of the call doubled.
    static std::string CallFilter(std::string_view call);

private:
    CDatabase& m_database;
    std::string m_logTable;
    CThlTextImportResult m_result;
};
