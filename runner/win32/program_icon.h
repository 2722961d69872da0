#pragma once

#include <windows.h>

namespace runner::win32 {

// Gives the window the executable's icon (resource 101) in the title bar,
// the taskbar and the task switcher. False when the executable has none.
bool SetProgramIcon(HWND window);

} // namespace runner::win32
