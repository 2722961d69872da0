#include "bench/support/widgets_main.h"

#include "bench/support/bench_main.h"
#include "ui_kit/initialize.h"
#include "ui_kit/theme/animations.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace benchsupport {

int runWidgetBenchmarks(int argc, char **argv, const std::function<void()> &style) {
    useGymZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    uikit::setAnimationsEnabled(false);
    if (style)
        style();
    else
        uikit::initialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    runCleanUps();
    return 0;
}

} // namespace benchsupport
