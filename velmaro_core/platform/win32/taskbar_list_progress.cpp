#include "velmaro_core/platform/win32/taskbar_list_progress.h"

#include <windows.h>

#include <shobjidl.h>

namespace velmaro {

TaskbarListProgress::TaskbarListProgress(std::function<quintptr()> nativeWindow)
    : _window(std::move(nativeWindow)) {
    // COM is already apartment-threaded on the UI thread (the runner's doing).
    ITaskbarList3 *taskbar = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&taskbar))))
        return;
    if (FAILED(taskbar->HrInit())) {
        taskbar->Release();
        return;
    }
    _taskbar = taskbar;
}

TaskbarListProgress::~TaskbarListProgress() {
    if (_taskbar) _taskbar->Release();
}

void TaskbarListProgress::setState(State state) {
    if (!_taskbar) return;
    // The enum's numbers are TBPFLAG's.
    _taskbar->SetProgressState(reinterpret_cast<HWND>(_window()), static_cast<TBPFLAG>(state));
}

void TaskbarListProgress::setValue(qint64 completed, qint64 total) {
    if (!_taskbar || completed < 0 || total <= 0) return;
    _taskbar->SetProgressValue(reinterpret_cast<HWND>(_window()), ULONGLONG(completed),
                               ULONGLONG(total));
}

} // namespace velmaro
