#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace uikit {

// A result that arrives once and that coroutines await without a nested
// event loop. Waiters resume from the event loop, never inside complete(),
// so the object that completed may be deleted right after.
template <typename T> class Completion {
    struct State {
        std::optional<T> value;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    Completion() : _state(std::make_shared<State>()) {}

    bool isDone() const { return _state->value.has_value(); }

    // The first value wins; later calls do nothing.
    void complete(T value) {
        if (_state->value) return;
        _state->value = std::move(value);
        auto waiters = std::exchange(_state->waiters, {});
        for (auto h : waiters)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        T await_resume() { return *state->value; }
    };
    // co_await completion.wait(). The awaiter shares the state, so it may
    // outlive the object that handed it out.
    Awaiter wait() const { return Awaiter{_state}; }

private:
    std::shared_ptr<State> _state;
};

} // namespace uikit
