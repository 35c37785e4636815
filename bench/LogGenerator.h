#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/QsoRecord.h"

// A log as an operator's twenty years of contacts look: about 60,000 Japanese call signs, of
// which 500 busy stations (club stations, contest regulars) take a fifth of the QSOs, the busiest
// about 1,000 of a million; dates in order from 2006 on; every band and the common modes; JCC
// and JCG codes, Japanese names and places; a tenth of the QSOs with portable stations. The same
// seed and row count give the same log.
class CLogGenerator {
public:
    static constexpr int kCallCount = 60000;
    static constexpr int kBusyCount = 500;

    // rows: how many QSOs the log will have, which spreads their dates over twenty years; QSOs
    // asked for beyond it go on in the same steps.
    explicit CLogGenerator(long rows = 1000000, std::uint32_t seed = 20261220)
        : m_rng(seed),
          m_minutesPerQso(kTwentyYearsMinutes / static_cast<double>(std::max(1L, rows))) {
        MakeCalls();
        // Busy station k (0 the busiest) is worked in proportion to (k + 1)^-0.18: at a million
        // QSOs the busiest has about 1,000 and the 500th about 330.
        std::vector<double> weights;
        for (int k = 0; k < kBusyCount; ++k) weights.push_back(std::pow(k + 1.0, -0.18));
        m_busy = std::discrete_distribution<int>(weights.begin(), weights.end());
    }

    CQsoRecord Next() {
        CQsoRecord r;
        r.CALL = Pick(5) == 0 ? m_calls[static_cast<std::size_t>(m_busy(m_rng))]
                              : m_calls[kBusyCount + Pick(m_calls.size() - kBusyCount)];
        ++m_counts[r.CALL];
        if (Pick(10) == 0) r.PTBL = std::to_string(Pick(10));
        // One QSO every few minutes from 2006-01-01 on, each at or after the one before.
        const double minutes = m_minutesPerQso * static_cast<double>(m_made++);
        r.DATE = COrvDateTime(kStartDays + std::floor(minutes) / 1440.0);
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
        if (!r.PTBL.empty()) r.REM1 = "移動運用";
        return r;
    }

    // Every call sign; the first kBusyCount are the busy stations, the busiest first.
    const std::vector<std::string>& Calls() const { return m_calls; }
    const std::string& BusiestCall() const { return m_calls.front(); }
    // How many of the QSOs made so far went to a call.
    int Count(const std::string& call) const {
        const auto found = m_counts.find(call);
        return found == m_counts.end() ? 0 : found->second;
    }
    // Calls of quiet stations with QSOs in the log, spread over the whole list, as many as
    // asked for (fewer when the log is small).
    std::vector<std::string> QuietCalls(std::size_t wanted) const {
        std::vector<std::string> calls;
        const std::size_t step = std::max<std::size_t>(1, (m_calls.size() - kBusyCount) / wanted);
        for (std::size_t i = kBusyCount; i < m_calls.size() && calls.size() < wanted; i += step)
            if (Count(m_calls[i]) > 0) calls.push_back(m_calls[i]);
        return calls;
    }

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
    static constexpr double kTwentyYearsMinutes = 20 * 365.25 * 1440;
    static constexpr double kStartDays = 38718;  // 2006-01-01

    struct Band {
        double low;
        double width;
    };
    // 135 kHz to 10 GHz, as Japanese stations may use them.
    static constexpr Band kBands[] = {
        {0.1357, 0.0021}, {0.472, 0.007}, {1.81, 0.015},  {1.9075, 0.005}, {3.5, 0.2},
        {3.8, 0.2},       {7.0, 0.2},     {10.1, 0.05},   {14.0, 0.35},    {18.068, 0.1},
        {21.0, 0.45},     {24.89, 0.1},   {28.0, 1.7},    {50.0, 4.0},     {144.0, 2.0},
        {430.0, 10.0},    {1260.0, 40.0}, {2400.0, 50.0}, {5650.0, 200.0}, {10100.0, 100.0}};
    static constexpr const char* kModes[] = {"A3J", "A3J", "A1", "A1",   "F3",    "FT8",
                                             "FT8", "FT4", "A3", "RTTY", "PSK31", "F1"};
    static constexpr const char* kNames[] = {"太郎", "花子", "Ken",    "一郎", "Hiro",
                                             "和子", "ｹﾝｼﾞ", "美智子", "Taka", ""};
    static constexpr const char* kPlaces[] = {"東京都千代田区", "大阪府大阪市", "札幌市",
                                              "Naha",           "横浜市港北区", "福岡県",
                                              "名古屋市中区",   "仙台市青葉区", ""};

    void MakeCalls() {
        static constexpr const char* prefixes[] = {"JA", "JR", "JH", "JE", "JF", "JG", "JI",
                                                   "JJ", "JK", "JL", "JM", "JN", "JO", "JP",
                                                   "JQ", "JS", "7K", "7L", "7M", "7N", "8J"};
        std::unordered_map<std::string, bool> made;
        m_calls.reserve(kCallCount);
        while (m_calls.size() < static_cast<std::size_t>(kCallCount)) {
            std::string call = prefixes[Pick(std::size(prefixes))];
            call += static_cast<char>('0' + Pick(10));
            const std::size_t letters = 2 + Pick(2);
            for (std::size_t k = 0; k < letters; ++k) call += static_cast<char>('A' + Pick(26));
            if (!made.emplace(call, true).second) continue;
            m_calls.push_back(call);
        }
    }

    double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_rng); }

    std::mt19937 m_rng;
    double m_minutesPerQso;
    long m_made = 0;
    std::vector<std::string> m_calls;
    std::discrete_distribution<int> m_busy;
    std::unordered_map<std::string, int> m_counts;
};
