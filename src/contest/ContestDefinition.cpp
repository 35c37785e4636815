#include "contest/ContestDefinition.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "form/Bands.h"
#include "util/Exception.h"
#include "util/OrvException.h"
#include "util/OrvText.h"

namespace {

constexpr std::array<const char*, 18> kBandLabels{"",    "1.9", "3.5",  "3.8",  "7",    "10",
                                                  "14",  "18",  "21",   "24",   "28",   "50",
                                                  "144", "430", "1200", "2400", "5600", "10G"};

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> SplitList(std::string_view text, char separator = ',') {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find(separator, start);
        const auto part = Trim(text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (!part.empty()) parts.push_back(part);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

bool ParseInt(const std::string& text, int& value) {
    if (text.empty() || text.size() > 6) return false;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::stoi(text);
    return true;
}

// What one broken line says, as the operator reads it.
class CDefinitionReader {
public:
    CDefinitionReader(std::string_view fileName) : m_fileName(fileName) {}

    [[noreturn]] void Fail(int line, const std::string& what) const {
        if (line > 0)
            throw COrvException("コンテスト定義 %s の %i 行目: %s", m_fileName, line, what);
        throw COrvException("コンテスト定義 %s: %s", m_fileName, what);
    }

    std::vector<EExchangeItem> Items(int line, const std::string& value) const {
        std::vector<EExchangeItem> items;
        for (const auto& name : SplitList(value)) items.push_back(Item(line, name));
        return items;
    }

    EExchangeItem Item(int line, const std::string& name) const {
        static const std::array<std::pair<const char*, EExchangeItem>, 6> kItems{{
            {"Prefecture", EExchangeItem::Prefecture},
            {"CityCode", EExchangeItem::CityCode},
            {"Area", EExchangeItem::Area},
            {"Power", EExchangeItem::Power},
            {"Serial", EExchangeItem::Serial},
            {"Age", EExchangeItem::Age},
        }};
        for (const auto& [itemName, item] : kItems)
            if (OrvEqualsNoCase(name, itemName)) return item;
        Fail(line, "ナンバーの要素 \"" + name +
                       "\" は Prefecture, CityCode, Area, Power, Serial, Age のどれでもありません");
    }

    bool YesNo(int line, const std::string& value) const {
        if (OrvEqualsNoCase(value, "Yes")) return true;
        if (OrvEqualsNoCase(value, "No")) return false;
        Fail(line, "値 \"" + value + "\" は Yes か No で書いてください");
    }

    int Number(int line, const std::string& value) const {
        int number = 0;
        if (!ParseInt(value, number)) Fail(line, "値 \"" + value + "\" は数ではありません");
        return number;
    }

    std::string m_fileName;
};

bool IsKnownBand(const std::string& label) {
    return std::find_if(kBandLabels.begin() + 1, kBandLabels.end(),
                        [&](const char* known) { return label == known; }) != kBandLabels.end();
}

}  // namespace

std::string BandLabelOfIndex(int bandIndex) {
    if (bandIndex <= 0 || bandIndex >= static_cast<int>(kBandLabels.size())) return {};
    return kBandLabels[static_cast<std::size_t>(bandIndex)];
}

std::optional<std::string> CContestDefinition::BandOf(std::string_view frequency) const {
    const auto label = BandLabelOfIndex(GetBandIndexOfText(frequency));
    if (label.empty() || std::find(bands.begin(), bands.end(), label) == bands.end())
        return std::nullopt;
    return label;
}

const CModeGroup* CContestDefinition::ModeGroupOf(std::string_view mode) const {
    const auto upper = OrvAsciiUpper(Trim(mode));
    for (const auto& group : modeGroups)
        if (std::find(group.modes.begin(), group.modes.end(), upper) != group.modes.end())
            return &group;
    return nullptr;
}

int CContestDefinition::PointsOn(const std::string& band) const {
    const auto found = bandPoints.find(band);
    return found != bandPoints.end() ? found->second : points;
}

bool CContestDefinition::HasSerial() const {
    return std::find(sent.begin(), sent.end(), EExchangeItem::Serial) != sent.end();
}

CContestDefinition ReadContestDefinition(std::string_view cp932Text, std::string_view fileName) {
    const CDefinitionReader reader(fileName);
    const std::string text = OrvCp932ToUtf8(cp932Text);
    CContestDefinition def;
    std::filesystem::path path{std::string(fileName)};
    def.id = path.stem().string();

    std::string section;
    std::set<std::string> seen;
    std::istringstream lines(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(lines, raw)) {
        ++lineNo;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[') {
            if (line.back() != ']') reader.Fail(lineNo, "セクション名が ] で閉じていません");
            section = OrvAsciiLower(Trim(std::string_view(line).substr(1, line.size() - 2)));
            static const std::set<std::string> kSections{"contest", "modes", "exchange", "score",
                                                         "elog"};
            if (!kSections.count(section))
                reader.Fail(lineNo, "セクション [" + line.substr(1, line.size() - 2) +
                                        "] はコンテスト定義にありません");
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) reader.Fail(lineNo, "\"キー=値\" の形ではありません");
        const std::string key = Trim(std::string_view(line).substr(0, equals));
        const std::string value = Trim(std::string_view(line).substr(equals + 1));
        if (section.empty()) reader.Fail(lineNo, "最初のセクションより前に値があります");
        const std::string lowerKey = OrvAsciiLower(key);
        if (section != "modes" && !seen.insert(section + "/" + lowerKey).second)
            reader.Fail(lineNo, "キー " + key + " が二度書かれています");

        if (section == "modes") {
            CModeGroup group{key, {}};
            for (const auto& mode : SplitList(value)) group.modes.push_back(OrvAsciiUpper(mode));
            if (group.modes.empty()) reader.Fail(lineNo, "モード " + key + " に書き方がありません");
            for (const auto& other : def.modeGroups)
                for (const auto& mode : group.modes)
                    if (std::find(other.modes.begin(), other.modes.end(), mode) !=
                        other.modes.end())
                        reader.Fail(lineNo, "モード " + mode + " が " + other.name + " と " + key +
                                                " の両方にあります");
            def.modeGroups.push_back(std::move(group));
        } else if (section == "contest" && lowerKey == "name") {
            def.name = value;
        } else if (section == "contest" && lowerKey == "cabrillo") {
            def.cabrilloName = value;
        } else if (section == "contest" && lowerKey == "time") {
            if (OrvEqualsNoCase(value, "UTC"))
                def.utc = true;
            else if (OrvEqualsNoCase(value, "JST"))
                def.utc = false;
            else
                reader.Fail(lineNo, "Time は JST か UTC で書いてください");
        } else if (section == "contest" && lowerKey == "bands") {
            for (const auto& band : SplitList(value)) {
                if (!IsKnownBand(band))
                    reader.Fail(lineNo,
                                "バンド \"" + band + "\" はありません（1.9, 3.5, 7 ... 10G）");
                def.bands.push_back(band);
            }
        } else if (section == "exchange" && lowerKey == "sent") {
            def.sent = reader.Items(lineNo, value);
        } else if (section == "exchange" && lowerKey == "received") {
            def.received = reader.Items(lineNo, value);
        } else if (section == "exchange" && lowerKey == "areas") {
            for (const auto& range : SplitList(value)) {
                const auto dash = range.find('-');
                const int from = reader.Number(lineNo, Trim(range.substr(0, dash)));
                const int to = dash == std::string::npos
                                   ? from
                                   : reader.Number(lineNo, Trim(range.substr(dash + 1)));
                if (to < from) reader.Fail(lineNo, "範囲 " + range + " が逆さまです");
                for (int area = from; area <= to; ++area) def.areas.push_back(area);
            }
        } else if (section == "exchange" && lowerKey == "codelength") {
            const auto dash = value.find('-');
            def.codeMinDigits = reader.Number(lineNo, Trim(value.substr(0, dash)));
            def.codeMaxDigits = dash == std::string::npos
                                    ? def.codeMinDigits
                                    : reader.Number(lineNo, Trim(value.substr(dash + 1)));
            if (def.codeMinDigits < 1 || def.codeMaxDigits < def.codeMinDigits)
                reader.Fail(lineNo, "CodeLength の範囲が正しくありません");
        } else if (section == "exchange" && lowerKey == "powerletters") {
            def.powerLetters = OrvAsciiUpper(value);
            if (def.powerLetters.empty() ||
                !std::all_of(def.powerLetters.begin(), def.powerLetters.end(),
                             [](char c) { return c >= 'A' && c <= 'Z'; }))
                reader.Fail(lineNo, "PowerLetters は英字を並べて書いてください");
        } else if (section == "exchange" && lowerKey == "serialwidth") {
            def.serialWidth = reader.Number(lineNo, value);
            if (def.serialWidth < 1 || def.serialWidth > 6)
                reader.Fail(lineNo, "SerialWidth は 1 から 6 です");
        } else if (section == "score" && lowerKey == "points") {
            def.points = reader.Number(lineNo, value);
        } else if (section == "score" && lowerKey == "bandpoints") {
            for (const auto& pair : SplitList(value)) {
                const auto colon = pair.find(':');
                if (colon == std::string::npos)
                    reader.Fail(lineNo, "BandPoints は \"バンド:点\" を並べて書いてください");
                const auto band = Trim(pair.substr(0, colon));
                if (!IsKnownBand(band)) reader.Fail(lineNo, "バンド \"" + band + "\" はありません");
                def.bandPoints[band] = reader.Number(lineNo, Trim(pair.substr(colon + 1)));
            }
        } else if (section == "score" && lowerKey == "multiplier") {
            if (OrvEqualsNoCase(value, "None"))
                def.multiplierKind = EMultiplierKind::None;
            else if (OrvEqualsNoCase(value, "CallPrefix"))
                def.multiplierKind = EMultiplierKind::CallPrefix;
            else {
                def.multiplierKind = EMultiplierKind::Exchange;
                def.multiplierItem = reader.Item(lineNo, value);
            }
        } else if (section == "score" && lowerKey == "multiplierperband") {
            def.multiplierPerBand = reader.YesNo(lineNo, value);
        } else if (section == "score" && lowerKey == "dupe") {
            if (OrvEqualsNoCase(value, "BandMode"))
                def.dupeRule = EDupeRule::BandMode;
            else if (OrvEqualsNoCase(value, "Band"))
                def.dupeRule = EDupeRule::Band;
            else if (OrvEqualsNoCase(value, "Contest"))
                def.dupeRule = EDupeRule::Contest;
            else
                reader.Fail(lineNo, "Dupe は BandMode, Band, Contest のどれかです");
        } else if (section == "elog" && lowerKey == "oath") {
            def.oath = value;
        } else if (section == "elog" && lowerKey == "note") {
            def.note = value;
        } else {
            reader.Fail(lineNo, "キー " + key + " は [" + section + "] にありません");
        }
    }

    if (def.name.empty()) reader.Fail(0, "[Contest] に Name がありません");
    if (def.bands.empty()) reader.Fail(0, "[Contest] に Bands がありません");
    if (def.modeGroups.empty()) reader.Fail(0, "[Modes] にモードがありません");
    if (def.received.empty()) reader.Fail(0, "[Exchange] に Received がありません");
    if (def.sent.empty()) reader.Fail(0, "[Exchange] に Sent がありません");
    const auto uses = [&](EExchangeItem item) {
        const auto in = [&](const std::vector<EExchangeItem>& items) {
            return std::find(items.begin(), items.end(), item) != items.end();
        };
        return in(def.sent) || in(def.received);
    };
    if ((uses(EExchangeItem::Prefecture) || uses(EExchangeItem::Area)) && def.areas.empty())
        reader.Fail(0, "都府県支庁ナンバーを使うのに [Exchange] に Areas がありません");
    if (uses(EExchangeItem::Power) && def.powerLetters.empty())
        reader.Fail(0, "空中線電力を使うのに [Exchange] に PowerLetters がありません");
    if (def.multiplierKind == EMultiplierKind::Exchange &&
        std::find(def.received.begin(), def.received.end(), def.multiplierItem) ==
            def.received.end())
        reader.Fail(0, "Multiplier の要素が受信ナンバー (Received) にありません");
    for (const auto& [band, points] : def.bandPoints)
        if (std::find(def.bands.begin(), def.bands.end(), band) == def.bands.end())
            reader.Fail(0, "BandPoints のバンド " + band + " が Bands にありません");
    return def;
}

void WriteShippedContests(const std::string& folder) {
    for (const auto& shipped : ShippedContests()) {
        const std::string path = folder + "/" + shipped.fileName;
        std::error_code error;
        if (std::filesystem::exists(path, error)) continue;
        std::ofstream out(path, std::ios::binary);
        out << OrvUtf8ToCp932(shipped.text);
        out.close();
        if (!out) throw CFileException(CFileException::writeError, path);
    }
}

std::vector<CContestDefinition> LoadContestDefinitions(const std::string& folder,
                                                       std::vector<std::string>& errors) {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) &&
            OrvEqualsNoCase(entry.path().extension().string(), ".kcd"))
            paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<CContestDefinition> definitions;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        const std::string name = std::filesystem::path(path).filename().string();
        if (!in && !in.eof()) {
            errors.push_back("コンテスト定義 " + name + " を読めません");
            continue;
        }
        try {
            definitions.push_back(ReadContestDefinition(bytes, name));
        } catch (const CException& e) {
            errors.push_back(e.ErrorMessage());
        }
    }
    return definitions;
}
