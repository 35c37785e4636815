#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "store/QsoRecord.h"

// Realistic QSO rows for benchmarks: Japanese call signs, twenty years of dates, frequencies on
// every band, JCC/JCG codes, names and places. The same seed gives the same log.
class CLogGenerator {
public:
    explicit CLogGenerator(std::uint32_t seed = 20261220) : m_rng(seed) { MakeCalls(); }

    CQsoRecord Next() {
        CQsoRecord r;
        r.CALL = m_calls[Pick(m_calls.size())];
        if (Pick(10) == 0) r.PTBL = std::to_string(Pick(10));
        // Twenty years, 2006 to 2025, any minute.
        const int year = 2006 + static_cast<int>(Pick(20));
        const int month = 1 + static_cast<int>(Pick(12));
        const int day = 1 + static_cast<int>(Pick(28));
        r.DATE = COrvDateTime(year, month, day, static_cast<int>(Pick(24)),
                              static_cast<int>(Pick(60)), 0);
        r.HIS = Pick(3) == 0 ? "599" : "59";
        r.MY = Pick(2) == 0 ? "59" : "57";
        const Band& band = kBands[Pick(std::size(kBands))];
        char freq[32];
        std::snprintf(freq, sizeof freq, "%.3f", band.low + band.width * Uniform());
        r.FREQ = freq;
        r.MODE = kModes[Pick(std::size(kModes))];
        char gl[8];
        std::snprintf(gl, sizeof gl, "PM%02u", static_cast<unsigned>(Pick(100)));
        r.GL = gl;
        r.CODE = Code();
        r.NAME = kNames[Pick(std::size(kNames))];
        r.QTH = kPlaces[Pick(std::size(kPlaces))];
        r.QSL = "J";
        r.SEND = Pick(2) == 0 ? "*" : "";
        r.RCV = Pick(3) == 0 ? "*" : "";
        if (Pick(4) == 0) r.REM1 = "移動運用";
        return r;
    }

    const std::vector<std::string>& Calls() const { return m_calls; }

    std::string Code() {
        char code[16];
        if (Pick(2) == 0) {
            std::snprintf(code, sizeof code, "%02u%02u", 1 + static_cast<unsigned>(Pick(47)),
                          1 + static_cast<unsigned>(Pick(30)));  // JCC
        } else {
            std::snprintf(code, sizeof code, "%02u%03u%c", 1 + static_cast<unsigned>(Pick(47)),
                          1 + static_cast<unsigned>(Pick(20)),
                          Pick(3) == 0 ? static_cast<char>('A' + Pick(6)) : '\0');  // JCG
        }
        return code;
    }

    std::size_t Pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_rng);
    }

private:
    struct Band {
        double low;
        double width;
    };
    static constexpr Band kBands[] = {
        {1.81, 0.09},    {3.5, 0.2},      {3.7, 0.1},    {7.0, 0.2},     {10.1, 0.05},
        {14.0, 0.35},    {18.068, 0.1},   {21.0, 0.45},  {24.89, 0.1},   {28.0, 1.7},
        {50.0, 4.0},     {144.0, 2.0},    {430.0, 10.0}, {1260.0, 40.0}, {2400.0, 50.0},
        {5650.0, 200.0}, {10100.0, 100.0}};
    static constexpr const char* kModes[] = {"A3J", "F3", "A1", "FT8", "RTTY", "A3"};
    static constexpr const char* kNames[] = {"太郎", "花子", "Ken", "一郎", "Hiro", "和子", ""};
    static constexpr const char* kPlaces[] = {"東京都千代田区", "大阪府大阪市", "札幌市", "Naha",
                                              "横浜市港北区",   "福岡県",       ""};

    void MakeCalls() {
        static constexpr const char* prefixes[] = {"JA", "JR", "JH", "JE", "JF", "JG", "JI",
                                                   "JJ", "JK", "JL", "JM", "JN", "JO", "JP",
                                                   "JQ", "JS", "7K", "7L", "7M", "7N", "8J"};
        m_calls.reserve(60000);
        for (int i = 0; i < 60000; ++i) {
            std::string call = prefixes[Pick(std::size(prefixes))];
            call += static_cast<char>('0' + Pick(10));
            const std::size_t letters = 2 + Pick(2);
            for (std::size_t k = 0; k < letters; ++k) call += static_cast<char>('A' + Pick(26));
            m_calls.push_back(call);
        }
    }

    double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_rng); }

    std::mt19937 m_rng;
    std::vector<std::string> m_calls;
};
