#pragma once

// The one table every benchmark prints: each figure is the median of several runs with its
// spread, beside a bare SQLite baseline that did the same work in the same run, and its goal is
// checked against the median.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// The measurements of one figure.
class CSamples {
public:
    void Add(double value) { m_values.push_back(value); }
    bool Empty() const { return m_values.empty(); }
    std::size_t Count() const { return m_values.size(); }
    double Median() const {
        if (m_values.empty()) return 0;
        std::vector<double> sorted = m_values;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t middle = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }
    double Min() const {
        return m_values.empty() ? 0 : *std::min_element(m_values.begin(), m_values.end());
    }
    double Max() const {
        return m_values.empty() ? 0 : *std::max_element(m_values.begin(), m_values.end());
    }

private:
    std::vector<double> m_values;
};

struct Figure {
    std::string name;
    std::string unit;  // "ms", "us", "s", "MB", "%"
    CSamples measured;
    // The bare baseline beside it; no name for a figure that has none (a count, a check).
    std::string baselineName;
    CSamples baseline;
    // The goals, on the median: at most limit (0: none), at most ratioLimit times the
    // baseline's median (0: none); higher is better for a rate.
    double limit = 0;
    double ratioLimit = 0;
    bool higherIsBetter = false;
    // A check the figure depends on (the rows painted were the right ones, every save stored);
    // a failed check makes the figure missed whatever its time.
    bool checked = true;
    std::string note;

    double Ratio() const {
        return baseline.Empty() || baseline.Median() == 0 ? 0
                                                          : measured.Median() / baseline.Median();
    }
    bool HasGoal() const { return limit > 0 || ratioLimit > 0 || !checked; }
    bool Met() const {
        if (!checked || measured.Empty()) return false;
        const double median = measured.Median();
        if (limit > 0 && (higherIsBetter ? median < limit : median > limit)) return false;
        if (ratioLimit > 0 && (baseline.Empty() || Ratio() > ratioLimit)) return false;
        return true;
    }
};

inline std::string Number(double value, const std::string& unit) {
    char text[64];
    const char* format = value >= 100 || value == 0 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f";
    std::snprintf(text, sizeof text, format, value);
    return unit.empty() ? text : std::string(text) + " " + unit;
}

inline std::string GoalText(const Figure& f) {
    std::string goal;
    if (f.limit > 0) goal = (f.higherIsBetter ? ">= " : "<= ") + Number(f.limit, f.unit);
    if (f.ratioLimit > 0) {
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "<= %.1fx bare", f.ratioLimit);
        goal += (goal.empty() ? "" : ", ") + std::string(ratio);
    }
    if (goal.empty() && !f.checked) goal = "checks hold";
    return goal;
}

inline const char* kTableHeader =
    "| Figure | Median | Spread (min-max, runs) | Bare baseline | Baseline median | Ratio | Goal "
    "| Met |";

// The table's rows, one a figure, under its header; scripts/bench gathers the tables of every
// benchmark into one and lines up its columns. Notes follow the table.
inline void PrintTable(const std::string& title, const std::vector<Figure>& figures) {
    std::printf("\n%s\n\n%s\n|---|---|---|---|---|---|---|---|\n", title.c_str(), kTableHeader);
    for (const Figure& f : figures) {
        const std::string spread =
            f.measured.Empty() ? "-"
                               : Number(f.measured.Min(), "") + "-" + Number(f.measured.Max(), "") +
                                     " (" + std::to_string(f.measured.Count()) + ")";
        char ratio[32] = "";
        if (!f.baseline.Empty() && f.Ratio() > 0)
            std::snprintf(ratio, sizeof ratio, "%.2fx", f.Ratio());
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", f.name.c_str(),
                    f.measured.Empty() ? "-" : Number(f.measured.Median(), f.unit).c_str(),
                    spread.c_str(), f.baselineName.empty() ? "" : f.baselineName.c_str(),
                    f.baseline.Empty() ? "" : Number(f.baseline.Median(), f.unit).c_str(), ratio,
                    GoalText(f).c_str(),
                    !f.HasGoal() ? ""
                    : f.Met()    ? "yes"
                                 : "NO");
    }
    bool notes = false;
    for (const Figure& f : figures) {
        if (f.note.empty()) continue;
        if (!notes) std::printf("\n");
        notes = true;
        std::printf("- %s: %s\n", f.name.c_str(), f.note.c_str());
    }
    std::fflush(stdout);
}

// Whether every figure with a goal met it.
inline bool AllMet(const std::vector<Figure>& figures) {
    return std::all_of(figures.begin(), figures.end(),
                       [](const Figure& f) { return !f.HasGoal() || f.Met(); });
}

}  // namespace bench
