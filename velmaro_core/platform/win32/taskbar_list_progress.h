#pragma once

#include "velmaro_core/platform/taskbar_progress.h"

struct ITaskbarList3;

namespace velmaro {

// The taskbar button's progress through the shell's ITaskbarList3. Calls
// made while the shell has no taskbar (or no button for the window yet) are
// dropped: the progress is a courtesy, never a reason to fail.
class TaskbarListProgress : public TaskbarProgress {
public:
    explicit TaskbarListProgress(std::function<quintptr()> nativeWindow);
    ~TaskbarListProgress() override;
    TaskbarListProgress(const TaskbarListProgress &) = delete;
    TaskbarListProgress &operator=(const TaskbarListProgress &) = delete;

    void setState(State state) override;
    void setValue(qint64 completed, qint64 total) override;

private:
    std::function<quintptr()> _window;
    ITaskbarList3 *_taskbar = nullptr;
};

} // namespace velmaro
