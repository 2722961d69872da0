#include "velmaro_core/platform/taskbar_progress.h"

#ifdef Q_OS_WIN
#include "velmaro_core/platform/win32/taskbar_list_progress.h"
#endif

namespace velmaro {

std::unique_ptr<TaskbarProgress>
TaskbarProgress::forWindow(std::function<quintptr()> nativeWindow) {
#ifdef Q_OS_WIN
    return std::make_unique<TaskbarListProgress>(std::move(nativeWindow));
#else
    Q_UNUSED(nativeWindow);
    return std::make_unique<RecordingTaskbarProgress>();
#endif
}

} // namespace velmaro
