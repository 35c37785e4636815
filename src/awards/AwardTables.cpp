#include "awards/AwardTables.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "codes/CodeSet.h"
#include "form/Bands.h"
#include "store/ExtRecordset.h"
#include "toolkit/db/Recordset.h"
#include "toolkit/db/dialect/AccessSql.h"

namespace {

constexpr std::array<std::string_view, 47> kPrefectures{
    "北海道", "青森県", "岩手県", "秋田県", "山形県", "宮城県", "福島県", "新潟県",
    "長野県", "東京都", "神奈川県", "千葉県", "埼玉県", "茨城県", "栃木県", "群馬県",
    "山梨県", "静岡県", "岐阜県", "愛知県", "三重県", "京都府", "滋賀県", "奈良県",
    "大阪府", "和歌山県", "兵庫県", "富山県", "福井県", "石川県", "岡山県", "島根県",
    "山口県", "鳥取県", "広島県", "香川県", "徳島県", "愛媛県", "高知県", "福岡県",
    "佐賀県", "長崎県", "熊本県", "大分県", "宮崎県", "鹿児島県", "沖縄県"};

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

std::string TextOf(const CDbValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
    return {};
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

class CReportBuilder {
public:
    CReportBuilder(CDatabase& database, std::string_view call, std::string_view codeTable)
        : m_database(database), m_call(call), m_codeTable(codeTable) {}

    CAwardReport Build() {
        for (std::size_t k = 0; k < kAwardKindCount; ++k)
            m_report.tables[k].kind = static_cast<AwardKind>(k);
        ReadCodeTable();
        MakeFixedRows();
        ReadLog();
        ReadYears();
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
            if (const CCodeEntry* up = FindCode(OrvAsciiUpperCode(parent)); up != nullptr)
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
    static std::string OrvAsciiUpperCode(std::string code) {
        for (char& c : code)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return code;
    }

    struct CGroup {
        std::string code;
        int band = 0;
        std::string mode;
        CAwardCell cell;
    };

    void ReadLog() {
        // One pass over the coded QSOs, grouped by code, the four characters of the frequency
        // that decide its band, and mode; the worked and confirmed counts by the form's tests.
        const std::string freq = "substr([FREQ],1,4)";
        const std::string statement =
            "SELECT [CODE], " + freq + ", [MODE], COUNT(*), SUM(CASE WHEN " +
            std::string(kQsoSentTest) + " THEN 1 ELSE 0 END), SUM(CASE WHEN " +
            std::string(kQsoSentTest) + " and " + std::string(kQsoReceivedTest) +
            " THEN 1 ELSE 0 END) FROM " + SqlQuoteName(m_call) + " WHERE [CODE] > '' GROUP BY [CODE], " +
            freq + ", [MODE]";
        CRecordset rows(&m_database);
        rows.Open(CRecordset::forwardOnly, statement, CRecordset::readOnly);
        std::vector<CGroup> groups;
        std::set<int> bands;
        std::set<std::string> modes;
        for (; !rows.IsEOF(); rows.MoveNext()) {
            const std::vector<CDbValue>& v = rows.GetRowValues();
            if (v.size() != 6) continue;
            CGroup g;
            g.code = TextOf(v[0]);
            g.band = GetStoredBandIndex(TextOf(v[1]));
            g.mode = TextOf(v[2]);
            g.cell.qsos = CExtRecordset::CountValue(v[3]);
            g.cell.sent = CExtRecordset::CountValue(v[4]);
            g.cell.confirmed = CExtRecordset::CountValue(v[5]);
            if (g.band != 0) bands.insert(g.band);
            if (!g.mode.empty()) modes.insert(g.mode);
            groups.push_back(std::move(g));
        }
        rows.Close();

        const std::vector<int> bandColumns(bands.begin(), bands.end());
        const std::vector<std::string> modeColumns(modes.begin(), modes.end());
        for (CAwardTable& table : m_report.tables) {
            table.bands = bandColumns;
            table.modes = modeColumns;
            for (CAwardRow& row : table.rows) {
                row.bands.assign(bandColumns.size(), {});
                row.modes.assign(modeColumns.size(), {});
            }
        }
        std::unordered_map<std::string, CPlace> places;
        for (const CGroup& g : groups) {
            auto found = places.find(g.code);
            if (found == places.end()) found = places.emplace(g.code, PlaceOf(g.code)).first;
            const CPlace& place = found->second;
            const auto bandColumn = std::lower_bound(bandColumns.begin(), bandColumns.end(), g.band);
            const auto modeColumn = std::lower_bound(modeColumns.begin(), modeColumns.end(), g.mode);
            const auto count = [&](AwardKind kind, int index) {
                if (index == kNone) return;
                CAwardRow& row = Table(kind).rows[static_cast<std::size_t>(index)];
                row.total.Add(g.cell);
                if (g.band != 0) row.bands[bandColumn - bandColumns.begin()].Add(g.cell);
                if (!g.mode.empty()) row.modes[modeColumn - modeColumns.begin()].Add(g.cell);
                if (row.loggedCodes.empty() || row.loggedCodes.back() != g.code)
                    row.loggedCodes.push_back(g.code);
            };
            count(AwardKind::jcc, place.jcc);
            count(AwardKind::jcg, place.jcg);
            count(AwardKind::waja, place.prefecture);
            count(AwardKind::callArea, place.area);
        }
        for (CAwardTable& table : m_report.tables)
            for (CAwardRow& row : table.rows) {
                std::sort(row.loggedCodes.begin(), row.loggedCodes.end());
                row.loggedCodes.erase(std::unique(row.loggedCodes.begin(), row.loggedCodes.end()),
                                      row.loggedCodes.end());
            }
    }

    void ReadYears() {
        // The date as text on every engine (a timestamp column on PostgreSQL).
        const std::string year = "substr(CAST([DATE] AS varchar(19)),1,4)";
        const std::string freq = "substr([FREQ],1,4)";
        CRecordset rows(&m_database);
        rows.Open(CRecordset::forwardOnly,
                  "SELECT " + year + ", " + freq + ", COUNT(*) FROM " + SqlQuoteName(m_call) +
                      " GROUP BY " + year + ", " + freq,
                  CRecordset::readOnly);
        std::map<int, std::map<int, long>> counts;
        std::set<int> bands;
        for (; !rows.IsEOF(); rows.MoveNext()) {
            const std::vector<CDbValue>& v = rows.GetRowValues();
            if (v.size() != 3) continue;
            const std::string yearText = TextOf(v[0]);
            const int band = GetStoredBandIndex(TextOf(v[1]));
            if (yearText.size() != 4 || band == 0) continue;
            const int y = std::atoi(yearText.c_str());
            if (y <= 0) continue;
            counts[y][band] += CExtRecordset::CountValue(v[2]);
            bands.insert(band);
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
