#pragma once

#include <functional>

namespace benchsupport {

// The main of a benchmark program on widgets: the gym's zone, an offscreen
// application with the kit's animations off and `style` applied (the kit's
// own look when empty), the benchmarks, then what atEnd was given.
int runWidgetBenchmarks(int argc, char **argv, const std::function<void()> &style = {});

} // namespace benchsupport
