#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/OrvDateTime.h"

// The selection commands of the import lists: which items the record-number and date commands
// name, or the message that refuses the command. A refused command changes no selection; the
// dialog applies an accepted one to its list.

// Items first to last - 1 (counted from 0) of a list.
struct CImportItemRange {
    std::size_t first = 0;
    std::size_t last = 0;  // empty when from lies above to
};

// Records from to to (counted from 1, both included) of a list of itemCount items; the message
// "先頭ﾚｺｰﾄﾞ番号が不正です" or "末尾ﾚｺｰﾄﾞ番号が不正です" when a bound lies outside it.
struct CImportRecordChoice {
    CImportItemRange items;
    std::optional<std::string> refusal;
};
CImportRecordChoice ChooseImportRecords(long from, long to, std::size_t itemCount);

// A date range typed by the operator: from is included, to is not, an empty side is open.
class CImportDateRange {
public:
    // The range of the two texts, or the message "先頭日時が不正です" or "末尾日時が不正です"
    // for a side that cannot be read (or reads as the zero date 1899-12-30 00:00).
    static CImportDateRange Parse(std::string_view from, std::string_view to);

    const std::optional<std::string>& Refusal() const { return m_refusal; }
    // Whether a record of that date lies in the range. A date that is not valid lies only in a
    // range open on both sides: it cannot be compared with a bound.
    bool Contains(const COrvDateTime& date) const;
    // The bounds as read; none for an open side.
    const std::optional<COrvDateTime>& From() const { return m_from; }
    const std::optional<COrvDateTime>& To() const { return m_to; }

private:
    std::optional<COrvDateTime> m_from;
    std::optional<COrvDateTime> m_to;
    std::optional<std::string> m_refusal;
};

// The runs of consecutive items, from the first item to count - 1, whose dates lie in the
// range: what a date selection command selects or unselects. dateOf answers the date of an item.
template <class DateOf>
std::vector<CImportItemRange> ImportItemsInRange(const CImportDateRange& range, std::size_t count,
                                                 const DateOf& dateOf) {
    std::vector<CImportItemRange> runs;
    for (std::size_t item = 0; item < count; ++item) {
        if (!range.Contains(dateOf(item))) continue;
        if (!runs.empty() && runs.back().last == item)
            ++runs.back().last;
        else
            runs.push_back({item, item + 1});
    }
    return runs;
}

// What a record-number box holds: an unsigned whole number, else nothing (the command then
// stops with kRecordNumberMessage).
std::optional<long> ParseImportRecordNumber(std::string_view text);
inline constexpr char kRecordNumberMessage[] = "ﾚｺｰﾄﾞ番号には 0 以上の整数を入力してください";
