#include "bench/support/side_by_side.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace benchsupport {

namespace {

double secondsOf(const std::function<void()> &run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

void sideBySide(benchmark::State &state, const std::function<void()> &subject,
                const std::function<void()> &baseline) {
    const auto timed = [](const std::function<void()> &run) {
        return [&run] { return Measures{secondsOf(run)}; };
    };
    sideBySide(state, {"time"}, timed(subject), timed(baseline));
    // Under the names every benchmark reports.
    auto &counters = state.counters;
    if (!counters.count("time_ratio")) return;
    counters["subject_ms"] = counters["time_subject"] * 1e3;
    counters["baseline_ms"] = counters["time_baseline"] * 1e3;
    for (const char *suffix : {"", "_lo", "_hi"})
        counters[std::string("ratio") + suffix] = counters[std::string("time_ratio") + suffix];
    for (const char *name :
         {"time_subject", "time_baseline", "time_ratio", "time_ratio_lo", "time_ratio_hi"})
        counters.erase(name);
}

void sideBySide(benchmark::State &state, const std::vector<std::string> &names,
                const std::function<Measures()> &subject,
                const std::function<Measures()> &baseline) {
    // One unmeasured round, so that neither pays for first use (caches,
    // connections, lazily built tables).
    subject();
    baseline();
    std::vector<std::vector<double>> subjects(names.size()), baselines(names.size()),
        ratios(names.size());
    bool subjectFirst = true;
    for (auto _ : state) {
        Measures s, b;
        if (subjectFirst) {
            s = subject();
            b = baseline();
        } else {
            b = baseline();
            s = subject();
        }
        subjectFirst = !subjectFirst;
        if (s.size() < names.size() || b.size() < names.size()) {
            state.SkipWithError("a run gave no measures");
            return;
        }
        state.SetIterationTime(s[0]);
        for (size_t i = 0; i < names.size(); ++i) {
            subjects[i].push_back(s[i]);
            baselines[i].push_back(b[i]);
            ratios[i].push_back(s[i] / b[i]);
        }
    }
    if (names.empty() || ratios[0].empty()) return;
    for (size_t i = 0; i < names.size(); ++i) {
        state.counters[names[i] + "_subject"] = median(subjects[i]);
        state.counters[names[i] + "_baseline"] = median(baselines[i]);
        state.counters[names[i] + "_ratio"] = median(ratios[i]);
        state.counters[names[i] + "_ratio_lo"] =
            *std::min_element(ratios[i].begin(), ratios[i].end());
        state.counters[names[i] + "_ratio_hi"] =
            *std::max_element(ratios[i].begin(), ratios[i].end());
    }
}

namespace {
std::vector<std::function<void()>> &cleanUps() {
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

void atEnd(std::function<void()> cleanUp) { cleanUps().push_back(std::move(cleanUp)); }

void runCleanUps() {
    auto &list = cleanUps();
    while (!list.empty()) {
        auto last = std::move(list.back());
        list.pop_back();
        last();
    }
}

} // namespace benchsupport
