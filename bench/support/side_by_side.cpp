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
    // One unmeasured round, so that neither pays for first use (caches,
    // connections, lazily built tables).
    subject();
    baseline();
    std::vector<double> subjects, baselines, ratios;
    bool subjectFirst = true;
    for (auto _ : state) {
        double s = 0, b = 0;
        if (subjectFirst) {
            s = secondsOf(subject);
            b = secondsOf(baseline);
        } else {
            b = secondsOf(baseline);
            s = secondsOf(subject);
        }
        subjectFirst = !subjectFirst;
        state.SetIterationTime(s);
        subjects.push_back(s);
        baselines.push_back(b);
        ratios.push_back(s / b);
    }
    if (ratios.empty()) return;
    state.counters["subject_ms"] = median(subjects) * 1e3;
    state.counters["baseline_ms"] = median(baselines) * 1e3;
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_lo"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_hi"] = *std::max_element(ratios.begin(), ratios.end());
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
