/*
 * Turns record numbers into item ranges and typed dates into a range that is parsed once and then
 * asked about one date after another. A bad bound is kept as a refusal message in the result,
 * while number text that is not all digits gives an empty optional.
 */
#include "import/ImportSelection.h"

#include <algorithm>

#include "import/ImportText.h"
#include "store/ExtRecordset.h"

CImportRecordChoice ChooseImportRecords(long from, long to, std::size_t itemCount) {
    CImportRecordChoice choice;
    if (from < 1) {
        choice.refusal = "先頭ﾚｺｰﾄﾞ番号が不正です";
    } else if (to < 0 || static_cast<unsigned long>(to) > itemCount) {
        choice.refusal = "末尾ﾚｺｰﾄﾞ番号が不正です";
    } else if (from <= to) {
        // Records 3 to 5 become first 2 and last 5, that is items 2, 3 and 4. With from above to,
        // the range stays empty and nothing is refused.
        choice.items = {static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to)};
    }
    return choice;
}

namespace {

// A bound as the operator typed it: none when empty, nullopt inside when it cannot be read.
std::optional<std::optional<COrvDateTime>> ParseBound(std::string_view text) {
    // An outer optional that holds an empty one is an open side, unlike the nullopt below, which
    // Parse turns into a refusal.
    if (text.empty()) return std::optional<COrvDateTime>();
    const COrvDateTime date = CExtRecordset::ParseDateTime(text);
    if (!date.IsValid() || date == COrvDateTime()) return std::nullopt;
    return std::optional<COrvDateTime>(date);
}

}  // namespace

CImportDateRange CImportDateRange::Parse(std::string_view from, std::string_view to) {
    CImportDateRange range;
    const auto first = ParseBound(from);
    if (!first) {
        range.m_refusal = "先頭日時が不正です";
        return range;
    }
    const auto last = ParseBound(to);
    if (!last) {
        range.m_refusal = "末尾日時が不正です";
        return range;
    }
    range.m_from = *first;
    range.m_to = *last;
    return range;
}

bool CImportDateRange::Contains(const COrvDateTime& date) const {
    if (m_refusal) return false;
    if (!date.IsValid()) return !m_from && !m_to;
    if (m_from && date.GetDays() < m_from->GetDays()) return false;
    if (m_to && !(date.GetDays() < m_to->GetDays())) return false;
    return true;
}

std::optional<long> ParseImportRecordNumber(std::string_view text) {
    const std::string_view digits = ImportTrim(text);
    if (digits.empty()) return std::nullopt;
    // A number past any list is kept as one past any list, not wrapped round.
    constexpr long kBeyondAnyList = 1'000'000'000'000;
    long value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        // Cut at each digit, so the sum never goes beyond 10^13 + 9 however long the text is;
        // characters after the cut are still checked.
        value = std::min(value * 10 + (c - '0'), kBeyondAnyList);
    }
    return value;
}
