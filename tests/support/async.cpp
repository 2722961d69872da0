#include "tests/support/async.h"

#include <QElapsedTimer>
#include <QProcess>

namespace testsupport {

namespace {
// Runs the events that come, sleeping in between, until done() holds (checked
// once per round, as it may change what it checks) or the bound passes. A
// wait that polled the loop would keep a core busy, and a busy machine slows
// every other test. The tick wakes the loop for what no event announces (a
// file, a process).
bool runEventsUntil(std::chrono::milliseconds bound, const std::function<bool()> &done) {
    QElapsedTimer since;
    since.start();
    QTimer tick;
    tick.start(10);
    for (;;) {
        if (done()) return true;
        if (since.elapsed() > bound.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}
} // namespace

bool waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds bound) {
    return runEventsUntil(bound, pred);
}

void spin(std::chrono::milliseconds duration) {
    runEventsUntil(duration, [] { return false; });
}

bool waitForExit(QProcess &process, std::chrono::milliseconds bound) {
    if (process.state() == QProcess::NotRunning) return true;
    return waitUntil([&] { return process.state() == QProcess::NotRunning; }, bound);
}

} // namespace testsupport
