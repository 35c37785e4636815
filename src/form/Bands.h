#pragma once

#include <optional>
#include <string>
#include <string_view>

// The band of a frequency typed in MHz, as the SQL LIKE pattern that selects the stored
// frequency texts of that band.

// The band index 0 to 17 of a frequency in MHz (0 for 0).
int GetBandIndex(double mhz);

// The band index of a frequency text, read as GetBandPattern reads it (0 for a text that is not a
// number, or 0).
int GetBandIndexOfText(std::string_view frequency);

// The LIKE pattern of the band of a frequency text ("7.025" -> "7.%"); no pattern (nullopt,
// which is not the same as an empty text) for no text, a text that is not a number, or 0.
std::optional<std::string> GetBandPattern(std::optional<std::string_view> frequency);

// The number of bands: indexes 1 to kBandCount.
inline constexpr int kBandCount = 17;

// The LIKE pattern of band index 1 to 17; no pattern for any other index.
std::optional<std::string> GetBandPatternOfIndex(int index);

// The band of a frequency text as stored: the band whose pattern selects the text, as the status
// queries and the "%Band%" searches select it; 0 for none ("7" is no band: "7.%" does not take
// it). A pattern looks at four characters at most, so the first four of a text decide.
int GetStoredBandIndex(std::string_view storedFrequency);

// The band's name as the award tables head their columns ("1.9", "7", "430", "10G"); empty for
// an index outside 1 to 17.
std::string_view GetBandName(int index);
