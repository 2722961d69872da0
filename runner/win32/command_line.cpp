#include "runner/win32/command_line.h"

#include <windows.h>

#include <shellapi.h>

namespace runner::win32 {

std::string Utf8FromUtf16(const wchar_t *utf16) {
    if (utf16 == nullptr) return {};
    // The lengths count the terminating NUL; the text returned does not hold it.
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string utf8(size_t(size), '\0');
    const int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1, utf8.data(),
                                            size, nullptr, nullptr);
    if (written != size) return {};
    utf8.resize(size_t(size) - 1);
    return utf8;
}

std::vector<std::string> GetCommandLineArguments() {
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return {};
    std::vector<std::string> utf8;
    for (int i = 1; i < count; ++i)
        utf8.push_back(Utf8FromUtf16(arguments[i]));
    LocalFree(arguments);
    return utf8;
}

} // namespace runner::win32
