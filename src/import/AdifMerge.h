#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "import/AdifImport.h"
#include "import/QsoImport.h"

class CKorvaneSet;

// The mark a received card or confirmation leaves in [RCV], as the log marks it ("Y" in ADIF).
inline constexpr char kQslReceivedMark[] = "*";

// Merges a file of confirmations (a LoTW report, a Club Log or eQSL download) into the log: each
// confirmation is matched to the log's QSO of its call sign within the window of minutes, on
// its band (by bandOf; a QSO without a frequency is of any band) and in its mode however it is
// spelt, as the ADIF import's duplicate check matches; the QSO matched is marked received in
// [RCV] and keeps every other column as it stands. Of several QSOs the one nearest in time that
// is not yet received is taken, so that two confirmations of two QSOs mark both.
//
// The look-up is one prepared statement on the indexed [CALL] and the window of [DATE]: a
// report of a few hundred confirmations costs a few hundred index look-ups, whatever the size
// of the log. The merge runs inside the dialog's transaction (the import frame) as the imports
// do: an abort rolls that back and begins it again, outside one it keeps its marks in a batch
// of its own (CImportBatch).
class CAdifMerge {
public:
    using ProgressFn = CImportRun::ProgressFn;

    CAdifMerge(CKorvaneSet& logSet, std::string table, QsoBandOf bandOf);

    // isSelected empty: every record. A database failure throws CDBException after the marks
    // made before it; GetResult() then tells what was done.
    CAdifImportResult Run(const std::vector<CAdifImportRow>& rows,
                          const std::function<bool(int item)>& isSelected, int windowMinutes,
                          const ProgressFn& progress = {}, const bool* abort = nullptr);

    const CAdifImportResult& GetResult() const { return m_result; }

private:
    CKorvaneSet& m_logSet;
    std::string m_table;
    QsoBandOf m_bandOf;
    CAdifImportResult m_result;
};

// Whether the record confirms its QSO: a confirmations file marks QSL_RCVD (LoTW, Club Log) or
// LOTW_QSL_RCVD / EQSL_QSL_RCVD "Y"; eQSL's inbox writes none of them, so a record that says
// nothing either way is a confirmation too, and only one that says "not received" everywhere it
// speaks is none.
bool AdifRecordConfirms(const CAdifRecord& record);
