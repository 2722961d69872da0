#pragma once

#include <windows.h>

#include <vector>

// The window's size on monitors of any DPI: the program declares itself
// per-monitor aware in its manifest, so it scales its own pixels.
namespace runner::win32 {

// The DPI of the monitor nearest to the point, divided by 96.
double ScaleFactorForPoint(POINT point);

// The rectangle at origin × scale with size × scale, each product truncated.
RECT ScaledWindowRect(POINT origin, SIZE size, double scale);

// The first rectangle of the program's window, scaled for the monitor it
// stands on.
RECT InitialWindowRect();

// While it lives, every top-level window this thread creates gets non-client
// DPI scaling (frame, title bar, menus), where the system offers it: the call
// must come with the window's non-client creation, which the toolkit's own
// window procedure handles.
class NonClientDpiScaling {
public:
    NonClientDpiScaling();
    ~NonClientDpiScaling();
    NonClientDpiScaling(const NonClientDpiScaling &) = delete;
    NonClientDpiScaling &operator=(const NonClientDpiScaling &) = delete;

    // Whether User32 offers EnableNonClientDpiScaling (Windows 10 1607 on).
    bool offered() const { return _enable != nullptr; }
    // Whether it was asked for this window.
    bool covered(HWND window) const;

private:
    static LRESULT CALLBACK onMessage(int code, WPARAM wparam, LPARAM lparam);

    using Enable = BOOL(WINAPI *)(HWND);
    Enable _enable = nullptr;
    HHOOK _hook = nullptr;
    std::vector<HWND> _windows;
};

} // namespace runner::win32
