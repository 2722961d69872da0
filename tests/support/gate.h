#pragma once

#include <QTimer>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <chrono>
#include <memory>

namespace testsupport {

// Holds a fake's answer back until the test opens it, so a test decides the
// order in which overlapping requests are answered.
class Gate {
public:
    Gate() {
        _timer.setSingleShot(true);
        // Armed, so a waiter suspends until open() fires it.
        _timer.start(std::chrono::hours(24));
    }
    // Every waiter resumes on the next turn of the event loop.
    void open() {
        if (_open) return;
        _open = true;
        _timer.start(0);
    }
    bool isOpen() const { return _open; }

    static std::shared_ptr<Gate> make() { return std::make_shared<Gate>(); }

private:
    friend QCoro::Task<void> passThrough(std::shared_ptr<Gate> gate);
    QTimer _timer;
    bool _open = false;
};

// Waits until the gate is open; at once when there is none or it already fired.
inline QCoro::Task<void> passThrough(std::shared_ptr<Gate> gate) {
    if (gate && gate->_timer.isActive()) co_await gate->_timer;
}

} // namespace testsupport
