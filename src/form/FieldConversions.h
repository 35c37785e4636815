#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/OrvDateTime.h"

// The conversions between the entry form's texts and the fields of a QSO record.

// The message that refuses to save a QSO whose date and time do not parse.
inline constexpr char kInvalidDateMessage[] =
    "日付/時刻が不正です｡\n\n受け入れられる書式\n\n日付: YYYY-MM-DD\n時刻: HH:MM\n";

// The call area digit 0 to 9 of a call sign and its portable suffix, or -1 for none. A suffix
// that starts with a digit names the area; otherwise JA, JD..JS and 7J take the digit after
// the prefix, and 7K..7N with 1 to 4 are area 1.
int GetCallArea(std::string_view call, std::string_view suffix);

// The No. text as NO: leading blanks, an optional sign and the digits that follow; anything
// after them is ignored. 0 when there are no digits (an empty text); clamped to the int32
// range.
std::int32_t ParseQsoNumber(std::string_view text);

// Where the digits of a number in the text begin, as the C library's number reading skips to
// them: past leading white space and one optional sign; negative tells a "-".
std::size_t SkipToNumberDigits(std::string_view text, bool& negative);
// NO as the form shows it: "%i", empty for 0 (a QSO that is not yet a row).
std::string FormatQsoNumber(std::int32_t no);

// The Date and Time texts of the form.
struct CDateTimeTexts {
    std::string date;
    std::string time;

    bool operator==(const CDateTimeTexts&) const = default;
};

// "%Y-%m-%d" and "%H:%M"; both empty when the value is not valid or is exactly zero (no date).
CDateTimeTexts FormatQsoDate(const COrvDateTime& value);

// The date text, one blank and the time text parsed as a local date and time; invalid when
// they are not one, an empty date with an empty time included.
COrvDateTime DateFromTexts(std::string_view date, std::string_view time);
COrvDateTime DateFromTexts(const CDateTimeTexts& texts);

// Enter in Call: an empty date becomes the date of now, an empty time the time of now; a text
// that is there stays. Answers whether a text changed. The caller reads the clock once and
// passes it in.
bool FillEmptyDateTime(CDateTimeTexts& texts, const COrvDateTime& now);
// Down in Date or Time: both texts become now, whatever they held.
void OverwriteDateTime(CDateTimeTexts& texts, const COrvDateTime& now);
