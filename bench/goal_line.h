#pragma once

// One goal line of a benchmark: "<what>: <value> <unit> (goal: at most <limit>)".
//
// A line that measures a worst gathers every sample of its sequence over at least five repeats
// of the whole sequence, and its goal is the 99th percentile of them all (nearest rank): one
// pause of the host is one sample, which falls above it once there are 100 or more, while an
// event that is slow in every repeat is in the percentile as soon as it is one sample in a
// hundred. The raw worst and each repeat's worst are printed beside it, without a goal.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

inline void goal(const char* what, double value, const char* unit, double limit, int decimals = 2)
{
    std::printf("%s: %.*f %s (goal: at most %.2f)\n", what, decimals, value, unit, limit);
}

// The fewest repeats of a sequence a worst is read from.
inline constexpr int worstRepeats = 5;

// The samples of one worst line, repeat by repeat.
class WorstSamples {
public:
    // A sample of the repeat under way.
    void add(double value)
    {
        if (m_repeats.empty())
            m_repeats.emplace_back();
        m_repeats.back().push_back(value);
    }
    // The repeat under way is complete; the next sample starts another.
    void endRepeat() { m_repeats.emplace_back(); }

    std::vector<double> all() const
    {
        std::vector<double> out;
        for (const std::vector<double>& r : m_repeats)
            out.insert(out.end(), r.begin(), r.end());
        return out;
    }
    int repeats() const
    {
        return int(std::count_if(m_repeats.begin(), m_repeats.end(), [](const auto& r) { return !r.empty(); }));
    }
    double percentile(double p) const
    {
        std::vector<double> v = all();
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const auto rank = size_t(std::ceil(p / 100.0 * double(v.size())));
        return v.at(std::clamp<size_t>(rank, 1, v.size()) - 1);
    }
    double raw() const
    {
        const std::vector<double> v = all();
        return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    }
    std::vector<double> repeatWorsts() const
    {
        std::vector<double> out;
        for (const std::vector<double>& r : m_repeats) {
            if (!r.empty())
                out.push_back(*std::max_element(r.begin(), r.end()));
        }
        return out;
    }

private:
    std::vector<std::vector<double>> m_repeats;
};

// "<what>, 99th percentile of <n> over <r> repeats: <value> <unit> (goal: at most <limit>)", then
// the raw worst and each repeat's worst on a line of their own.
inline void worstGoal(const char* what, const WorstSamples& samples, const char* unit, double limit,
                      int decimals = 2)
{
    const std::string line = std::string(what) + ", 99th percentile of " + std::to_string(samples.all().size())
        + " over " + std::to_string(samples.repeats()) + " repeats";
    goal(line.c_str(), samples.percentile(99), unit, limit, decimals);
    std::printf("  %s, raw worst: %.*f %s; each repeat's worst:", what, decimals, samples.raw(), unit);
    for (const double w : samples.repeatWorsts())
        std::printf(" %.*f", decimals, w);
    std::printf("\n");
}
