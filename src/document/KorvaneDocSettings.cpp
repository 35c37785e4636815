// The log's settings file: every section and key, its read default, and the order a save
// writes them in.

#include "document/KorvaneDoc.h"
#include "form/History.h"
#include "util/OrvProfile.h"
#include "util/OrvString.h"

namespace {

struct FontKeys {
    const char* section;
    const char* readName;
    int readSize;
};
constexpr FontKeys kFonts[CKorvaneDoc::fontCount] = {
    {"LogList", "ＭＳ ゴシック", 90},
    {"QsoList", "ＭＳ ゴシック", 90},
    {"CodeList", "ＭＳ ゴシック", 90},
    {"SearchSql", "FixedSys", 140},
};

struct HistoryKeys {
    const char* section;
    int readFix;
};
constexpr HistoryKeys kHistories[CKorvaneDoc::historyCount] = {
    {"HistoryCall", 0},
    {"HistoryFreq", 0},
    {"HistoryMode", 0},
    {"HistoryRem1", 1},
};

constexpr const char* kMain = "Main";
constexpr const char* kDefaultQso = "DefaultQSO";
constexpr const char* kOption = "Option";
constexpr const char* kBgcolor = "Bgcolor";

std::string SearchSection(int index) { return OrvFormat("Search%i", index); }

}  // namespace

void CKorvaneDoc::ReadSettings(const std::string& path) {
    const COrvProfile profile(path);
    m_strConnect = profile.GetString(kMain, "Database", "");
    m_strCall = profile.GetString(kMain, "Call", "NOCALL");

    m_defaultQso.LoadDefaults(profile, kDefaultQso);

    for (int i = 0; i < fontCount; ++i) {
        m_fonts[i].name = profile.GetString(kFonts[i].section, "FontName", kFonts[i].readName);
        m_fonts[i].size = profile.GetInt(kFonts[i].section, "FontSize", kFonts[i].readSize);
    }

    for (int i = 0; i < historyCount; ++i)
        LoadHistory(profile, kHistories[i].section, m_histories[i]);
    for (int i = 0; i < historyCount; ++i)
        m_historyFix[i] = profile.GetInt(kHistories[i].section, "Fix", kHistories[i].readFix);

    m_imeControl = profile.GetInt(kOption, "IME", 1);
    m_noBeforeCheck = profile.GetInt(kOption, "NoBeforeCheck", 0);
    m_bgType = profile.GetInt(kBgcolor, "Type", 0);
    m_bgStart = profile.GetInt(kBgcolor, "Start", 16750899);
    m_bgEnd = profile.GetInt(kBgcolor, "End", 16777215);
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

    profile.WriteString(kMain, std::string_view("Database"), std::string_view(m_strConnect));
    profile.WriteString(kMain, std::string_view("Call"), std::string_view(m_strCall));
    m_defaultQso.SaveDefaults(profile, kDefaultQso);

    for (int i = 0; i < fontCount; ++i) {
        profile.WriteString(kFonts[i].section, std::string_view("FontName"),
                            std::string_view(m_fonts[i].name));
        profile.WriteInt(kFonts[i].section, "FontSize", m_fonts[i].size);
    }
    for (int i = 0; i < historyCount; ++i) {
        SaveHistory(profile, kHistories[i].section, m_histories[i]);
        profile.WriteInt(kHistories[i].section, "Fix", m_historyFix[i]);
    }

    profile.WriteInt(kOption, "IME", m_imeControl);
    profile.WriteInt(kOption, "NoBeforeCheck", m_noBeforeCheck);
    profile.WriteInt(kBgcolor, "Type", m_bgType);
    profile.WriteInt(kBgcolor, "Start", m_bgStart);
    profile.WriteInt(kBgcolor, "End", m_bgEnd);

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
