// The shared main of the benchmark programs that have none of their own.
#include "bench/support/bench_main.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

namespace benchsupport {

namespace {
std::vector<std::function<void()>> &cleanUps() {
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

void atEnd(std::function<void()> cleanUp) { cleanUps().push_back(std::move(cleanUp)); }

} // namespace benchsupport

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
    auto &list = benchsupport::cleanUps();
    while (!list.empty()) {
        auto last = std::move(list.back());
        list.pop_back();
        last();
    }
    return 0;
}
