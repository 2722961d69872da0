// The one main of every benchmark program.
#include "bench/support/side_by_side.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <ctime>

int main(int argc, char **argv) {
    // The gym's zone, whatever the shell says: local-time conversions are part
    // of what is measured, and without TZ glibc reads the zone file again at
    // every one of them.
    qputenv("TZ", "Europe/Rome");
    tzset();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchsupport::runCleanUps();
    return 0;
}
