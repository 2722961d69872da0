#include "runner/win32/console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace runner::win32 {

namespace {

// A stream given to the program as a file or a pipe stays where it was sent.
bool redirected(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

// Points the streams at the console now attached; where a stream cannot be
// reopened, stdout's descriptor serves it.
void reopenOnConsole(bool output, bool error) {
    FILE *unused = nullptr;
    if (output && freopen_s(&unused, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
    if (error && freopen_s(&unused, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

} // namespace

bool CreateAndAttachConsole() {
    if (!AllocConsole()) return false;
    reopenOnConsole(true, true);
    return true;
}

void AttachConsoleForOutput() {
    const bool output = !redirected(STD_OUTPUT_HANDLE);
    const bool error = !redirected(STD_ERROR_HANDLE);
    // A process may hold its console already (one it was given at start).
    if (AttachConsole(ATTACH_PARENT_PROCESS) || GetConsoleWindow() != nullptr) {
        reopenOnConsole(output, error);
        return;
    }
    if (IsDebuggerPresent()) CreateAndAttachConsole();
}

} // namespace runner::win32
