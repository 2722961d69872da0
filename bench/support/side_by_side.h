#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace benchsupport {

// Measures a ratio in one run: each iteration of the benchmark is one round
// that times one run of the subject and one of the baseline (wall time),
// taking turns at going first, so that a change of load on the machine moves
// both alike. Reports the medians of both in milliseconds, the median of the
// per-round ratio subject/baseline and its spread (lowest and highest round).
// Register with ->Iterations(rounds)->UseManualTime(): the time column is then
// the subject's.
void sideBySide(benchmark::State &state, const std::function<void()> &subject,
                const std::function<void()> &baseline);

// The same for runs that measure themselves (a program started and watched
// from outside): each call returns its measures in the order of `names`, the
// first one its time in seconds. For each measure the counters
// <name>_subject and <name>_baseline (medians) and <name>_ratio, _ratio_lo
// and _ratio_hi are reported.
using Measures = std::vector<double>;
void sideBySide(benchmark::State &state, const std::vector<std::string> &names,
                const std::function<Measures()> &subject,
                const std::function<Measures()> &baseline);

// Runs at the end of the benchmark program, before its application object
// goes: removes what a benchmark set up once (servers, temporary folders).
void atEnd(std::function<void()> cleanUp);
// What the benchmark main calls after the last benchmark.
void runCleanUps();

} // namespace benchsupport
