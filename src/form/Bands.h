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
