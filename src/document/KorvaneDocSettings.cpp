// The log's settings file: one table of every key with the value a file without it reads and
// the value a new log starts with, in the order a save writes them.

#include <span>

#include "document/KorvaneDoc.h"
#include "form/History.h"
#include "import/AdifImport.h"
#include "toolkit/db/ConnectPassword.h"
#include "util/OrvProfile.h"
#include "util/OrvString.h"

// One key of the settings file, or a group of keys that another class reads and writes (the
// default QSO, a history list's entries).
struct CKorvaneDoc::CSettingKey {
    enum Kind { text, fontName, integer, fontSize, historyFix, historyList, defaultQso };
    Kind kind;
    const char* section;
    const char* key = nullptr;
    // The value a file without the key reads, and the one a new log starts with (text: nullptr
    // when a new log takes it from the welcome dialog; historyList: a new log's entries, each
    // followed by '\n').
    const char* readText = "";
    const char* newLogText = "";
    int readInt = 0;
    int newLogInt = 0;
    std::string CKorvaneDoc::*textMember = nullptr;
    int CKorvaneDoc::*intMember = nullptr;
    int index = 0;  // of the font or the history

    bool IsText() const { return kind == text || kind == fontName; }
    bool IsInt() const { return kind == integer || kind == fontSize || kind == historyFix; }
};

namespace {

constexpr const char* kMain = "Main";
constexpr const char* kOption = "Option";
constexpr const char* kBgcolor = "Bgcolor";
constexpr int kAdifDuplicateMinutes = CAdifImport::kDefaultWindowMinutes;

std::string SearchSection(int index) { return OrvFormat("Search%i", index); }

// The five search conditions of a new log; a file without them reads empty ones that search by
// themselves.
struct CNewSearch {
    const char* caption;
    const char* sql;
    int capture;
    int autoSearch;
};
constexpr CNewSearch kNewLogSearches[CKorvaneDoc::kSearches] = {
    {"QSO", "SELECT * FROM [%MyCall%] WHERE [CALL]='%Call%' ORDER BY [DATE] DESC", 1, 1},
    {"", "", 0, 0},
    {"", "", 0, 0},
    {"", "", 0, 0},
    {"JCCG",
     "SELECT * FROM [%MyCall%] WHERE ([CODE]='%Code%' or [CODE] like '%Code%[A-Z]') and "
     "[MODE]='%Mode%' and  [FREQ] like '%Band%'",
     0, 0},
};

}  // namespace

std::span<const CKorvaneDoc::CSettingKey> CKorvaneDoc::SettingKeys() {
    using K = CSettingKey;
    using D = CKorvaneDoc;
    const auto text = [](const char* section, const char* key, const char* read,
                         std::string D::*member) {
        return K{K::text, section, key, read, nullptr, 0, 0, member, nullptr, 0};
    };
    const auto integer = [](const char* section, const char* key, int read, int newLog,
                            int D::*member) {
        return K{K::integer, section, key, "", "", read, newLog, nullptr, member, 0};
    };
    const auto fontName = [](const char* section, int font, const char* face) {
        return K{K::fontName, section, "FontName", face, face, 0, 0, nullptr, nullptr, font};
    };
    const auto fontSize = [](const char* section, int font, int size) {
        return K{K::fontSize, section, "FontSize", "", "", size, size, nullptr, nullptr, font};
    };
    const auto history = [](const char* section, int index, const char* newEntries) {
        return K{K::historyList, section, nullptr, "", newEntries, 0, 0, nullptr, nullptr, index};
    };
    const auto fix = [](const char* section, int index, int read) {
        return K{K::historyFix, section, "Fix", "", "", read, 0, nullptr, nullptr, index};
    };
    static const CSettingKey keys[] = {
        text(kMain, "Database", "", &D::m_strConnect),
        text(kMain, "Call", "NOCALL", &D::m_strCall),
        K{K::defaultQso, "DefaultQSO"},
        fontName("LogList", fontLogList, "ＭＳ ゴシック"),
        fontSize("LogList", fontLogList, 90),
        fontName("QsoList", fontQsoList, "ＭＳ ゴシック"),
        fontSize("QsoList", fontQsoList, 90),
        fontName("CodeList", fontCodeList, "ＭＳ ゴシック"),
        fontSize("CodeList", fontCodeList, 90),
        fontName("SearchSql", fontSearchSql, "FixedSys"),
        fontSize("SearchSql", fontSearchSql, 140),
        history("HistoryCall", historyCall, ""),
        fix("HistoryCall", historyCall, 0),
        history("HistoryFreq", historyFreq, ""),
        fix("HistoryFreq", historyFreq, 0),
        history("HistoryMode", historyMode, "A3J\nF3\nA1\n"),
        fix("HistoryMode", historyMode, 0),
        history("HistoryRem1", historyRem, ""),
        // A file without the key keeps the remarks' order; a new log does not.
        fix("HistoryRem1", historyRem, 1),
        integer(kOption, "IME", 1, 1, &D::m_imeControl),
        integer(kOption, "NoBeforeCheck", 0, 0, &D::m_noBeforeCheck),
        integer(kOption, "AdifDuplicateMinutes", kAdifDuplicateMinutes, kAdifDuplicateMinutes,
                &D::m_adifDuplicateMinutes),
        integer(kBgcolor, "Type", 0, 0, &D::m_bgType),
        integer(kBgcolor, "Start", 16750899, 16750899, &D::m_bgStart),
        integer(kBgcolor, "End", 16777215, 16777215, &D::m_bgEnd),
    };
    return keys;
}

std::string& CKorvaneDoc::SettingText(const CSettingKey& key) {
    return key.kind == CSettingKey::fontName ? m_fonts[key.index].name : this->*key.textMember;
}

int& CKorvaneDoc::SettingInt(const CSettingKey& key) {
    switch (key.kind) {
        case CSettingKey::fontSize:
            return m_fonts[key.index].size;
        case CSettingKey::historyFix:
            return m_historyFix[key.index];
        default:
            return this->*key.intMember;
    }
}

void CKorvaneDoc::SetNewLogValues() {
    for (const CSettingKey& key : SettingKeys()) {
        if (key.IsText() && key.newLogText != nullptr) SettingText(key) = key.newLogText;
        if (key.IsInt()) SettingInt(key) = key.newLogInt;
        if (key.kind == CSettingKey::historyList) {
            CHistoryList& list = m_histories[key.index];
            list.clear();
            for (std::string_view rest = key.newLogText; !rest.empty();) {
                const std::size_t end = rest.find('\n');
                list.emplace_back(rest.substr(0, end));
                rest.remove_prefix(end + 1);
            }
        }
        // The default QSO of a new log is the one the slots hold already.
    }
}

void CKorvaneDoc::SetNewLogSearches() {
    for (int i = 0; i < kSearches; ++i) {
        const CNewSearch& search = kNewLogSearches[i];
        SetSearch(i, search.caption, search.sql, search.capture, search.autoSearch, "");
    }
}

void CKorvaneDoc::ReadSettings(const std::string& path) {
    const COrvProfile profile(path);
    for (const CSettingKey& key : SettingKeys()) {
        if (key.IsText()) SettingText(key) = profile.GetString(key.section, key.key, key.readText);
        if (key.IsInt()) SettingInt(key) = profile.GetInt(key.section, key.key, key.readInt);
        if (key.kind == CSettingKey::historyList)
            LoadHistory(profile, key.section, m_histories[key.index]);
        if (key.kind == CSettingKey::defaultQso) m_defaultQso.LoadDefaults(profile, key.section);
    }
}

void CKorvaneDoc::ReadLogSource(const std::string& path, std::string& connect, std::string& call) {
    const COrvProfile profile(path);
    for (const CSettingKey& key : SettingKeys()) {
        if (key.textMember == &CKorvaneDoc::m_strConnect)
            connect = profile.GetString(key.section, key.key, key.readText);
        if (key.textMember == &CKorvaneDoc::m_strCall)
            call = profile.GetString(key.section, key.key, key.readText);
    }
}

void CKorvaneDoc::ReadSearchSettings(const std::string& path) {
    const COrvProfile profile(path);
    for (int i = 0; i < kSearches; ++i) {
        const std::string section = SearchSection(i);
        const std::string caption = profile.GetString(section, "Caption", "");
        const std::string sql = profile.GetString(section, "SQL", "");
        const int capture = profile.GetInt(section, "Capture", 0);
        const int autoSearch = profile.GetInt(section, "AutoSearch", 1);
        const std::string sound = profile.GetString(section, "Sound", "");
        SetSearch(i, caption, sql, capture, autoSearch, sound);
    }
}

void CKorvaneDoc::WriteSettings(const std::string& path) {
    COrvProfile profile(path);
    COrvProfileUpdate update(profile);  // one write of the file for the whole save

    for (const CSettingKey& key : SettingKeys()) {
        if (key.IsText() && key.textMember == &CKorvaneDoc::m_strConnect)
            profile.WriteString(key.section, std::string_view(key.key),
                                std::string_view(ConnectWithoutPassword(m_strConnect)));
        else if (key.IsText())
            profile.WriteString(key.section, std::string_view(key.key),
                                std::string_view(SettingText(key)));
        if (key.IsInt()) profile.WriteInt(key.section, key.key, SettingInt(key));
        if (key.kind == CSettingKey::historyList)
            SaveHistory(profile, key.section, m_histories[key.index]);
        if (key.kind == CSettingKey::defaultQso) m_defaultQso.SaveDefaults(profile, key.section);
    }
    for (int i = 0; i < kSearches; ++i) {
        const std::string section = SearchSection(i);
        const CSearchCondition& search = m_searches[i];
        profile.WriteString(section, std::string_view("Caption"), std::string_view(search.caption));
        profile.WriteString(section, std::string_view("SQL"), std::string_view(search.sql));
        profile.WriteInt(section, "Capture", search.capture);
        profile.WriteInt(section, "AutoSearch", search.autoSearch);
        profile.WriteString(section, std::string_view("Sound"), std::string_view(search.sound));
    }
    update.Commit();
    SetModifiedFlag(false);
}
