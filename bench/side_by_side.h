#pragma once

// A ratio measured side by side: subject and baseline run once each per
// iteration, in an order that swaps from one round to the next, so that both
// see the same machine. Wall time.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One row of measures per run.
using Measures = std::vector<double>;

namespace detail {
// The rounds: subject and baseline once each, the one going first swapping
// from one round to the next.
inline void rounds(benchmark::State &state, const std::function<Measures()> &subject,
                   const std::function<Measures()> &baseline, std::vector<Measures> &ours,
                   std::vector<Measures> &theirs) {
    bool subjectFirst = true;
    for (auto _ : state) {
        if (subjectFirst) {
            ours.push_back(subject());
            theirs.push_back(baseline());
        } else {
            theirs.push_back(baseline());
            ours.push_back(subject());
        }
        subjectFirst = !subjectFirst;
    }
}

// <prefix>ratio_median, _min and _max over the rounds, and the two medians.
inline void report(benchmark::State &state, const std::string &prefix, const std::string &ourKey,
                   const std::string &theirKey, const std::vector<double> &ours,
                   const std::vector<double> &theirs) {
    if (ours.empty()) return;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i] / theirs[i]);
    state.counters[prefix + "ratio_median"] = median(ratios);
    state.counters[prefix + "ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters[prefix + "ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters[ourKey] = median(ours);
    state.counters[theirKey] = median(theirs);
}
} // namespace detail

// The same for sides that time themselves, in milliseconds, leaving their own
// set-up and tidying out of the time.
inline void sideBySideTimed(benchmark::State &state, const std::string &subjectName,
                            const std::function<double()> &subject, const std::string &baselineName,
                            const std::function<double()> &baseline) {
    std::vector<Measures> ours, theirs;
    detail::rounds(
        state, [&] { return Measures{subject()}; }, [&] { return Measures{baseline()}; }, ours,
        theirs);
    std::vector<double> a, b;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        a.push_back(ours[i][0]);
        b.push_back(theirs[i][0]);
    }
    detail::report(state, "", subjectName + "_ms_median", baselineName + "_ms_median", a, b);
}

// Sets the counters ratio_median, ratio_min and ratio_max (subject ÷
// baseline, one ratio per round), <subject>_ms_median and <baseline>_ms_median.
inline void sideBySide(benchmark::State &state, const std::string &subjectName,
                       const std::function<void()> &subject, const std::string &baselineName,
                       const std::function<void()> &baseline) {
    const auto timed = [](const std::function<void()> &run) {
        return [&run] {
            QElapsedTimer t;
            t.start();
            run();
            return double(t.nsecsElapsed()) / 1e6;
        };
    };
    sideBySideTimed(state, subjectName, timed(subject), baselineName, timed(baseline));
}

// The same for runs that measure themselves (a program started and watched
// from outside): each run returns its measures in the order of `names`, or
// none when it failed, which ends the benchmark with an error. For each
// measure: <name>_ratio_median, _ratio_min, _ratio_max, and
// <name>_<subject>_median and <name>_<baseline>_median.
inline void sideBySide(benchmark::State &state, const std::vector<std::string> &names,
                       const std::string &subjectName, const std::function<Measures()> &subject,
                       const std::string &baselineName, const std::function<Measures()> &baseline) {
    std::vector<Measures> ours, theirs;
    detail::rounds(state, subject, baseline, ours, theirs);
    for (std::size_t r = 0; r < ours.size(); ++r) {
        if (ours[r].size() < names.size() || theirs[r].size() < names.size()) {
            state.SkipWithError("a run gave no measures");
            return;
        }
    }
    for (std::size_t m = 0; m < names.size(); ++m) {
        std::vector<double> a, b;
        for (std::size_t r = 0; r < ours.size(); ++r) {
            a.push_back(ours[r][m]);
            b.push_back(theirs[r][m]);
        }
        detail::report(state, names[m] + "_", names[m] + "_" + subjectName + "_median",
                       names[m] + "_" + baselineName + "_median", a, b);
    }
}

} // namespace bench
