#include "form/History.h"

#include <algorithm>
#include <cstddef>
#include <mutex>

#include "util/OrvProfile.h"
#include "util/OrvString.h"

namespace {

constexpr const char* kCountKey = "Count";
constexpr const char* kEntryKeyFormat = "History%02i";
constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

std::string EntryKey(int index) { return OrvFormat(kEntryKeyFormat, index); }

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

void RemoveFirst(CHistoryList& history, std::string_view text) {
    const auto it = std::find(history.begin(), history.end(), text);
    if (it != history.end()) history.erase(it);
}

}  // namespace

void LoadHistory(const COrvProfile& profile, std::string_view section, CHistoryList& history) {
    const std::lock_guard<std::recursive_mutex> lock(profile.Lock());
    const int count = std::min(profile.GetInt(section, kCountKey, 0), kMaxReadHistory);
    CHistoryList entries;
    for (int i = 0; i < count; ++i) {
        std::string entry = profile.GetString(section, EntryKey(i));
        if (!entry.empty()) entries.push_back(std::move(entry));
    }
    history = std::move(entries);
}

void SaveHistory(COrvProfile& profile, std::string_view section, const CHistoryList& history) {
    const std::lock_guard<std::recursive_mutex> lock(profile.Lock());
    COrvProfileUpdate update(profile);
    profile.WriteString(section, std::nullopt, std::nullopt);
    int written = 0;
    for (const std::string& entry : history) {
        if (written == kMaxStoredHistory) break;
        if (entry.empty()) continue;
        profile.WriteString(section, EntryKey(written), entry);
        ++written;
    }
    profile.WriteInt(section, kCountKey, written);
    update.Commit();
}

void AddToHistory(CHistoryList& history, std::string_view text) {
    RemoveFirst(history, text);
    history.insert(history.begin(), std::string(text));
}

void FeedCallHistory(CHistoryList& history, std::string_view callText,
                     std::string_view suffixText) {
    const std::string_view call = Trim(callText);
    if (call.empty()) return;
    if (!suffixText.empty()) RemoveFirst(history, call);
    AddToHistory(history, JoinCallEntry(call, suffixText));
}

void FeedTrimmedHistory(CHistoryList& history, std::string_view text) {
    const std::string_view trimmed = Trim(text);
    if (!trimmed.empty()) AddToHistory(history, trimmed);
}

std::string PickHistoryEntry(CHistoryList& history, int index, bool fixed) {
    if (index < 0 || static_cast<std::size_t>(index) >= history.size()) return {};
    std::string entry = history[static_cast<std::size_t>(index)];
    if (!fixed) AddToHistory(history, entry);
    return entry;
}

std::pair<std::string, std::string> SplitCallEntry(std::string_view entry) {
    const std::size_t slash = entry.find('/');
    if (slash == std::string_view::npos) return {std::string(entry), std::string()};
    return {std::string(entry.substr(0, slash)), std::string(entry.substr(slash + 1))};
}

std::string JoinCallEntry(std::string_view call, std::string_view suffix) {
    std::string entry(call);
    if (!suffix.empty()) {
        entry += '/';
        entry += suffix;
    }
    return entry;
}

std::string HistoryToEditText(const CHistoryList& history) {
    std::string text;
    for (const std::string& entry : history) {
        text += entry;
        text += "\r\n";
    }
    return text;
}

CHistoryList HistoryFromEditText(std::string_view text) {
    CHistoryList history;
    std::size_t start = 0;
    for (std::size_t cr = text.find('\r'); cr != std::string_view::npos;
         cr = text.find('\r', start)) {
        history.emplace_back(text.substr(start, cr - start));
        start = cr + 1;
        if (start < text.size() && text[start] == '\n') ++start;
    }
    history.emplace_back(text.substr(start));
    return history;
}
