#pragma once

#include <windows.h>

#include <dwmapi.h>

#include <optional>

// The window frame in the user's app theme: dark when the user's apps are.
namespace runner::win32 {

// How a window attribute is set: the desktop window manager's
// DwmSetWindowAttribute, or a stand-in that records the calls.
using SetWindowAttribute = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);

// The desktop window manager's attribute for a dark frame.
constexpr DWORD kImmersiveDarkModeAttribute = 20;

// The user's "AppsUseLightTheme" registry value; none when it cannot be read
// as a 32-bit number.
std::optional<DWORD> AppsUseLightTheme();

// Sets the window's dark-frame attribute on when the user's apps use the dark
// theme (value 0), off for any other value; leaves the frame as it is when the
// value cannot be read.
void UpdateTheme(HWND window, SetWindowAttribute set = &DwmSetWindowAttribute);

// Whether the message tells that the system's colours, and so perhaps the
// theme, have changed.
bool IsThemeChangeMessage(UINT message);

} // namespace runner::win32
