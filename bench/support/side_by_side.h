#pragma once

#include <benchmark/benchmark.h>

#include <functional>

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

// Runs at the end of the benchmark program, before its application object
// goes: removes what a benchmark set up once (servers, temporary folders).
void atEnd(std::function<void()> cleanUp);
// What the benchmark main calls after the last benchmark.
void runCleanUps();

} // namespace benchsupport
