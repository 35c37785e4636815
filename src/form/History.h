#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class COrvProfile;

// One input history: the front is the most recent entry. Unlimited while the program runs;
// at most kMaxStoredHistory entries go into the settings file.
using CHistoryList = std::vector<std::string>;

// The four histories of a log: Call (with the portable suffix), Freq, Mode, and Rem, which both
// remark fields share.
enum HistoryIndex : int { historyCall, historyFreq, historyMode, historyRem, historyCount };

inline constexpr int kMaxStoredHistory = 100;

// A hand-edited "Count" far beyond what a save writes reads no more keys than this, so that a
// huge number cannot stall the opening of a log.
inline constexpr int kMaxReadHistory = 10000;

// Reads "Count" (default 0) and "History00" .. up to Count - 1, skipping missing or empty ones;
// the list is replaced.
void LoadHistory(const COrvProfile& profile, std::string_view section, CHistoryList& history);
// Removes the whole section, then writes the non-empty entries (at most 100) without gaps and
// "Count"; the caller writes "Fix" afterwards.
void SaveHistory(COrvProfile& profile, std::string_view section, const CHistoryList& history);

// Moves the text to the front: the first entry equal to it (byte for byte) is removed and the
// text inserted at the front.
void AddToHistory(CHistoryList& history, std::string_view text);

// Call or suffix left: the call trimmed of white space (nothing when that is empty) and the
// suffix as it stands. The entry equal to the call goes; with a suffix the new entry is
// "call/suffix", else the call, and it moves to the front.
void FeedCallHistory(CHistoryList& history, std::string_view callText, std::string_view suffixText);
// Freq or Mode left: the text trimmed of white space, unless that is empty, to the front.
void FeedTrimmedHistory(CHistoryList& history, std::string_view text);

// Enter in a drop-down on the entry at index: answers its text and, unless the history is
// fixed, moves it to the front. An index outside the list answers an empty text and changes
// nothing; the caller does nothing when the list has no selection.
std::string PickHistoryEntry(CHistoryList& history, int index, bool fixed);
// A Call history entry as the Call and suffix texts: split at the first "/", the suffix empty
// when there is none ("A/B/C" gives "A" and "B/C").
std::pair<std::string, std::string> SplitCallEntry(std::string_view entry);
// The Call history entry of a call and a suffix: "call/suffix", or the call alone without one.
std::string JoinCallEntry(std::string_view call, std::string_view suffix);

// The history edit dialog's text: every entry followed by CR LF, front first.
std::string HistoryToEditText(const CHistoryList& history);
// The edited text back as entries: split at every CR, a LF right after a CR skipped; the text
// after the last CR is the last entry. Nothing is trimmed and empty lines are empty entries,
// so a text ending in CR LF gives an empty last entry.
CHistoryList HistoryFromEditText(std::string_view text);
