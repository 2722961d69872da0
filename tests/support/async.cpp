#include "tests/support/async.h"

#include <QElapsedTimer>

namespace testsupport {

bool waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds bound) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > bound.count()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void spin(std::chrono::milliseconds duration) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

} // namespace testsupport
