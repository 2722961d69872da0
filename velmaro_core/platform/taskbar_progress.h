#pragma once

#include <QList>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace velmaro {

// The progress shown on a window's taskbar button. On Windows it is the
// taskbar's own progress; elsewhere there is no such thing and the calls are
// only recorded.
class TaskbarProgress {
public:
    // The mode numbers of the Windows taskbar's progress states.
    enum class State { none = 0, indeterminate = 1, normal = 2, error = 4 };

    // One call, as recorded.
    struct Call {
        enum class Kind { state, value };
        Kind kind = Kind::state;
        State state = State::none;
        qint64 completed = 0;
        qint64 total = 0;

        static Call ofState(State s) { return {Kind::state, s, 0, 0}; }
        static Call ofValue(qint64 completed, qint64 total) {
            return {Kind::value, State::none, completed, total};
        }
        bool operator==(const Call &) const = default;
    };

    virtual ~TaskbarProgress() = default;

    virtual void setState(State state) = 0;
    virtual void setValue(qint64 completed, qint64 total) = 0;

    // The progress of a top-level window's button. The window's native handle
    // is asked for at each call, so the window may be made after this.
    static std::unique_ptr<TaskbarProgress> forWindow(std::function<quintptr()> nativeWindow);
};

// Keeps every call and does nothing else: the taskbar progress off Windows,
// and what tests look at.
class RecordingTaskbarProgress : public TaskbarProgress {
public:
    void setState(State state) override { _calls.append(Call::ofState(state)); }
    void setValue(qint64 completed, qint64 total) override {
        _calls.append(Call::ofValue(completed, total));
    }

    const QList<Call> &calls() const { return _calls; }
    void clear() { _calls.clear(); }

private:
    QList<Call> _calls;
};

} // namespace velmaro
