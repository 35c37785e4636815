#pragma once

// The rows of a CODE.TXT of n codes, each unique, with readings in half-width katakana; the
// same n gives the same rows.

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "codes/CodeSet.h"

namespace bench {

// Half-width katakana, as the readings of CODE.TXT are written.
inline const char* const kKana[] = {"ｱ", "ｲ", "ｳ", "ｴ", "ｵ", "ｶ", "ｷ", "ｸ", "ｹ", "ｺ", "ｻ",
                                    "ｼ", "ｽ", "ｾ", "ｿ", "ﾀ", "ﾁ", "ﾂ", "ﾃ", "ﾄ", "ﾅ", "ﾆ",
                                    "ﾇ", "ﾈ", "ﾉ", "ﾊ", "ﾋ", "ﾌ", "ﾍ", "ﾎ", "ﾏ", "ﾐ", "ﾑ",
                                    "ﾒ", "ﾓ", "ﾔ", "ﾕ", "ﾖ", "ﾗ", "ﾘ", "ﾙ", "ﾚ", "ﾛ", "ﾜ"};
inline const char* const kTypes[] = {"市", "郡", "区", "町", "村"};

inline std::vector<CCodeRow> MakeCodes(int n) {
    std::mt19937 rng(20261220);
    const auto pick = [&rng](std::size_t count) {
        return static_cast<std::size_t>(rng() % static_cast<std::uint32_t>(count));
    };
    std::vector<CCodeRow> rows;
    for (int i = 0; i < n; ++i) {
        CCodeRow row;
        row.AREA = static_cast<std::int32_t>(pick(10));
        row.CODE = std::to_string(row.AREA == 0 ? 10 : row.AREA) + std::to_string(1000 + i);
        row.TYPE = kTypes[pick(std::size(kTypes))];
        row.KEN = "東京都";
        row.SI = "市" + std::to_string(i);
        const std::size_t letters = 3 + pick(5);
        for (std::size_t k = 0; k < letters; ++k) row.YOMI += kKana[pick(std::size(kKana))];
        if (pick(8) == 0) row.DEL = "2005/03/31";
        row.POSE = 139.7;
        row.POSN = 35.6;
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace bench
