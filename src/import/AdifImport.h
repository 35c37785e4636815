#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/AdifQso.h"
#include "import/AdifReader.h"
#include "import/QsoImport.h"
#include "store/QsoRecord.h"

class CKorvaneSet;

// One record of an ADIF file as the import lists and adds it: the QSO it becomes, or why it
// cannot become one, and what was changed to make it fit.
struct CAdifImportRow {
    CQsoRecord qso;
    CAdifImported outcome;
    // The record says its QSO is confirmed, or says nothing against it (AdifRecordConfirms).
    bool confirms = true;

    bool IsQso() const { return outcome.Taken(); }
};

// Every record of the file, in its order, each mapped to a QSO (or refused) with fileName in
// the messages, the modes in that spelling.
std::vector<CAdifImportRow> AdifImportRows(const CAdifFile& file, std::string_view fileName,
                                           ModeSpelling spelling = ModeSpelling::designator);
// The modes of the rows' QSOs in the other spelling (AdifRespellMode).
void AdifRespellRows(std::vector<CAdifImportRow>& rows, ModeSpelling spelling);

struct CAdifImportResult {
    int imported = 0;
    int duplicates = 0;  // selected QSOs skipped because the log holds them
    int refused = 0;     // selected records that are no QSO
    bool aborted = false;
    bool rolledBack = false;  // the abort took back every row the dialog added
    std::vector<CQsoImportAdded> added;
    std::vector<std::string> refusals;  // why, one per refused record, in file order
    std::vector<std::string> notes;     // what was changed in the QSOs added, in file order
    int windowMinutes = 0;              // of the duplicate check

    // A merge of confirmations instead of an addition: the QSOs of the log marked received, those
    // matched that were received already, the confirmations no QSO matched (their items, in file
    // order) and the records that confirm nothing.
    bool merge = false;
    int marked = 0;
    int alreadyReceived = 0;
    int notConfirmations = 0;
    std::vector<int> unmatchedItems;
    std::vector<std::int32_t> markedNumbers;  // in the order marked

    // One line of the list shown after the run: a record skipped as a duplicate or refused, or
    // a change made to a QSO added. Only the item and where its text is are kept: a file read
    // again may skip a million records, whose lines are made when they are shown or saved.
    struct Entry {
        enum Kind : std::uint8_t { note, refusal, duplicate, unmatched, notConfirmation };
        int item = 0;
        Kind kind = note;
        std::size_t index = 0;  // in notes or refusals
    };
    std::vector<Entry> report;  // in file order
};

// Adds the selected records of an ADIF file to the log as new QSOs: the QSO import of the other
// dialogs (numbering on from the largest [NO] under the write lock, the dialog's transaction,
// progress and abort), with records that are no QSO counted and passed over without a number,
// and a duplicate check that matches the call sign and a date within a window of minutes, since
// every program rounds the time of a QSO its own way, on the same band (by bandOf) in the same
// mode, however the log spells it.
class CAdifImport {
public:
    using ProgressFn = CImportRun::ProgressFn;
    static constexpr int kDefaultWindowMinutes = 10;
    static constexpr int kLargestWindowMinutes = 1440;

    CAdifImport(CKorvaneSet& logSet, std::string table, QsoBandOf bandOf);

    // isSelected empty: every record. windowMinutes is held to 0 ... kLargestWindowMinutes,
    // wherever it came from. The numbers given go into the rows' QSOs. A database
    // failure throws CDBException after the rows added before it; GetResult() then tells what
    // was done.
    CAdifImportResult Run(std::vector<CAdifImportRow>& rows,
                          const std::function<bool(int item)>& isSelected, bool duplicateCheck,
                          int windowMinutes, const ProgressFn& progress = {},
                          const bool* abort = nullptr);

    const CAdifImportResult& GetResult() const { return m_result; }

private:
    void TakeEngineResult(const CQsoImportResult& engine, const std::vector<CAdifImportRow>& rows,
                          const std::vector<int>& refusedItems, int windowMinutes);

    CKorvaneSet& m_logSet;
    std::string m_table;
    QsoBandOf m_bandOf;
    CAdifImportResult m_result;
};

// What the operator is told once an import has gone through its records: how many QSOs were
// added, skipped as already in the log and refused, then the reasons of the refusals and the
// changes made, the first kAdifSummaryLines of each with the number of those left out.
inline constexpr std::size_t kAdifSummaryLines = 20;
std::string AdifImportSummary(const CAdifImportResult& result);
// The counts alone, the first three lines of the summary.
std::string AdifImportCounts(const CAdifImportResult& result);
// Line i of the report, the reason with the record; rows: those the import ran over, as they
// were then.
std::string AdifImportReportLine(const CAdifImportResult& result,
                                 const std::vector<CAdifImportRow>& rows, std::size_t i);
// The list the operator saves: the counts, then every line of the report.
std::string AdifImportReportText(const CAdifImportResult& result,
                                 const std::vector<CAdifImportRow>& rows);
// Writes that text to a file at path (UTF-8, a line break after each line); COrvException
// "%s に書き込めません｡" when it cannot be written whole.
void AdifSaveImportReport(const CAdifImportResult& result, const std::vector<CAdifImportRow>& rows,
                          const std::string& path);

class CDatabase;
// How the modes of the log's table are spelt, by one grouped query over the whole table
// ("SELECT [MODE], COUNT(*) ... GROUP BY [MODE]"): a log holds a few dozen mode texts, so the
// counting is the engine's, and only those come back.
CModeSpellingCount AdifCountLogSpelling(CDatabase& database, std::string_view table);
// The spelling an import into that log writes (AdifPresetSpelling): its rows', or its Mode
// history's, also when the rows cannot be counted.
ModeSpelling AdifLogSpelling(CDatabase& database, std::string_view table,
                             const std::vector<std::string>& modeHistory);
