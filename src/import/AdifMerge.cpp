#include "import/AdifMerge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "import/AdifModes.h"
#include "import/ImportStore.h"
#include "import/ImportText.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/DbEngine.h"
#include "toolkit/db/Recordset.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvText.h"

namespace {

std::optional<std::int64_t> SecondsOf(const COrvDateTime& date) {
    if (!date.IsValid() || date.GetDays() < 1.0) return std::nullopt;
    return std::llround(date.GetDays() * 86400.0);
}

CDbDateTime DateAt(std::int64_t seconds) {
    COrvDateTime::Parts parts{};
    COrvDateTime(static_cast<double>(seconds) / 86400.0).GetParts(parts);
    return {parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second};
}

std::string TextOf(const CDbValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
    if (const auto* d = std::get_if<double>(&value)) return std::to_string(*d);
    return {};
}

std::optional<std::int64_t> NumberOf(const CDbValue& value) {
    if (const auto* n = std::get_if<std::int64_t>(&value)) return *n;
    if (const auto* d = std::get_if<double>(&value)) return std::llround(*d);
    if (const auto* text = std::get_if<std::string>(&value)) {
        char* end = nullptr;
        const long long n = std::strtoll(text->c_str(), &end, 10);
        if (end != text->c_str()) return n;
    }
    return std::nullopt;
}

// As the form's status counts a card received: a mark that is there, not N and not one blank.
bool IsReceived(std::string_view rcv) { return !rcv.empty() && rcv != "N" && rcv != " "; }

bool SaysYes(const std::string* value) {
    return value != nullptr && OrvAsciiUpper(ImportTrim(*value)) == "Y";
}

}  // namespace

bool AdifRecordConfirms(const CAdifRecord& record) {
    bool spoken = false;
    for (const char* name : {"QSL_RCVD", "LOTW_QSL_RCVD", "EQSL_QSL_RCVD"}) {
        const std::string* value = record.Find(name);
        if (SaysYes(value)) return true;
        if (value != nullptr && !ImportTrim(*value).empty()) spoken = true;
    }
    return !spoken;
}

CAdifMerge::CAdifMerge(CKorvaneSet& logSet, std::string table, QsoBandOf bandOf)
    : m_logSet(logSet), m_table(std::move(table)), m_bandOf(bandOf) {}

CAdifImportResult CAdifMerge::Run(const std::vector<CAdifImportRow>& rows,
                                  const std::function<bool(int item)>& isSelected,
                                  int windowMinutes, const ProgressFn& progress,
                                  const bool* abort) {
    m_result = CAdifImportResult();
    m_result.merge = true;
    const int minutes = std::clamp(windowMinutes, 0, CAdifImport::kLargestWindowMinutes);
    m_result.windowMinutes = minutes;
    const std::int64_t window = minutes * 60LL;

    CDatabase& database = *m_logSet.GetDatabase();
    CImportBatch batch(database);
    CImportRun run(progress, abort);
    const std::string table = SqlQuoteName(m_table);
    // The window on the indexed call sign, as the duplicate check looks a record up.
    const std::unique_ptr<IDbStatement> find =
        database.Engine().Prepare("SELECT [NO], [DATE], [FREQ], [MODE], [RCV] FROM " + table +
                                  " WHERE CALL=? AND [DATE]>=? AND [DATE]<=?");
    const std::unique_ptr<IDbStatement> mark =
        database.Engine().Prepare("UPDATE " + table + " SET [RCV]=? WHERE [NO]=? AND CALL=?");
    using Entry = CAdifImportResult::Entry;
    std::vector<CDbValue> row;
    std::vector<CDbParamValue> values;

    for (int item = 0; item < static_cast<int>(rows.size()); ++item) {
        if (!run.Continue(item)) break;
        if (isSelected && !isSelected(item)) continue;
        const CAdifImportRow& record = rows[static_cast<std::size_t>(item)];
        if (!record.IsQso()) {
            m_result.report.push_back({item, Entry::refusal, m_result.refusals.size()});
            m_result.refusals.push_back(record.outcome.refusal);
            ++m_result.refused;
            continue;
        }
        if (!record.confirms) {
            m_result.report.push_back({item, Entry::notConfirmation, 0});
            ++m_result.notConfirmations;
            continue;
        }
        const CQsoRecord& qso = record.qso;
        const std::optional<std::int64_t> at = SecondsOf(qso.DATE);
        const std::string call = ImportStoredText(qso.CALL);
        const int band = m_bandOf ? m_bandOf(ImportStoredText(qso.FREQ)) : 0;
        const std::string mode = AdifModeKey(ImportStoredText(qso.MODE));

        // The nearest QSO not yet received, else the nearest received one.
        struct Candidate {
            std::int64_t number = 0;
            std::int64_t distance = 0;
            bool received = false;
        };
        std::optional<Candidate> best;
        if (at && !call.empty()) {
            values = {std::string_view(call), DateAt(*at - window), DateAt(*at + window)};
            find->Execute(values);
            while (find->Next(row)) {
                if (row.size() != 5) continue;
                const std::optional<std::int64_t> number = NumberOf(row[0]);
                COrvDateTime date;
                if (!number || !ReadStoredDate(TextOf(row[1]), date)) continue;
                const std::optional<std::int64_t> seconds = SecondsOf(date);
                if (!seconds) continue;
                const int rowBand = m_bandOf ? m_bandOf(TextOf(row[2])) : 0;
                if (band != 0 && rowBand != 0 && band != rowBand) continue;
                const std::string rowMode = AdifModeKey(TextOf(row[3]));
                if (!mode.empty() && !rowMode.empty() && mode != rowMode) continue;
                const Candidate candidate{*number, std::llabs(*seconds - *at),
                                          IsReceived(TextOf(row[4]))};
                if (!best || std::pair(candidate.received, candidate.distance) <
                                 std::pair(best->received, best->distance))
                    best = candidate;
            }
        }
        if (!best) {
            m_result.report.push_back({item, Entry::unmatched, 0});
            m_result.unmatchedItems.push_back(item);
            continue;
        }
        if (best->received) {
            ++m_result.alreadyReceived;
            continue;
        }
        database.ExecuteSQL("UPDATE " + table + " SET [RCV]=" + SqlQuoteText(kQslReceivedMark) +
                            " WHERE [NO]=" + std::to_string(best->number) +
                            " AND CALL=" + SqlQuoteText(call));
        m_result.markedNumbers.push_back(static_cast<std::int32_t>(best->number));
        ++m_result.marked;
        run.CountImported();
    }
    m_result.aborted = run.Aborted();
    if (m_result.aborted) batch.RollBackCallersWork(m_result.rolledBack);
    batch.Commit();
    return m_result;
}
