#pragma once

#include <string>
#include <vector>

// The program's command line, as the application receives it: UTF-8 texts.
namespace runner::win32 {

// The UTF-8 form of a NUL-terminated UTF-16 text, without a terminating NUL.
// Null, and text that is not valid UTF-16 (an unpaired surrogate), give "".
std::string Utf8FromUtf16(const wchar_t *utf16);

// The process's arguments after the program name, split by the system's
// rules; empty when the command line cannot be split.
std::vector<std::string> GetCommandLineArguments();

} // namespace runner::win32
