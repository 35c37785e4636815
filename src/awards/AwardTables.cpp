#include "awards/AwardTables.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

#include "codes/CodeSet.h"
#include "form/Bands.h"
#include "store/ExtRecordset.h"
#include "toolkit/db/DBException.h"
#include "toolkit/db/Recordset.h"
#include "toolkit/db/dialect/AccessSql.h"

namespace {

constexpr std::array<std::string_view, 47> kPrefectures{
    "北海道", "青森県",   "岩手県",   "秋田県", "山形県", "宮城県",   "福島県", "新潟県",
    "長野県", "東京都",   "神奈川県", "千葉県", "埼玉県", "茨城県",   "栃木県", "群馬県",
    "山梨県", "静岡県",   "岐阜県",   "愛知県", "三重県", "京都府",   "滋賀県", "奈良県",
    "大阪府", "和歌山県", "兵庫県",   "富山県", "福井県", "石川県",   "岡山県", "島根県",
    "山口県", "鳥取県",   "広島県",   "香川県", "徳島県", "愛媛県",   "高知県", "福岡県",
    "佐賀県", "長崎県",   "熊本県",   "大分県", "宮崎県", "鹿児島県", "沖縄県"};

// The call areas in the order operators count them, 1 to 9 and then 0.
constexpr std::array<int, 10> kAreas{1, 2, 3, 4, 5, 6, 7, 8, 9, 0};

constexpr std::string_view kCity = "市";
constexpr std::string_view kWard = "区";
constexpr std::string_view kCounty = "郡";

constexpr int kNone = -1;

// Where one code of the log counts: its row in the JCC and JCG tables, its prefecture and its
// call area, each kNone when it counts for none.
struct CPlace {
    int jcc = kNone;
    int jcg = kNone;
    int prefecture = kNone;
    int area = kNone;
};

struct CCodeEntry {
    std::string type;
    int prefecture = kNone;
    int area = kNone;
    int row = kNone;  // its row in the JCC or JCG table
};

// The prefecture a KEN text names: it begins with the prefecture's name, or with the name
// without its last character (都, 府, 県), as some code lists write it.
int PrefectureOf(std::string_view ken) {
    for (std::size_t i = 0; i < kPrefectures.size(); ++i) {
        const std::string_view full = kPrefectures[i];
        if (ken.starts_with(full)) return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < kPrefectures.size(); ++i) {
        std::string_view shortName = kPrefectures[i];
        if (shortName == "北海道") continue;
        shortName.remove_suffix(3);  // one character of three bytes
        if (!shortName.empty() && ken.starts_with(shortName)) return static_cast<int>(i);
    }
    return kNone;
}

int AreaIndex(int area) {
    const auto found = std::find(kAreas.begin(), kAreas.end(), area);
    return found == kAreas.end() ? kNone : static_cast<int>(found - kAreas.begin());
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

class CReportBuilder {
public:
    CReportBuilder(CDatabase& database, std::string_view call, std::string_view codeTable)
        : m_database(database), m_call(call), m_codeTable(codeTable) {}

    CAwardReport Build() {
        EnsureAwardIndex(m_database, m_call);
        for (std::size_t k = 0; k < kAwardKindCount; ++k)
            m_report.tables[k].kind = static_cast<AwardKind>(k);
        ReadCodeTable();
        MakeFixedRows();
        ReadLog();
        return std::move(m_report);
    }

private:
    CAwardTable& Table(AwardKind kind) { return m_report.tables[static_cast<std::size_t>(kind)]; }

    void ReadCodeTable() {
        if (!CExtRecordset::ProbeTable(m_database, m_codeTable)) return;
        CCodeSet codes(&m_database);
        codes.Open(CRecordset::forwardOnly, CCodeSet::SelectAllStatement(m_codeTable),
                   CRecordset::readOnly);
        // Sorted by code here rather than by the engine, which may sort text its own way.
        std::map<std::string, CCodeRow> sorted;
        for (; !codes.IsEOF(); codes.MoveNext()) {
            ++m_report.codeTableRows;
            if (!codes.m_record.CODE.empty()) sorted.emplace(codes.m_record.CODE, codes.m_record);
        }
        for (const auto& [code, row] : sorted) {
            CCodeEntry entry;
            entry.type = row.TYPE;
            entry.prefecture = PrefectureOf(row.KEN);
            entry.area = AreaIndex(row.AREA);
            CAwardTable* table = nullptr;
            if (row.TYPE == kCity || row.TYPE == kWard)
                table = &Table(AwardKind::jcc);
            else if (row.TYPE == kCounty)
                table = &Table(AwardKind::jcg);
            if (table != nullptr) {
                entry.row = static_cast<int>(table->rows.size());
                CAwardRow award;
                award.key = code;
                award.name = row.PlaceName();
                award.ceased = !row.DEL.empty();
                table->rows.push_back(std::move(award));
            }
            m_codes.emplace(code, std::move(entry));
        }
    }

    void MakeFixedRows() {
        CAwardTable& waja = Table(AwardKind::waja);
        for (std::size_t i = 0; i < kPrefectures.size(); ++i) {
            CAwardRow row;
            row.key = (i < 9 ? "0" : "") + std::to_string(i + 1);
            row.name = std::string(kPrefectures[i]);
            waja.rows.push_back(std::move(row));
        }
        CAwardTable& areas = Table(AwardKind::callArea);
        for (const int area : kAreas) {
            CAwardRow row;
            row.key = std::to_string(area);
            row.name = row.key + "ｴﾘｱ";
            areas.rows.push_back(std::move(row));
        }
    }

    const CCodeEntry* FindCode(const std::string& code) const {
        const auto found = m_codes.find(code);
        return found == m_codes.end() ? nullptr : &found->second;
    }

    CPlace PlaceOf(const std::string& code) const {
        const CCodeEntry* entry = FindCode(code);
        // A town or village counts for the code before its letter, its county, as the form's
        // status counts "01002A" among "01002".
        if ((entry == nullptr || entry->row == kNone) && code.size() > 1 &&
            IsAsciiLetter(code.back())) {
            std::string parent = code.substr(0, code.size() - 1);
            if (const CCodeEntry* up = FindCode(UpperCaseLetters(parent)); up != nullptr)
                entry = up;
        }
        CPlace place;
        if (entry == nullptr) return place;
        if (entry->row != kNone) (entry->type == kCounty ? place.jcg : place.jcc) = entry->row;
        place.prefecture = entry->prefecture;
        place.area = entry->area;
        return place;
    }

    // Codes are digits; the case of a letter does not matter to the form either.
    static std::string UpperCaseLetters(std::string code) {
        for (char& c : code)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return code;
    }

    // Small numbers for the few distinct texts of a column, so that a row is counted without
    // a text made for it.
    class CInterned {
    public:
        std::size_t Id(const std::string& text) {
            const auto found = m_ids.find(text);
            if (found != m_ids.end()) return found->second;
            m_texts.push_back(text);
            return m_ids.emplace(text, m_texts.size() - 1).first->second;
        }
        const std::string& Text(std::size_t id) const { return m_texts[id]; }
        std::size_t Size() const { return m_texts.size(); }

    private:
        std::unordered_map<std::string, std::size_t> m_ids;
        std::vector<std::string> m_texts;
    };

    // One pass over the log: each row's code, the four characters of its frequency that decide
    // its band, its mode, how it passes the form's sent and received tests (2 both, 1 sent
    // only, 0 not sent), and its year. The rows are counted here rather than by GROUP BY:
    // SQLite sorts every row of a grouped query, which at a million QSOs takes three times as
    // long as this whole pass.
    static std::string LogStatement(std::string_view call) {
        const std::string sent(kQsoSentTest);
        return "SELECT [CODE], substr([FREQ],1,4), [MODE], CASE WHEN " + sent + " and " +
               std::string(kQsoReceivedTest) + " THEN 2 WHEN " + sent +
               " THEN 1 ELSE 0 END, substr(CAST([DATE] AS varchar(19)),1,4) FROM " +
               SqlQuoteName(call);
    }

    // Band 0 (none) and bands 1 to kBandCount.
    static constexpr std::size_t kBandSlots = kBandCount + 1;

    void ReadLog() {
        CInterned codes;
        CInterned frequencies;
        CInterned modes;
        // The band of each frequency text (id + 1; 0 for none), by the patterns the form's
        // status uses, found once for each text.
        std::vector<int> bandOf(1, 0);
        // By code id: the cells of each mode (id + 1, 0 for none) and band (0 for none), at
        // [mode * kBandSlots + band]. By year: the QSOs of each band.
        std::vector<std::vector<CAwardCell>> counted;
        std::map<int, std::array<long, kBandSlots>> byYear;
        {
            CRecordset rows(&m_database);
            rows.Open(CRecordset::forwardOnly, LogStatement(m_call), CRecordset::readOnly);
            std::array<long, kBandSlots>* lastYear = nullptr;
            std::string lastYearText;
            for (; !rows.IsEOF(); rows.MoveNext()) {
                const std::vector<CDbValue>& v = rows.GetRowValues();
                if (v.size() != 5) continue;
                int band = 0;
                if (const auto* freq = std::get_if<std::string>(&v[1])) {
                    const std::size_t id = frequencies.Id(*freq) + 1;
                    if (id == bandOf.size()) bandOf.push_back(GetStoredBandIndex(*freq));
                    band = bandOf[id];
                }
                if (const auto* year = std::get_if<std::string>(&v[4]);
                    year != nullptr && year->size() == 4 && band != 0) {
                    // The log is mostly read in date order: a year stays for many rows.
                    if (lastYear == nullptr || *year != lastYearText) {
                        lastYearText = *year;
                        lastYear = &byYear.try_emplace(std::atoi(year->c_str())).first->second;
                    }
                    ++(*lastYear)[static_cast<std::size_t>(band)];
                }
                const auto* code = std::get_if<std::string>(&v[0]);
                if (code == nullptr || code->empty()) continue;
                const auto* mode = std::get_if<std::string>(&v[2]);
                const std::size_t modeKey = mode && !mode->empty() ? modes.Id(*mode) + 1 : 0;
                const std::size_t codeId = codes.Id(*code);
                if (codeId == counted.size()) counted.emplace_back();
                std::vector<CAwardCell>& cells = counted[codeId];
                const std::size_t at = modeKey * kBandSlots + static_cast<std::size_t>(band);
                if (at >= cells.size()) cells.resize((modeKey + 1) * kBandSlots);
                CAwardCell& cell = cells[at];
                ++cell.qsos;
                const long passed = CExtRecordset::CountValue(v[3]);
                if (passed >= 1) ++cell.sent;
                if (passed == 2) ++cell.confirmed;
            }
        }
        Count(counted, codes, modes);
        CountYears(byYear);
    }

    void Count(const std::vector<std::vector<CAwardCell>>& counted, const CInterned& codes,
               const CInterned& modes) {
        std::set<int> bands;
        for (const std::vector<CAwardCell>& cells : counted)
            for (std::size_t at = 0; at < cells.size(); ++at)
                if (cells[at].qsos > 0 && at % kBandSlots != 0)
                    bands.insert(static_cast<int>(at % kBandSlots));
        std::vector<std::string> modeTexts;
        for (std::size_t id = 0; id < modes.Size(); ++id) modeTexts.push_back(modes.Text(id));
        std::sort(modeTexts.begin(), modeTexts.end());
        // The column of each mode id + 1.
        std::vector<std::size_t> modeColumnOf(modes.Size() + 1, 0);
        for (std::size_t id = 0; id < modes.Size(); ++id)
            modeColumnOf[id + 1] = static_cast<std::size_t>(
                std::lower_bound(modeTexts.begin(), modeTexts.end(), modes.Text(id)) -
                modeTexts.begin());

        const std::vector<int> bandColumns(bands.begin(), bands.end());
        for (CAwardTable& table : m_report.tables) {
            table.bands = bandColumns;
            table.modes = modeTexts;
            for (CAwardRow& row : table.rows) {
                row.bands.assign(bandColumns.size(), {});
                row.modes.assign(modeTexts.size(), {});
            }
        }
        std::vector<CPlace> places;
        places.reserve(codes.Size());
        for (std::size_t id = 0; id < codes.Size(); ++id) places.push_back(PlaceOf(codes.Text(id)));

        for (std::size_t codeId = 0; codeId < counted.size(); ++codeId) {
            const CPlace& place = places[codeId];
            for (std::size_t at = 0; at < counted[codeId].size(); ++at) {
                const CAwardCell& cell = counted[codeId][at];
                if (cell.qsos == 0) continue;
                const auto band = static_cast<int>(at % kBandSlots);
                const std::size_t modeKey = at / kBandSlots;
                const auto bandColumn = static_cast<std::size_t>(
                    std::lower_bound(bandColumns.begin(), bandColumns.end(), band) -
                    bandColumns.begin());
                const auto count = [&](AwardKind kind, int index) {
                    if (index == kNone) return;
                    CAwardRow& row = Table(kind).rows[static_cast<std::size_t>(index)];
                    row.total.Add(cell);
                    if (band != 0) row.bands[bandColumn].Add(cell);
                    if (modeKey != 0) row.modes[modeColumnOf[modeKey]].Add(cell);
                };
                count(AwardKind::jcc, place.jcc);
                count(AwardKind::jcg, place.jcg);
                count(AwardKind::waja, place.prefecture);
                count(AwardKind::callArea, place.area);
            }
        }
        // Each code of the log once for each entry it counted for, in text order.
        std::vector<std::size_t> byText(codes.Size());
        for (std::size_t id = 0; id < byText.size(); ++id) byText[id] = id;
        std::sort(byText.begin(), byText.end(),
                  [&codes](std::size_t a, std::size_t b) { return codes.Text(a) < codes.Text(b); });
        for (const std::size_t id : byText) {
            const CPlace& place = places[id];
            const auto note = [&](AwardKind kind, int index) {
                if (index != kNone)
                    Table(kind).rows[static_cast<std::size_t>(index)].loggedCodes.push_back(
                        codes.Text(id));
            };
            note(AwardKind::jcc, place.jcc);
            note(AwardKind::jcg, place.jcg);
            note(AwardKind::waja, place.prefecture);
            note(AwardKind::callArea, place.area);
        }
    }

    void CountYears(const std::map<int, std::array<long, kBandSlots>>& byYear) {
        std::map<int, std::map<int, long>> counts;
        std::set<int> bands;
        for (const auto& [year, byBand] : byYear) {
            if (year <= 0) continue;
            for (std::size_t band = 1; band < kBandSlots; ++band) {
                if (byBand[band] == 0) continue;
                counts[year][static_cast<int>(band)] += byBand[band];
                bands.insert(static_cast<int>(band));
            }
        }
        CYearBandCounts& years = m_report.years;
        years.bands.assign(bands.begin(), bands.end());
        for (const auto& [y, byBand] : counts) {
            years.years.push_back(y);
            std::vector<long> line(years.bands.size(), 0);
            for (const auto& [band, n] : byBand)
                line[static_cast<std::size_t>(
                    std::lower_bound(years.bands.begin(), years.bands.end(), band) -
                    years.bands.begin())] = n;
            years.qsos.push_back(std::move(line));
        }
    }

    CDatabase& m_database;
    std::string m_call;
    std::string m_codeTable;
    CAwardReport m_report;
    std::unordered_map<std::string, CCodeEntry> m_codes;
};

template <typename Test>
long CountRows(const std::vector<CAwardRow>& rows, Test test) {
    return static_cast<long>(std::count_if(rows.begin(), rows.end(), test));
}

}  // namespace

const std::array<std::string_view, 47>& AwardPrefectures() { return kPrefectures; }

std::string_view AwardTitle(AwardKind kind) {
    switch (kind) {
        case AwardKind::jcc:
            return "JCC";
        case AwardKind::jcg:
            return "JCG";
        case AwardKind::waja:
            return "WAJA";
        case AwardKind::callArea:
            return "ｴﾘｱ";
    }
    return {};
}

long CAwardTable::Worked() const {
    return CountRows(rows, [](const CAwardRow& r) { return r.total.Worked(); });
}
long CAwardTable::Confirmed() const {
    return CountRows(rows, [](const CAwardRow& r) { return r.total.Confirmed(); });
}
long CAwardTable::WorkedOnBand(std::size_t c) const {
    return CountRows(rows, [c](const CAwardRow& r) { return r.bands.at(c).Worked(); });
}
long CAwardTable::ConfirmedOnBand(std::size_t c) const {
    return CountRows(rows, [c](const CAwardRow& r) { return r.bands.at(c).Confirmed(); });
}
long CAwardTable::WorkedOnMode(std::size_t c) const {
    return CountRows(rows, [c](const CAwardRow& r) { return r.modes.at(c).Worked(); });
}
long CAwardTable::ConfirmedOnMode(std::size_t c) const {
    return CountRows(rows, [c](const CAwardRow& r) { return r.modes.at(c).Confirmed(); });
}

std::vector<const CAwardRow*> CAwardTable::Missing() const {
    std::vector<const CAwardRow*> missing;
    for (const CAwardRow& row : rows)
        if (!row.total.Worked() && !row.ceased) missing.push_back(&row);
    return missing;
}

std::string AwardIndexStatement(std::string_view call) {
    return "CREATE INDEX IF NOT EXISTS " + SqlQuoteName(std::string(call) + "_AWARDS") + " ON " +
           SqlQuoteName(call) + " ([CODE], [FREQ], [MODE], [QSL], [SEND], [RCV], [DATE])";
}

void EnsureAwardIndex(CDatabase& database, std::string_view call) {
    try {
        database.ExecuteSQL(AwardIndexStatement(call));
    } catch (const CDBException&) {
        // A read-only file, or an engine whose keys cannot be that long: the pass reads the
        // table instead, slower but the same.
    }
}

CAwardReport BuildAwardReport(CDatabase& database, std::string_view call,
                              std::string_view codeTable) {
    return CReportBuilder(database, call, codeTable).Build();
}

std::string AwardCellCondition(const CAwardRow& row, std::optional<int> band,
                               const std::optional<std::string>& mode) {
    if (row.loggedCodes.empty()) return "1=0";
    std::string condition = "[CODE] IN (";
    for (std::size_t i = 0; i < row.loggedCodes.size(); ++i) {
        if (i > 0) condition += ",";
        condition += SqlQuoteText(row.loggedCodes[i]);
    }
    condition += ")";
    if (band) {
        if (const auto pattern = GetBandPatternOfIndex(*band))
            condition += " and [FREQ] like " + SqlQuoteText(*pattern);
    }
    if (mode) condition += " and [MODE]=" + SqlQuoteText(*mode);
    return condition;
}
