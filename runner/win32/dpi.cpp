#include "runner/win32/dpi.h"

#include "runner/initial_window.h"

#include <algorithm>

namespace runner::win32 {

namespace {

constexpr double kBaseDpi = 96.0;

// Shcore's GetDpiForMonitor exists from Windows 8.1; before it every monitor
// has the system's DPI.
UINT monitorDpi(HMONITOR monitor) {
    using GetDpiForMonitor = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
    constexpr int kEffectiveDpi = 0;
    if (HMODULE shcore = LoadLibraryW(L"Shcore.dll")) {
        auto get = reinterpret_cast<GetDpiForMonitor>(
            reinterpret_cast<void *>(GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT x = 0, y = 0;
        const bool read = get && SUCCEEDED(get(monitor, kEffectiveDpi, &x, &y));
        FreeLibrary(shcore);
        if (read && x > 0) return x;
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? UINT(dpi) : UINT(kBaseDpi);
}

NonClientDpiScaling *active = nullptr;

} // namespace

double ScaleFactorForPoint(POINT point) {
    return monitorDpi(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST)) / kBaseDpi;
}

RECT ScaledWindowRect(POINT origin, SIZE size, double scale) {
    const LONG left = LONG(origin.x * scale);
    const LONG top = LONG(origin.y * scale);
    return RECT{left, top, left + LONG(size.cx * scale), top + LONG(size.cy * scale)};
}

RECT InitialWindowRect() {
    const POINT origin{InitialWindow::x, InitialWindow::y};
    return ScaledWindowRect(origin, SIZE{InitialWindow::width, InitialWindow::height},
                            ScaleFactorForPoint(origin));
}

NonClientDpiScaling::NonClientDpiScaling() {
    if (HMODULE user32 = GetModuleHandleW(L"User32.dll"))
        _enable = reinterpret_cast<Enable>(
            reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (_enable == nullptr || active != nullptr) return;
    // Sent messages reach this hook before the window procedure sees them.
    _hook = SetWindowsHookExW(WH_CALLWNDPROC, &NonClientDpiScaling::onMessage, nullptr,
                              GetCurrentThreadId());
    if (_hook) active = this;
}

NonClientDpiScaling::~NonClientDpiScaling() {
    if (_hook == nullptr) return;
    UnhookWindowsHookEx(_hook);
    active = nullptr;
}

bool NonClientDpiScaling::covered(HWND window) const {
    return std::find(_windows.begin(), _windows.end(), window) != _windows.end();
}

LRESULT CALLBACK NonClientDpiScaling::onMessage(int code, WPARAM wparam, LPARAM lparam) {
    const auto *message = reinterpret_cast<const CWPSTRUCT *>(lparam);
    if (code == HC_ACTION && active && message->message == WM_NCCREATE) {
        const auto *creation = reinterpret_cast<const CREATESTRUCTW *>(message->lParam);
        if ((creation->style & WS_CHILD) == 0) {
            active->_enable(message->hwnd);
            active->_windows.push_back(message->hwnd);
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

} // namespace runner::win32
