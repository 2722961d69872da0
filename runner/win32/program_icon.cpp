#include "runner/win32/program_icon.h"

#include "runner/program_identity.h"

namespace runner::win32 {

namespace {
HICON loadIcon(int width, int height) {
    // Shared: the system keeps the icon for the process's whole life.
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                         MAKEINTRESOURCEW(PROGRAM_ICON_RESOURCE), IMAGE_ICON, width,
                                         height, LR_SHARED));
}
} // namespace

bool SetProgramIcon(HWND window) {
    const HICON bigIcon = loadIcon(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    const HICON smallIcon = loadIcon(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    if (bigIcon == nullptr || smallIcon == nullptr) return false;
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    return true;
}

} // namespace runner::win32
