// What a benchmark program removes at its end, before its application object.
#include "bench/support/bench_main.h"

#include <QByteArray>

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

void runCleanUps() {
    auto &list = cleanUps();
    while (!list.empty()) {
        auto last = std::move(list.back());
        list.pop_back();
        last();
    }
}

void useGymZone() {
    // Local-time conversions are part of what is measured, and without TZ
    // glibc reads the zone file again at every one of them.
    qputenv("TZ", "Europe/Rome");
    tzset();
}

} // namespace benchsupport
