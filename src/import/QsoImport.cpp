#include "import/QsoImport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "import/AdifModes.h"
#include "import/ImportStore.h"
#include "import/QsoTextArray.h"
#include "store/ExtRecordset.h"
#include "store/KorvaneSet.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Database.h"
#include "toolkit/db/Recordset.h"
#include "toolkit/db/dialect/AccessSql.h"
#include "util/OrvText.h"

namespace {

// A date as the parts a statement's mark is bound to; valid dates only.
CDbDateTime DateParam(const COrvDateTime& date) {
    COrvDateTime::Parts parts{};
    date.GetParts(parts);
    return {parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second};
}

// The texts a look-up's marks are bound to, kept until the look-up has run.
using CBoundTexts = std::array<std::string, 5>;

// The keys of the log's rows for the duplicate check. A million of them as strings of a hash
// set would take a tenth of a second each time the set grows and half a second to free, each in
// one step that no progress call can break; here their bytes lie one after another in one
// buffer, found through an open-addressed table of their hashes, which grows in one pass over a
// flat array and is freed at once.
class CKeySet {
public:
    bool Contains(std::string_view key) const {
        if (m_slots.empty()) return false;
        const std::uint64_t hash = Hash(key);
        for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            const Slot& slot = m_slots[i];
            if (slot.size == 0) return false;
            if (slot.hash == hash && View(slot) == key) return true;
        }
    }

    void Insert(std::string_view key) {
        if ((m_count + 1) * 4 > m_slots.size() * 3) Grow();
        const std::uint64_t hash = Hash(key);
        std::size_t i = hash & Mask();
        for (; m_slots[i].size != 0; i = (i + 1) & Mask())
            if (m_slots[i].hash == hash && View(m_slots[i]) == key) return;
        m_slots[i] = {hash, m_bytes.size(), key.size()};
        m_bytes.append(key);
        ++m_count;
    }

    void Clear() {
        m_slots = {};
        m_bytes = {};
        m_count = 0;
    }

private:
    // A key is never empty (each value is written with its length), so size 0 marks a free slot.
    struct Slot {
        std::uint64_t hash = 0;
        std::size_t offset = 0;
        std::size_t size = 0;
    };

    static std::uint64_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
    std::size_t Mask() const { return m_slots.size() - 1; }
    std::string_view View(const Slot& slot) const {
        return std::string_view(m_bytes).substr(slot.offset, slot.size);
    }

    void Grow() {
        std::vector<Slot> old(std::max<std::size_t>(1024, m_slots.size() * 2));
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.size == 0) continue;
            std::size_t i = slot.hash & Mask();
            while (m_slots[i].size != 0) i = (i + 1) & Mask();
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;  // a power of two of them, at most three quarters used
    std::string m_bytes;
    std::size_t m_count = 0;
};

// The values of the log's rows that the five-value check compares: a record whose call sign,
// date, code, frequency and mode equal a row's is there.
class CSameValues {
public:
    static constexpr const char* kColumns = "[CALL], [DATE], [CODE], [FREQ], [MODE]";
    // The filter decides alone: any row it selects is the record.
    static constexpr const char* kCheckColumns = nullptr;

    // The look-up of a record is one of a few statements, by which of its values are present
    // (DuplicateFilter's conditions with marks for the values): call, date (none, NULL or a
    // date), code, frequency, mode.
    static constexpr std::size_t kShapes = 2 * 3 * 2 * 2 * 2;
    std::size_t Shape(const CQsoRecord& r) const {
        const std::size_t date = !r.DATE.IsValid() ? 1 : r.DATE != COrvDateTime() ? 2 : 0;
        return (r.CALL.empty() ? 0 : 1) +
               2 * (date + 3 * ((r.CODE.empty() ? 0 : 1) +
                                2 * ((r.FREQ.empty() ? 0 : 1) + 2 * (r.MODE.empty() ? 0 : 1))));
    }
    std::string Where(std::size_t shape) const {
        std::string filter;
        if (shape % 2) CExtRecordset::AddCondition(filter, "CALL=?", "AND");
        shape /= 2;
        if (shape % 3 == 1) CExtRecordset::AddCondition(filter, "[DATE] IS NULL", "AND");
        if (shape % 3 == 2) CExtRecordset::AddCondition(filter, "[DATE]=?", "AND");
        shape /= 3;
        for (const char* condition : {"CODE=?", "FREQ=?", "MODE=?"}) {
            if (shape % 2) CExtRecordset::AddCondition(filter, condition, "AND");
            shape /= 2;
        }
        return filter;
    }
    void Bind(const CQsoRecord& r, std::vector<CDbParamValue>& values, CBoundTexts& texts) const {
        values.clear();
        const auto text = [&](std::size_t i, const std::string& value) {
            if (value.empty()) return;
            texts[i] = ImportStoredText(value);
            values.emplace_back(std::string_view(texts[i]));
        };
        text(0, r.CALL);
        if (r.DATE.IsValid() && r.DATE != COrvDateTime()) values.emplace_back(DateParam(r.DATE));
        text(1, r.CODE);
        text(2, r.FREQ);
        text(3, r.MODE);
    }
    bool Accepts(const CQsoRecord&, const std::vector<CDbValue>&) const { return true; }
    bool Contains(const CQsoRecord& record) const { return m_rows.Contains(Key(record)); }
    void Added(const CQsoRecord& record) { m_rows.Insert(Key(record)); }

    // A row of kColumns; one the filter must decide (a number stored by another program) is
    // left out.
    void Take(const std::vector<CDbValue>& row) {
        std::string key;
        if (row.size() != 5) return;
        for (const CDbValue& value : row) {
            if (const auto* text = std::get_if<std::string>(&value))
                Append(key, *text);
            else if (std::holds_alternative<std::monostate>(value))
                Append(key, {});
            else
                return;
        }
        m_rows.Insert(key);
    }
    bool Seal(CImportRun&) { return true; }
    void Clear() { m_rows.Clear(); }

private:
    // The five values as the row stores them (an empty text and a date that is not valid as
    // NULL), each with its length, so that no two sets of values make one key.
    static void Append(std::string& key, std::string_view value) {
        key += std::to_string(value.size());
        key += ':';
        key += value;
    }
    static std::string Key(const CQsoRecord& r) {
        std::string key;
        Append(key, ImportStoredText(r.CALL));
        Append(key, r.DATE.IsValid() ? r.DATE.Format("%Y-%m-%d %H:%M:%S") : std::string());
        Append(key, ImportStoredText(r.CODE));
        Append(key, ImportStoredText(r.FREQ));
        Append(key, ImportStoredText(r.MODE));
        return key;
    }

    CKeySet m_rows;
};

// A date as whole seconds since 1899-12-30, for the window; nothing for a date the window
// cannot place (not valid, before 1900).
std::optional<std::int64_t> SecondsOf(const COrvDateTime& date) {
    if (!date.IsValid() || date.GetDays() < 1.0) return std::nullopt;
    return std::llround(date.GetDays() * 86400.0);
}

// "YYYY-MM-DD HH:MM:SS" as a row stores its date, in seconds; nothing for any other text.
std::optional<std::int64_t> StoredSeconds(std::string_view text) {
    COrvDateTime date;
    if (!ReadStoredDate(text, date)) return std::nullopt;
    return SecondsOf(date);
}

// The modes of the rows as small numbers, one per mode however it is spelt ("CW" and "A1" one
// number), 0 for no mode; a log holds a few dozen mode texts over a million rows, so each text
// is looked up once.
class CModeIds {
public:
    std::uint32_t Of(std::string_view text) {
        if (const auto it = m_texts.find(text); it != m_texts.end()) return it->second;
        const std::string key = AdifModeKey(text);
        std::uint32_t id = 0;
        if (!key.empty()) id = m_keys.emplace(key, m_keys.size() + 1).first->second;
        m_texts.emplace(std::string(text), id);
        return id;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> m_texts;
    std::unordered_map<std::string, std::uint32_t> m_keys;
};

// A text of a row's column as the window compares it; a number another program stored there
// as its text, NULL as no text.
std::string_view TextOf(const CDbValue& value, std::string& storage) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* n = std::get_if<std::int64_t>(&value)) return storage = std::to_string(*n);
    if (const auto* d = std::get_if<double>(&value)) return storage = std::to_string(*d);
    return {};
}

// The call signs, dates, bands and modes of the log's rows for the window check: a record is
// there when a row of its call sign lies within the window of its date, on its band and in its
// mode (a row or record without a frequency is of every band, one without a mode of every
// mode). Sorted by the call sign's hash and then the date, the rows of one call sign near one
// date lie together; the call signs' bytes lie one after another in one buffer, as CKeySet
// keeps its keys. The rows go into buckets by the hash's first bits, so that the sorting goes a
// bucket at a time: sorting a million rows at once would keep the window from answering for a
// tenth of a second.
class CCallWithinWindow {
public:
    static constexpr const char* kColumns = "[CALL], [DATE], [FREQ], [MODE]";
    // The rows of the call sign within the window that the filter selects, for their band and
    // mode.
    static constexpr const char* kCheckColumns = "[FREQ], [MODE]";

    CCallWithinWindow(int minutes, QsoBandOf bandOf) : m_window(minutes * 60LL), m_bandOf(bandOf) {}

    // WindowFilter's conditions with marks for the values: by whether the record has a call
    // sign and a date the window can place.
    static constexpr std::size_t kShapes = 4;
    std::size_t Shape(const CQsoRecord& r) const {
        return (ImportStoredText(r.CALL).empty() ? 0 : 1) + (SecondsOf(r.DATE) ? 2 : 0);
    }
    std::string Where(std::size_t shape) const {
        std::string filter = shape % 2 ? "CALL=?" : "CALL IS NULL";
        CExtRecordset::AddCondition(
            filter, shape / 2 ? "[DATE]>=? AND [DATE]<=?" : "[DATE] IS NULL", "AND");
        return filter;
    }
    void Bind(const CQsoRecord& r, std::vector<CDbParamValue>& values, CBoundTexts& texts) const {
        values.clear();
        texts[0] = ImportStoredText(r.CALL);
        if (!texts[0].empty()) values.emplace_back(std::string_view(texts[0]));
        if (const std::optional<std::int64_t> seconds = SecondsOf(r.DATE)) {
            const auto at = [](std::int64_t s) {
                return DateParam(COrvDateTime(static_cast<double>(s) / 86400.0));
            };
            values.emplace_back(at(*seconds - m_window));
            values.emplace_back(at(*seconds + m_window));
        }
    }
    bool Accepts(const CQsoRecord& record, const std::vector<CDbValue>& row) const {
        if (row.size() != 2) return true;
        std::string freq;
        std::string mode;
        return SameBand(BandOf(ImportStoredText(record.FREQ)), BandOf(TextOf(row[0], freq))) &&
               SameMode(ModeOf(ImportStoredText(record.MODE)), ModeOf(TextOf(row[1], mode)));
    }
    bool Contains(const CQsoRecord& record) const {
        const std::optional<std::int64_t> seconds = SecondsOf(record.DATE);
        if (!seconds) return false;  // the filter decides
        const std::string call = ImportStoredText(record.CALL);
        const int band = BandOf(ImportStoredText(record.FREQ));
        const std::uint32_t mode = ModeOf(ImportStoredText(record.MODE));
        const std::uint64_t hash = Hash(call);
        const std::vector<Row>& rows = m_buckets[BucketOf(hash)];
        auto it =
            std::lower_bound(rows.begin(), rows.end(), Row{hash, *seconds - m_window}, Before);
        for (; it != rows.end() && it->hash == hash && it->seconds <= *seconds + m_window; ++it)
            if (SameBand(band, it->band) && SameMode(mode, it->mode) && View(*it) == call)
                return true;
        return false;
    }
    // A row added meanwhile is found by the filter: keeping the rows sorted would cost more.
    void Added(const CQsoRecord&) {}

    void Take(const std::vector<CDbValue>& row) {
        if (row.size() != 4) return;
        const auto* date = std::get_if<std::string>(&row[1]);
        const std::optional<std::int64_t> seconds = date ? StoredSeconds(*date) : std::nullopt;
        if (!seconds) return;
        std::string_view call;
        if (const auto* text = std::get_if<std::string>(&row[0]))
            call = *text;
        else if (!std::holds_alternative<std::monostate>(row[0]))
            return;
        std::string storage;
        const int band = BandOf(TextOf(row[2], storage));
        const std::uint32_t mode = ModeOf(TextOf(row[3], storage));
        const std::uint64_t hash = Hash(call);
        m_buckets[BucketOf(hash)].push_back(
            {hash, *seconds, m_bytes.size(), call.size(), mode, static_cast<std::uint8_t>(band)});
        m_bytes.append(call);
    }
    // Sorts the rows read; false when the operator stopped the import meanwhile.
    bool Seal(CImportRun& run) {
        for (std::size_t b = 0; b < m_buckets.size(); ++b) {
            if (b % kBucketsBetweenProgress == kBucketsBetweenProgress - 1 && !run.KeepAlive())
                return false;
            std::sort(m_buckets[b].begin(), m_buckets[b].end(), Before);
        }
        return true;
    }
    void Clear() {
        m_buckets.assign(kBuckets, {});
        m_bytes = {};
    }

private:
    struct Row {
        std::uint64_t hash = 0;
        std::int64_t seconds = 0;
        std::size_t offset = 0;
        std::size_t size = 0;
        std::uint32_t mode = 0;
        std::uint8_t band = 0;
    };
    static constexpr int kBucketBits = 12;
    static constexpr std::size_t kBuckets = std::size_t{1} << kBucketBits;
    // About a millisecond of sorting a million rows between two progress calls.
    static constexpr std::size_t kBucketsBetweenProgress = 256;

    static std::size_t BucketOf(std::uint64_t hash) { return hash >> (64 - kBucketBits); }
    static bool Before(const Row& a, const Row& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.seconds < b.seconds;
    }
    static std::uint64_t Hash(std::string_view call) { return std::hash<std::string_view>{}(call); }
    static bool SameBand(int a, int b) { return a == 0 || b == 0 || a == b; }
    static bool SameMode(std::uint32_t a, std::uint32_t b) { return a == 0 || b == 0 || a == b; }
    int BandOf(std::string_view freq) const { return m_bandOf ? m_bandOf(freq) : 0; }
    std::uint32_t ModeOf(std::string_view mode) const { return m_modes.Of(mode); }
    std::string_view View(const Row& row) const {
        return std::string_view(m_bytes).substr(row.offset, row.size);
    }

    std::int64_t m_window;
    QsoBandOf m_bandOf;
    mutable CModeIds m_modes;
    std::vector<std::vector<Row>> m_buckets = std::vector<std::vector<Row>>(kBuckets);
    std::string m_bytes;
};

// Answers the duplicate check: whether the log holds a row that the record's filter selects.
// Asking the database costs a statement to prepare for every record, most of an import's
// time. When an import meets many records the log already holds (a file imported again), the
// values of the log's rows are read once instead, and a record that matches a row by those
// values is known to be there without asking: values that match satisfy the filter on any
// engine. Any other record is asked of the database as before, so a row matched only by the
// engine's own way of comparing (or added since the reading) is still found. Reading a large
// log takes a second or more, so the reading reports progress as it goes and stops when the
// operator aborts. Rule: CSameValues or CCallWithinWindow.
template <class Rule>
class CDuplicateFinder {
public:
    CDuplicateFinder(CDatabase& database, const std::string& table, CImportRun& run, Rule rule)
        : m_database(database),
          m_run(run),
          m_rule(std::move(rule)),
          m_select(Rule::kCheckColumns == nullptr ? CKorvaneSet::SelectAllStatement(table)
                                                  : std::string("SELECT ") + Rule::kCheckColumns +
                                                        " FROM " + SqlQuoteName(table)),
          m_valuesSql(std::string("SELECT ") + Rule::kColumns + " FROM " + SqlQuoteName(table)) {}

    bool Holds(const CQsoRecord& record) {
        if (m_known && m_rule.Contains(record)) return true;
        // Each shape of look-up is prepared once and run with the record's values bound.
        const std::size_t shape = m_rule.Shape(record);
        std::unique_ptr<IDbStatement>& statement = m_lookUps[shape];
        if (!statement) {
            const std::string where = m_rule.Where(shape);
            statement = m_database.Engine().Prepare(where.empty() ? m_select
                                                                  : m_select + " WHERE " + where);
        }
        m_rule.Bind(record, m_values, m_texts);
        statement->Execute(m_values);
        bool found = false;
        while (!found && statement->Next(m_row)) found = m_rule.Accepts(record, m_row);
        if (found) statement->Close();
        if (found && !m_known && ++m_found >= kFoundBeforeReading) ReadRows();
        return found;
    }

    // Notes a row added with the record's values.
    void Added(const CQsoRecord& record) {
        if (m_known) m_rule.Added(record);
    }

private:
    static constexpr int kFoundBeforeReading = 32;
    // About a millisecond of reading between two progress calls.
    static constexpr long kRowsBetweenProgress = 1024;

    void ReadRows() {
        m_known = true;
        const auto cursor =
            m_database.Engine().OpenCursor(m_valuesSql, CursorKind::forwardOnly, true);
        for (long i = 0; cursor->Fetch(i, m_row) == FetchResult::row; ++i) {
            if (i % kRowsBetweenProgress == kRowsBetweenProgress - 1 && !m_run.KeepAlive()) {
                // The import stops before its next record; the values read so far answer nothing.
                m_known = false;
                m_rule.Clear();
                return;
            }
            m_rule.Take(m_row);
        }
        if (!m_rule.Seal(m_run)) {
            m_known = false;
            m_rule.Clear();
        }
    }

    CDatabase& m_database;
    CImportRun& m_run;
    Rule m_rule;
    std::string m_select;
    std::string m_valuesSql;
    std::array<std::unique_ptr<IDbStatement>, Rule::kShapes> m_lookUps;
    std::vector<CDbParamValue> m_values;
    CBoundTexts m_texts;
    std::vector<CDbValue> m_row;
    bool m_known = false;
    int m_found = 0;
};

// The finder of the rule the import was given.
class CDuplicates {
public:
    CDuplicates(CDatabase& database, const std::string& table, CImportRun& run, int windowMinutes,
                QsoBandOf bandOf)
        : m_finder(Make(database, table, run, windowMinutes, bandOf)) {}
    bool Holds(const CQsoRecord& record) {
        return std::visit([&record](auto& finder) { return finder.Holds(record); }, m_finder);
    }
    void Added(const CQsoRecord& record) {
        std::visit([&record](auto& finder) { finder.Added(record); }, m_finder);
    }

private:
    using Finder = std::variant<CDuplicateFinder<CSameValues>, CDuplicateFinder<CCallWithinWindow>>;

    static Finder Make(CDatabase& database, const std::string& table, CImportRun& run,
                       int windowMinutes, QsoBandOf bandOf) {
        if (windowMinutes < 0)
            return Finder(std::in_place_index<0>, database, table, run, CSameValues());
        return Finder(std::in_place_index<1>, database, table, run,
                      CCallWithinWindow(windowMinutes, bandOf));
    }

    Finder m_finder;
};

// The rows an import adds may reach the table many at a time (an engine that writes a row a
// statement over a network holds them back): when the import ends they are written, and a
// failure of one of them is the import's.
class CImportInsertBatch {
public:
    explicit CImportInsertBatch(CDatabase& database) : m_database(database) {
        m_database.Engine().BeginInsertBatch();
    }
    ~CImportInsertBatch() {
        if (!m_ended) {
            // Unwinding from a failure, which is the one reported: the rows held before it are
            // written, as they would have been one by one.
            try {
                m_database.Engine().EndInsertBatch();
            } catch (...) {
            }
        }
    }
    CImportInsertBatch(const CImportInsertBatch&) = delete;
    CImportInsertBatch& operator=(const CImportInsertBatch&) = delete;

    void End() {
        m_ended = true;
        m_database.Engine().EndInsertBatch();
    }

private:
    CDatabase& m_database;
    bool m_ended = false;
};

}  // namespace

CQsoImportItems QsoTextImportItems(CQsoTextArray& rows, bool firstLineHoldsNames,
                                   std::function<bool(int item)> isSelected) {
    CQsoImportItems items;
    items.count = rows.GetSize();
    items.first = CQsoTextArray::FirstImportRow(firstLineHoldsNames);
    items.isSelected = std::move(isSelected);
    items.record = [&rows](int item) -> CQsoRecord* {
        return item >= 0 && item < rows.GetSize() ? &rows.GetAt(item) : nullptr;
    };
    return items;
}

CQsoImport::CQsoImport(CKorvaneSet& logSet, std::string table)
    : m_logSet(logSet), m_table(std::move(table)) {}

CQsoImportResult CQsoImport::Run(const CQsoImportItems& items, bool duplicateCheck,
                                 const ProgressFn& progress, const bool* abort) {
    m_result = CQsoImportResult();
    CDatabase& database = *m_logSet.GetDatabase();
    CImportBatch batch(database);
    CImportRun run(progress, abort);

    std::int32_t next =
        CKorvaneSet::FirstImportNumber(database, m_table, items.count - std::max(0, items.first));
    std::optional<CDuplicates> duplicates;
    if (duplicateCheck) duplicates.emplace(database, m_table, run, m_windowMinutes, m_bandOf);
    CImportInsertBatch inserts(database);
    // The records' own numbers, for those whose rows a failure leaves out.
    std::vector<std::int32_t> ownNumbers;
    try {
        for (int item = std::max(0, items.first); item < items.count; ++item) {
            if (!run.Continue(item)) break;
            if (items.isSelected && !items.isSelected(item)) continue;
            CQsoRecord* record = items.record ? items.record(item) : nullptr;
            if (record == nullptr) continue;

            if (duplicates && duplicates->Holds(*record)) {
                ++m_result.duplicates;
                m_result.duplicateItems.push_back(item);
                continue;
            }

            {
                CImportAddGuard guard(m_logSet);
                m_logSet.AddRecord(*record, next);
            }
            if (duplicates) duplicates->Added(*record);
            ownNumbers.push_back(record->NO);
            record->NO = next;
            m_result.added.push_back({item, next});
            ++next;
            run.CountImported();
            m_result.imported = run.Imported();
        }
        // Also when the abort came while the log's rows were read for the last record.
        m_result.aborted = run.Aborted();
        if (m_result.aborted) batch.RollBackCallersWork(m_result.rolledBack);
        inserts.End();
        // A failure of held rows that reached another statement's caller meanwhile.
        if (database.Engine().InsertsNotWritten() > 0)
            throw CDBException(SQL_ERROR, "取り込んだ行の一部を書き込めませんでした。");
    } catch (const CDBException&) {
        // The rows held back before the failure are written first, as they would have been one
        // by one; the failing one and those after it are not in the log: neither added nor
        // numbered.
        try {
            inserts.End();
        } catch (const CDBException&) {
        }
        for (std::size_t missing = database.Engine().InsertsNotWritten();
             missing > 0 && !m_result.added.empty(); --missing) {
            if (CQsoRecord* record = items.record(m_result.added.back().item))
                record->NO = ownNumbers.back();
            m_result.added.pop_back();
            ownNumbers.pop_back();
            --m_result.imported;
        }
        throw;
    }
    batch.Commit();
    return m_result;
}
