#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/ImportRun.h"
#include "store/QsoRecord.h"
#include "util/OrvDateTime.h"

class CKorvaneSet;
class CQsoTextArray;

// The items of an import dialog's list, as the QSO import examines them.
struct CQsoImportItems {
    int count = 0;  // items of the list
    int first = 0;  // the first item examined (1 past a line of field names)
    // Whether the operator selected the item; empty: every item.
    std::function<bool(int item)> isSelected;
    // The QSO of a selected item, or nullptr when it holds none to add (a deleted Turbo Hamlog
    // record): passed over without a number. The import writes the number it adds the record
    // with into its NO. The record is read before the next item is asked for.
    std::function<CQsoRecord*(int item)> record;
};

// The rows of a text QSO file as items, from item 1 when the first line holds field names; the
// numbers the import gives go into the rows, so that the list shows them.
CQsoImportItems QsoTextImportItems(CQsoTextArray& rows, bool firstLineHoldsNames,
                                   std::function<bool(int item)> isSelected);

// An item added, with the number it got.
struct CQsoImportAdded {
    int item = 0;
    std::int32_t number = 0;
};

struct CQsoImportResult {
    int imported = 0;
    int duplicates = 0;  // selected items skipped because the log holds them
    bool aborted = false;
    // The abort rolled the dialog's transaction back: the rows added are gone again.
    bool rolledBack = false;
    std::vector<CQsoImportAdded> added;  // in the order they were added
    std::vector<int> duplicateItems;     // the items skipped as duplicates, in order
};

// The band of a frequency text as the log's band searches class it; 0 for a text that names
// none (empty, not a number, 0).
using QsoBandOf = int (*)(std::string_view frequency);

// Adds the selected QSOs of an import dialog (Turbo Hamlog files, text QSO files) to the log's
// QSO table as new rows, numbered on from the largest [NO], optionally skipping those the log
// already holds.
//
// The import runs inside the dialog's transaction (the document's import frame) and never
// commits it. An abort rolls that transaction back and begins a new one, which removes every row
// added while the dialog has been open, in earlier runs too; the dialog's own restart after the
// abort then finds nothing left to undo. Only when the caller has no transaction open does the
// import keep its rows in one of its own (CImportBatch), committed however it ends: an abort
// then only stops it, as without transactions. Either way the write lock is taken before the
// next number is read, so that no other program can take that number meanwhile.
class CQsoImport {
public:
    using ProgressFn = CImportRun::ProgressFn;

    // logSet: the document's log recordset, open on the QSO table named table; the rows go in
    // through it, and the dialog's requery afterwards shows them.
    CQsoImport(CKorvaneSet& logSet, std::string table);

    // Makes the duplicate check match on the call sign and a date within minutes either side
    // (both ends included) instead of the five values, for files whose programs round the time
    // of a QSO each their own way; and on the band (by bandOf; a row or record without a
    // frequency is of any band) and the mode however it is spelt (AdifModeKey; an empty mode is
    // any mode), since one station is worked on several bands and modes within minutes.
    void SetDuplicateWindow(int minutes, QsoBandOf bandOf) {
        m_windowMinutes = minutes < 0 ? 0 : minutes;
        m_bandOf = bandOf;
    }

    // Examines the items from first to the last. progress is called before every item, selected
    // or not, before *abort is read; *abort set stops the import before that item. It is called
    // again every thousand or so rows while the duplicate check reads the log's rows; *abort set
    // then ends the reading, and the import before the next item. A database failure throws
    // CDBException after the rows added before it, which stay in the transaction; GetResult()
    // then tells what was done.
    CQsoImportResult Run(const CQsoImportItems& items, bool duplicateCheck,
                         const ProgressFn& progress = {}, const bool* abort = nullptr);

    // What the last Run did so far, also after it threw.
    const CQsoImportResult& GetResult() const { return m_result; }

private:
    CKorvaneSet& m_logSet;
    std::string m_table;
    int m_windowMinutes = -1;  // below 0: the five values
    QsoBandOf m_bandOf = nullptr;
    CQsoImportResult m_result;
};
