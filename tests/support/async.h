#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

class QProcess;

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace testsupport {

struct TimeoutError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace detail {
template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};
template <> struct Outcome<void> {
    std::exception_ptr error;
    bool done = false;
};

template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out,
                        std::shared_ptr<QEventLoop> loop) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            out->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
    loop->quit();
}
} // namespace detail

// Runs a task on the event loop until it finishes or the time bound passes.
// Returns its value or rethrows its exception; throws TimeoutError on time-out.
// (QCoro::waitFor hangs when the task throws, so tests use this instead.)
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds bound = std::chrono::seconds(15)) {
    auto loop = std::make_shared<QEventLoop>();
    auto out = std::make_shared<detail::Outcome<T>>();
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, loop.get(), &QEventLoop::quit);
    timer.start(bound);
    // The driver may outlive this call after a time-out, so it shares ownership.
    auto driver = detail::drive(std::move(task), out, loop);
    if (!out->done) loop->exec();
    if (!out->done) {
        throw TimeoutError("task did not finish in time");
    }
    if (out->error) std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<T>) return std::move(*out->value);
}

// Spins the event loop until pred() holds or the bound passes; returns pred().
bool waitUntil(const std::function<bool()> &pred,
               std::chrono::milliseconds bound = std::chrono::seconds(10));

// Spins the event loop for the given time.
void spin(std::chrono::milliseconds duration);

// Spins the event loop until the process has ended or the bound passes;
// returns whether it ended. Unlike QProcess::waitForFinished, the test's own
// servers keep answering meanwhile.
bool waitForExit(QProcess &process, std::chrono::milliseconds bound = std::chrono::seconds(30));

} // namespace testsupport
