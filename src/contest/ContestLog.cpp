#include "contest/ContestLog.h"

#include <algorithm>

#include "store/QsoRecord.h"
#include "util/OrvString.h"
#include "util/OrvText.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string NormalCall(std::string_view call) {
    std::string upper = OrvAsciiUpper(call);
    upper.erase(std::remove(upper.begin(), upper.end(), ' '), upper.end());
    return upper;
}

bool HasCode(const CContestDefinition& def) {
    return std::any_of(def.received.begin(), def.received.end(), [](EExchangeItem item) {
        return item == EExchangeItem::CityCode || item == EExchangeItem::Area;
    });
}

const char* ItemName(EExchangeItem item) {
    switch (item) {
        case EExchangeItem::Prefecture:
            return "都府県支庁ナンバー";
        case EExchangeItem::CityCode:
            return "市郡区ナンバー";
        case EExchangeItem::Area:
            return "都府県支庁または市郡区ナンバー";
        case EExchangeItem::Power:
            return "空中線電力";
        case EExchangeItem::Serial:
            return "シリアルナンバー";
        case EExchangeItem::Age:
            return "年齢";
    }
    return "";
}

}  // namespace

std::string CheckRst(std::string_view rst, bool cw) {
    const std::size_t want = cw ? 3 : 2;
    const auto digitIn = [](char c, char low, char high) { return c >= low && c <= high; };
    if (rst.size() != want || !digitIn(rst[0], '1', '5') || !digitIn(rst[1], '1', '9') ||
        (cw && !digitIn(rst[2], '1', '9')))
        return OrvFormat("RST \"%s\" は%sの形ではありません", std::string(rst), cw ? "599" : "59");
    return {};
}

CExchangeReading ReadExchange(const CContestDefinition& def,
                              const std::vector<EExchangeItem>& items, std::string_view text) {
    CExchangeReading reading;
    std::string number = OrvAsciiUpper(text);
    number.erase(std::remove(number.begin(), number.end(), ' '), number.end());
    std::size_t pos = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const EExchangeItem item = items[i];
        const std::size_t start = pos;
        if (item == EExchangeItem::Power) {
            if (pos < number.size() && def.powerLetters.find(number[pos]) != std::string::npos)
                ++pos;
            if (pos == start) {
                reading.error =
                    OrvFormat("空中線電力の文字がありません（%s のどれか）", def.powerLetters);
                return reading;
            }
            reading.values.push_back(number.substr(start, 1));
            continue;
        }
        while (pos < number.size() && IsDigit(number[pos])) ++pos;
        const std::string digits = number.substr(start, pos - start);
        if (digits.empty()) {
            reading.error = OrvFormat("%sがありません", ItemName(item));
            return reading;
        }
        const int value = digits.size() <= 6 ? std::stoi(digits) : -1;
        const bool isArea = std::find(def.areas.begin(), def.areas.end(), value) != def.areas.end();
        const auto codeLength = static_cast<int>(digits.size());
        const bool isCode = codeLength >= def.codeMinDigits && codeLength <= def.codeMaxDigits;
        bool good = false;
        std::string normal = digits;
        switch (item) {
            case EExchangeItem::Prefecture:
                good = isArea && digits.size() <= 3;
                normal = OrvFormat("%02d", value);
                break;
            case EExchangeItem::CityCode:
                good = isCode;
                break;
            case EExchangeItem::Area:
                if (isArea && digits.size() <= 3) {
                    good = true;
                    normal = OrvFormat("%02d", value);
                } else {
                    good = isCode;
                }
                break;
            case EExchangeItem::Serial:
                good = digits.size() <= 6 && value > 0;
                break;
            case EExchangeItem::Age:
                good = digits.size() == 2;
                break;
            case EExchangeItem::Power:
                break;
        }
        if (!good) {
            reading.error =
                OrvFormat("%s \"%s\" はこのコンテストにありません", ItemName(item), digits);
            return reading;
        }
        reading.values.push_back(normal);
    }
    if (pos != number.size())
        reading.error = OrvFormat("ナンバーの終わりに余分な \"%s\" があります", number.substr(pos));
    return reading;
}

std::string CallPrefix(std::string_view call) {
    std::string normal = NormalCall(call);
    std::string portable;
    if (const auto slash = normal.find('/'); slash != std::string::npos) {
        portable = normal.substr(slash + 1);
        normal.resize(slash);
    }
    std::size_t pos = normal.empty() ? 0 : 1;
    while (pos < normal.size() && !IsDigit(normal[pos])) ++pos;
    while (pos < normal.size() && IsDigit(normal[pos])) ++pos;
    std::string prefix = normal.substr(0, pos);
    if (portable.size() == 1 && IsDigit(portable[0]) && !prefix.empty() && IsDigit(prefix.back())) {
        while (!prefix.empty() && IsDigit(prefix.back())) prefix.pop_back();
        prefix += portable;
    }
    return prefix;
}

CContestLog::CContestLog(CContestDefinition definition) : m_def(std::move(definition)) {}

std::string CContestLog::DupeKey(const std::string& call, const std::string& band,
                                 const std::string& modeGroup) const {
    switch (m_def.dupeRule) {
        case EDupeRule::BandMode:
            return call + '\t' + band + '\t' + modeGroup;
        case EDupeRule::Band:
            return call + '\t' + band;
        case EDupeRule::Contest:
            return call;
    }
    return call;
}

std::optional<std::string> CContestLog::MultiplierOf(const std::string& call,
                                                     const std::string& received) const {
    switch (m_def.multiplierKind) {
        case EMultiplierKind::None:
            return std::nullopt;
        case EMultiplierKind::CallPrefix: {
            auto prefix = CallPrefix(call);
            if (prefix.empty()) return std::nullopt;
            return prefix;
        }
        case EMultiplierKind::Exchange: {
            const auto reading = ReadExchange(m_def, m_def.received, received);
            if (!reading.error.empty()) return std::nullopt;
            for (std::size_t i = 0; i < m_def.received.size(); ++i)
                if (m_def.received[i] == m_def.multiplierItem) return reading.values[i];
            return std::nullopt;
        }
    }
    return std::nullopt;
}

CCallAnswer CContestLog::Check(std::string_view call, std::string_view freq, std::string_view mode,
                               std::string_view received) const {
    CCallAnswer answer;
    const auto band = m_def.BandOf(freq);
    const CModeGroup* group = m_def.ModeGroupOf(mode);
    const std::string normal = NormalCall(call);
    if (normal.empty() || !band) return answer;
    answer.band = *band;
    answer.dupe = m_dupes.count(DupeKey(normal, *band, group ? group->name : std::string())) > 0;
    if (const auto multiplier = MultiplierOf(normal, std::string(received))) {
        answer.multiplier = *multiplier;
        const auto worked = m_multipliers.find(m_def.multiplierPerBand ? *band : std::string());
        answer.newMultiplier =
            !answer.dupe && (worked == m_multipliers.end() || !worked->second.count(*multiplier));
    }
    return answer;
}

std::string CContestLog::Validate(const CContestQso& qso) const {
    if (NormalCall(qso.call).empty()) return "コールサインがありません";
    if (!m_def.BandOf(qso.freq))
        return OrvFormat("周波数 \"%s\" はこのコンテストのバンドにありません", qso.freq);
    const CModeGroup* group = m_def.ModeGroupOf(qso.mode);
    if (!group) return OrvFormat("モード \"%s\" はこのコンテストのモードにありません", qso.mode);
    const bool cw = group->name == "CW";
    if (auto error = CheckRst(qso.receivedRst, cw); !error.empty()) return "受信 " + error;
    if (auto error = CheckRst(qso.sentRst, cw); !error.empty()) return "送信 " + error;
    const auto reading = ReadExchange(m_def, m_def.received, qso.received);
    if (!reading.error.empty()) return "受信ナンバー: " + reading.error;
    return {};
}

const CScoredQso& CContestLog::Add(const CContestQso& qso) {
    CScoredQso scored;
    scored.qso = qso;
    const std::string call = NormalCall(qso.call);
    scored.band = m_def.BandOf(qso.freq).value_or(std::string());
    const CModeGroup* group = m_def.ModeGroupOf(qso.mode);
    scored.modeGroup = group ? group->name : OrvAsciiUpper(qso.mode);
    const bool valid = Validate(qso).empty();
    int& seen = m_dupes[DupeKey(call, scored.band, scored.modeGroup)];
    scored.dupe = seen > 0;
    ++seen;
    if (valid && !scored.dupe) {
        scored.points = m_def.PointsOn(scored.band);
        CBandScore& band = m_bands[scored.band];
        band.band = scored.band;
        ++band.qsos;
        band.points += scored.points;
        m_points += scored.points;
        if (const auto multiplier = MultiplierOf(call, qso.received)) {
            scored.multiplier = *multiplier;
            scored.newMultiplier =
                m_multipliers[m_def.multiplierPerBand ? scored.band : std::string()]
                    .insert(*multiplier)
                    .second;
            if (scored.newMultiplier) ++band.multipliers;
        }
    }
    if (m_def.HasSerial()) {
        const int serial = OrvLeadingInt(qso.sent);
        m_lastSerial = std::max(m_lastSerial, serial);
    }
    m_qsos.push_back(std::move(scored));
    return m_qsos.back();
}

void CContestLog::Clear() {
    m_qsos.clear();
    m_dupes.clear();
    m_multipliers.clear();
    m_bands.clear();
    m_points = 0;
    m_lastSerial = 0;
}

std::vector<CBandScore> CContestLog::Bands() const {
    std::vector<CBandScore> bands;
    for (const auto& label : m_def.bands) {
        const auto found = m_bands.find(label);
        if (found != m_bands.end()) bands.push_back(found->second);
    }
    return bands;
}

int CContestLog::QsoCount() const {
    int count = 0;
    for (const auto& [label, band] : m_bands) count += band.qsos;
    return count;
}

int CContestLog::TotalMultipliers() const {
    std::size_t count = 0;
    for (const auto& [band, worked] : m_multipliers) count += worked.size();
    return static_cast<int>(count);
}

long long CContestLog::Score() const {
    if (m_def.multiplierKind == EMultiplierKind::None) return m_points;
    return static_cast<long long>(m_points) * TotalMultipliers();
}

std::string CContestLog::SerialText(int serial) const {
    return OrvFormat("%0*d", m_def.serialWidth, serial);
}

std::string ReceivedNumberOf(const CContestDefinition& def, std::string_view code,
                             std::string_view rem1) {
    const std::string rest = OrvAsciiUpper(rem1);
    if (!HasCode(def) || code.empty() || (!rest.empty() && IsDigit(rest[0]))) return rest;
    return std::string(code) + rest;
}

void StoreContestQso(const CContestDefinition& def, const CContestQso& qso, CQsoRecord& record) {
    record.HIS = qso.sentRst;
    record.MY = qso.receivedRst;
    record.REM2 = def.id + " " + qso.sent;
    record.REM1 = OrvAsciiUpper(qso.received);
    if (!HasCode(def)) return;
    const auto reading = ReadExchange(def, def.received, qso.received);
    if (!reading.error.empty()) return;
    for (std::size_t i = 0; i < def.received.size(); ++i) {
        const auto item = def.received[i];
        const std::string& value = reading.values[i];
        const bool code = item == EExchangeItem::CityCode ||
                          (item == EExchangeItem::Area &&
                           static_cast<int>(value.size()) >= def.codeMinDigits && value.size() > 3);
        if (!code) continue;
        // The code leaves the remark for the code column, the rest of the number stays.
        record.CODE = value;
        std::string rest;
        for (std::size_t j = 0; j < def.received.size(); ++j)
            if (j != i) rest += reading.values[j];
        record.REM1 = rest;
        return;
    }
}

std::optional<CContestQso> ReadContestQso(const CContestDefinition& def, const CQsoRecord& record) {
    const std::string tag = def.id + " ";
    if (record.REM2.compare(0, tag.size(), tag) != 0) return std::nullopt;
    CContestQso qso;
    qso.date = record.DATE;
    qso.call = record.PTBL.empty() ? record.CALL : record.CALL + "/" + record.PTBL;
    qso.freq = record.FREQ;
    qso.mode = record.MODE;
    qso.sentRst = record.HIS;
    qso.receivedRst = record.MY;
    qso.sent = record.REM2.substr(tag.size());
    qso.received = ReceivedNumberOf(def, record.CODE, record.REM1);
    return qso;
}
