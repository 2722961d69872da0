#include "runner/win32/theme.h"

namespace runner::win32 {

std::optional<DWORD> AppsUseLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof value;
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value;
}

void UpdateTheme(HWND window, SetWindowAttribute set) {
    const std::optional<DWORD> light = AppsUseLightTheme();
    if (!light) return;
    const BOOL dark = *light == 0 ? TRUE : FALSE;
    set(window, kImmersiveDarkModeAttribute, &dark, sizeof dark);
}

bool IsThemeChangeMessage(UINT message) { return message == WM_DWMCOLORIZATIONCOLORCHANGED; }

} // namespace runner::win32
