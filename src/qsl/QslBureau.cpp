#include "qsl/QslBureau.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "util/OrvText.h"

CQslBureauOrder::CQslBureauOrder(std::string_view areaOrder, std::string_view prefixOrder)
    : m_areas(areaOrder) {
    std::string prefix;
    for (const char c : std::string(prefixOrder) + " ") {
        if (c == ' ' || c == ',' || c == '\t') {
            if (!prefix.empty()) m_prefixes.push_back(OrvAsciiUpper(prefix));
            prefix.clear();
        } else {
            prefix += c;
        }
    }
}

CQslBureauOrder::Place CQslBureauOrder::PlaceOf(std::string_view call) const {
    Place place;
    const std::string upper = OrvAsciiUpper(call);
    const std::string base = upper.substr(0, upper.find('/'));
    for (std::size_t p = 0; p < m_prefixes.size(); ++p) {
        const std::string& prefix = m_prefixes[p];
        if (base.size() <= prefix.size() || base.compare(0, prefix.size(), prefix) != 0) continue;
        const char digit = base[prefix.size()];
        const std::size_t area = m_areas.find(digit);
        if (!std::isdigit(static_cast<unsigned char>(digit)) || area == std::string::npos) continue;
        place.domestic = true;
        place.area = static_cast<int>(area);
        place.prefix = static_cast<int>(p);
        place.suffix = base.substr(prefix.size() + 1);
        return place;
    }
    // The first digit after the first character ends the prefix ("3D2", "9V1", "VK2").
    std::size_t end = 1;
    while (end < base.size() && !std::isdigit(static_cast<unsigned char>(base[end]))) ++end;
    place.group = base.substr(0, std::min(base.size(), end + 1));
    place.suffix = base;
    return place;
}

bool CQslBureauOrder::Before(std::string_view a, std::string_view b) const {
    const Place x = PlaceOf(a);
    const Place y = PlaceOf(b);
    if (x.domestic != y.domestic) return x.domestic;
    if (x.domestic)
        return std::tie(x.area, x.prefix, x.suffix) < std::tie(y.area, y.prefix, y.suffix);
    return std::tie(x.group, x.suffix) < std::tie(y.group, y.suffix);
}
