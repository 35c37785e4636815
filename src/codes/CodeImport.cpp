#include "codes/CodeImport.h"

#include <charconv>
#include <deque>
#include <optional>
#include <unordered_map>

#include "import/ImportRun.h"
#include "import/ImportTarget.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvException.h"
#include "util/OrvText.h"

namespace {

constexpr std::size_t kCodeBytes = 255;  // the width the recordset writes [CODE] with

// Codes that some engine's "=" may take for the same: ASCII case and trailing blanks ignored.
std::string LooseKey(std::string_view code) {
    while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
    return OrvAsciiUpper(code);
}

// The duplicate check deletes, before each row is added, the first row that "CODE='code'"
// selects. Asking the database that for every row costs three statements to prepare, which
// is most of an import's time; so the codes of the table are read once and the check is
// answered from them where they leave no doubt: a code no row of the table has needs nothing,
// and a code whose only rows are rows that were there before the import (the common case of a
// list imported again) loses the first of them, which is the row the filter would find first,
// as rows added later come after it. Whenever codes that differ only in case or trailing blanks
// meet, or the row to delete is one this import added, the filter asks the database as usual.
class CDuplicateFinder {
public:
    CDuplicateFinder(CDatabase& database, const std::string& select, bool tableIsNew)
        : m_database(database), m_select(select), m_existing(&database) {
        if (tableIsNew) return;
        m_existing.Open(CRecordset::dynaset, select, CRecordset::useBookmarks);
        const auto& names = m_existing.GetColumnNames();
        for (std::size_t c = 0; c < names.size() && !m_column; ++c)
            if (OrvEqualsNoCase(names[c], "CODE")) m_column = c;
        if (!m_column) {
            Distrust();
            return;
        }
        long position = 0;
        for (; !m_existing.IsEOF(); m_existing.MoveNext()) {
            ++position;
            const CDbValue* value = CodeValue();
            if (value == nullptr || std::holds_alternative<std::monostate>(*value)) continue;
            const auto* text = std::get_if<std::string>(value);
            // A number compares with a quoted code by its value: only the filter can tell.
            if (text == nullptr) {
                Distrust();
                return;
            }
            Add(*text, position);
        }
    }

    // Deletes the first row of the table whose CODE the filter "CODE='code'" selects.
    void DeleteFirst(const std::string& code) {
        if (!m_trusted) {
            DeleteByFilter(code);
            return;
        }
        const auto found = m_groups.find(LooseKey(code));
        if (found == m_groups.end() || found->second.rows.empty()) return;
        Group& group = found->second;
        // Rows added by this import come after those the table held, so a group whose front is
        // one of them holds no older row any more.
        if (!group.mixed && group.rows.front().code == code && group.rows.front().position > 0 &&
            DeleteExisting(group.rows.front())) {
            group.rows.pop_front();
            return;
        }
        DeleteByFilter(code);
    }

    // Notes a row added with that code.
    void Added(const std::string& code) {
        if (!m_trusted || code.empty()) return;  // an empty text is written as NULL
        Add(code.size() <= kCodeBytes ? code : OrvCutCp932(code, kCodeBytes), 0);
    }

    void Close() {
        m_existing.Close();
        if (m_query) m_query->Close();
    }

private:
    struct Entry {
        std::string code;
        long position;  // 1-based in m_existing; 0 for a row this import added
    };
    // The rows whose codes share one loose key, in table order.
    struct Group {
        std::deque<Entry> rows;
        bool mixed = false;  // they ever held two different codes: the filter decides
    };

    void Add(std::string code, long position) {
        Group& group = m_groups[LooseKey(code)];
        if (!group.rows.empty() && group.rows.front().code != code) group.mixed = true;
        group.rows.push_back({std::move(code), position});
    }

    void Distrust() {
        m_trusted = false;
        m_groups.clear();
        m_existing.Close();
    }

    // The [CODE] value of the current row of m_existing; none when it stands on no row.
    const CDbValue* CodeValue() const {
        const auto& row = m_existing.GetRowValues();
        if (!m_existing.IsOnRow() || !m_column || *m_column >= row.size()) return nullptr;
        return &row[*m_column];
    }

    bool DeleteExisting(const Entry& entry) {
        m_existing.SetAbsolutePosition(entry.position);
        const CDbValue* value = CodeValue();
        const auto* text = value != nullptr ? std::get_if<std::string>(value) : nullptr;
        if (text == nullptr || *text != entry.code) return false;
        m_existing.Delete();
        return true;
    }

    void DeleteByFilter(const std::string& code) {
        if (!m_query) {
            m_query.emplace(&m_database);
            m_query->m_strFilter = "CODE=" + SqlQuoteText(code);
            m_query->Open(CRecordset::dynaset, m_select, CRecordset::useBookmarks);
        } else {
            m_query->m_strFilter = "CODE=" + SqlQuoteText(code);
            m_query->Requery();
        }
        if (m_query->IsOnRow()) m_query->Delete();
    }

    CDatabase& m_database;
    std::string m_select;
    CCodeSet m_existing;  // the rows the table held before the import, in table order
    std::optional<CCodeSet> m_query;
    std::optional<std::size_t> m_column;  // of [CODE] in m_existing
    std::unordered_map<std::string, Group> m_groups;
    bool m_trusted = true;
};

}  // namespace

CCodeImport::CCodeImport(CDatabase& database, std::string logTable)
    : m_database(database), m_logTable(std::move(logTable)) {}

std::optional<std::string> CCodeImport::RefusalMessage(const CCodeImportOptions& options,
                                                       std::size_t rowCount) {
    if (options.table.empty()) return "ﾃｰﾌﾞﾙ名を指定してください";
    if (rowCount == 0) return "ﾃｷｽﾄﾌｧｲﾙを読み込んでください";
    return std::nullopt;
}

std::string CCodeImport::IndexStatement(std::string_view table) {
    return "CREATE INDEX " + SqlQuoteName(std::string(table) + "INDEX") + " ON " +
           SqlQuoteName(table) + "([AREA], [TYPE], [YOMI])";
}

std::string CCodeImport::CodeIndexStatement(std::string_view table) {
    return "CREATE INDEX IF NOT EXISTS " + SqlQuoteName(std::string(table) + "_CODE") + " ON " +
           SqlQuoteName(table) + "([CODE])";
}

void CCodeImport::CreateIndex(const std::string& statement) {
    try {
        m_database.ExecuteSQL(statement);
    } catch (const CDBException& e) {
        // An index that already exists (a table imported into before) and a driver that does not
        // know the statement both answer the general error; the rows are there either way. A
        // failure of the database file itself is not hidden.
        if (e.m_nRetCode != SQL_ERROR) throw;
    }
}

CCodeImportResult CCodeImport::Run(const std::vector<CCodeRow>& rows,
                                   const CCodeImportOptions& options, const ProgressFn& progress,
                                   const bool* abort) {
    if (const auto refusal = RefusalMessage(options, rows.size()))
        throw COrvException("%s", *refusal);
    m_imported = 0;
    CCodeImportResult result;
    CImportBatch batch(m_database);
    // Made anew, a log's table would lose its QSOs; added to, the duplicate check deletes them.
    if (const auto refusal =
            CImportTarget::Examine(m_database, options.table, m_logTable, options.createTable)
                .refusal)
        throw COrvException("%s", *refusal);
    CImportRun run(progress, abort);
    AddRows(rows, options, run, result);
    CreateIndex(IndexStatement(options.table));
    batch.Commit();
    return result;
}

void CCodeImport::AddRows(const std::vector<CCodeRow>& rows, const CCodeImportOptions& options,
                          CImportRun& run, CCodeImportResult& result) {
    CCodeSet target(&m_database);
    if (options.createTable) target.RecreateTable(options.table);
    // The place-name lookup and a duplicate check that has to ask find codes by it.
    CreateIndex(CodeIndexStatement(options.table));
    const std::string select = CCodeSet::SelectAllStatement(options.table);
    target.Open(CRecordset::dynaset, select, CRecordset::useBookmarks);

    std::optional<CDuplicateFinder> duplicates;
    if (options.replaceDuplicates) duplicates.emplace(m_database, select, options.createTable);

    const std::size_t first = options.firstLineIsHeader ? 1 : 0;
    for (std::size_t i = first; i < rows.size(); ++i) {
        if (!run.Continue(static_cast<int>(i))) {
            result.aborted = true;
            break;
        }
        const CCodeRow& row = rows[i];
        if (duplicates) duplicates->DeleteFirst(row.CODE);
        target.AddNew();
        target.m_record = row;
        target.Update();
        if (duplicates) duplicates->Added(row.CODE);
        run.CountImported();
        result.imported = m_imported = run.Imported();
    }
    if (duplicates) duplicates->Close();
    target.Close();
}
