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

// Sets the counters ratio_median, ratio_min and ratio_max (subject ÷
// baseline, one ratio per round), <subject>_ms_median and <baseline>_ms_median.
inline void sideBySide(benchmark::State &state, const std::string &subjectName,
                       const std::function<void()> &subject, const std::string &baselineName,
                       const std::function<void()> &baseline) {
    std::vector<double> ours, theirs, ratios;
    bool subjectFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        for (int turn = 0; turn < 2; ++turn) {
            QElapsedTimer t;
            t.start();
            if ((turn == 0) == subjectFirst) {
                subject();
                a = double(t.nsecsElapsed()) / 1e6;
            } else {
                baseline();
                b = double(t.nsecsElapsed()) / 1e6;
            }
        }
        subjectFirst = !subjectFirst;
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
    }
    state.counters["ratio_median"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters[subjectName + "_ms_median"] = median(ours);
    state.counters[baselineName + "_ms_median"] = median(theirs);
}

} // namespace bench
