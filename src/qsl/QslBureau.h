#pragma once

#include <string>
#include <string_view>
#include <vector>

// The order in which the JARL QSL bureau asks for the cards it forwards: the Japanese stations
// first, by call area 1, 2, ... 9, 0, within an area by prefix, within a prefix by the suffix;
// then the foreign stations, by country.
//
// The areas and the order of the prefixes are the bureau's rule as data, which the operator may
// change in "Korvane.ini" (section "QSL", keys "AreaOrder" and "PrefixOrder") should the bureau
// change it. The program holds no table of countries: foreign stations go by their prefix (the
// call up to and including its first digit after the first character, "DL1ABC" -> "DL1"),
// which keeps the stations of one country together for most of them.
class CQslBureauOrder {
public:
    static constexpr char kDefaultAreaOrder[] = "1234567890";
    static constexpr char kDefaultPrefixOrder[] =
        "JA JD JE JF JG JH JI JJ JK JL JM JN JO JP JQ JR JS 7J 7K 7L 7M 7N 8J 8K 8L 8M 8N";

    // areaOrder: the area digits in order; prefixOrder: the Japanese prefixes in order,
    // separated by blanks or commas. A Japanese call sign's prefix is one of these.
    explicit CQslBureauOrder(std::string_view areaOrder = kDefaultAreaOrder,
                             std::string_view prefixOrder = kDefaultPrefixOrder);

    // The parts of a call sign (upper case, without a portable suffix) as the bureau sorts it.
    struct Place {
        bool domestic = false;
        int area = 0;        // the rank of its area digit in the area order
        int prefix = 0;      // the rank of its prefix in the prefix order
        std::string group;   // foreign: the prefix standing for its country
        std::string suffix;  // what follows the area digit (foreign: the whole call)
    };
    Place PlaceOf(std::string_view call) const;

    // Whether a sorts before b.
    bool Before(std::string_view a, std::string_view b) const;

    bool IsDomestic(std::string_view call) const { return PlaceOf(call).domestic; }

private:
    std::string m_areas;
    std::vector<std::string> m_prefixes;
};
