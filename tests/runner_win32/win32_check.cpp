// The runner's Windows pieces on a real Win32 (wine here), built with the
// mingw-w64 cross compiler once per program with that program's resources and
// run by run_under_wine: "--pieces" checks the pieces, "--program <name>
// <version>" the executable's resources. Cases that need a fresh process (the
// DPI is read at start, the command line, a console) run this program again
// as a child in a role of its own.
#include "runner/exit_code.h"
#include "runner/program_identity.h"
#include "runner/win32/com.h"
#include "runner/win32/command_line.h"
#include "runner/win32/console.h"
#include "runner/win32/dpi.h"
#include "runner/win32/program_icon.h"
#include "runner/win32/theme.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace runner::win32;

namespace {

// Totals of every check made in this process; wWinMain prints them at the end and ends with
// exitCannotStart when failed is above zero.
int passed = 0;
int failed = 0;

// Prints each result at once as "ok   name" or "FAIL name: detail", flushing so the line is out
// even if the process later hangs or is killed.
void check(bool ok, const std::string &name, const std::string &detail = {}) {
    if (ok) {
        ++passed;
        std::printf("ok   %s\n", name.c_str());
    } else {
        ++failed;
        std::printf("FAIL %s%s%s\n", name.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    }
    std::fflush(stdout);
}

// Two lowercase hex digits per byte, read as unsigned char so a byte above 0x7f prints as e.g.
// "c3", not a sign-extended value: "é" in UTF-8 gives "c3a9". The buffer of four holds two digits
// and the NUL.
std::string hex(const std::string &bytes) {
    std::string out;
    char digits[4];
    for (unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        out += digits;
    }
    return out;
}

// The full path of this executable, so each child role starts the same binary; GetModuleFileNameW
// truncates a path longer than MAX_PATH.
std::wstring selfPath() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

struct Child {
    // Starts at DWORD(-1), so a child that never started, or whose pipe could not be made, fails
    // every check that wants 0.
    DWORD exitCode = DWORD(-1);
    std::string output;
};

// Runs this program again with the command line's tail (after the program's
// quoted path) and collects what it writes on its standard output.
Child runChild(const std::wstring &tail) {
    Child child;
    // Inheritable handles so the child can receive the write end; the read end is then made not
    // inheritable so only this process holds it.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return child;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    // Standard input passes through unchanged; output and error both go into the one pipe, so
    // their text interleaves in a single string.
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    // The path is quoted so spaces in it keep it one argument; the tail is appended as given, so
    // callers quote their own arguments.
    std::wstring line = L"\"" + selfPath() + L"\" " + tail;
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // Closing this process's copy of the write end is what lets ReadFile report the end once the
    // child's copies close; without it the loop below would block for ever.
    CloseHandle(writeEnd);
    if (started) {
        char buffer[4096];
        DWORD read = 0;
        // All output is read before waiting, so a child that fills the pipe cannot stall against
        // the wait below.
        while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0)
            child.output.append(buffer, read);
        // The wait is bounded at 30 seconds; if the child is still running, GetExitCodeProcess
        // reports STILL_ACTIVE, which fails any check wanting 0.
        WaitForSingleObject(process.hProcess, 30000);
        GetExitCodeProcess(process.hProcess, &child.exitCode);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(readEnd);
    return child;
}

// A plain top-level window of the test's own, not yet shown.
LRESULT CALLBACK testWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Everything goes to the default procedure: the window exists only to be measured, themed and
    // given icons.
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND createWindow(const RECT &rect) {
    // The class is registered once per process through a function-local static; if that fails,
    // every later call returns nullptr without trying again.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = testWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = L"RunnerWin32Check";
        return RegisterClassW(&windowClass) != 0;
    }();
    if (!registered) return nullptr;
    // The RECT's left, top, right and bottom become the x, y, width and height that
    // CreateWindowExW takes.
    return CreateWindowExW(0, L"RunnerWin32Check", L"check", WS_OVERLAPPEDWINDOW, rect.left,
                           rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Prints position and size, not right and bottom: {10,10,1290,730} prints "(10,10,1280,720)", the
// form scaleCases expects.
std::string rectText(const RECT &r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%ld,%ld,%ld,%ld)", r.left, r.top, r.right - r.left,
                  r.bottom - r.top);
    return text;
}

// ---- roles of a child process -------------------------------------------

// Writes each argument as "<length> <hex>" on a line of its own.
int reportArguments() {
    // Each argument as GetCommandLineArguments gives it, as length and hex, so the parent can
    // compare exact bytes, including empty arguments and any trailing NUL.
    for (const std::string &argument : GetCommandLineArguments())
        std::printf("%zu %s\n", argument.size(), hex(argument).c_str());
    return 0;
}

// The scale factor and the first window, on a monitor of the DPI the parent set.
int reportWindow() {
    // Measured at a point near the origin, on the monitor whose DPI scaleCases wrote to the
    // registry before starting this child.
    const double scale = ScaleFactorForPoint(POINT{10, 10});
    const RECT wanted = InitialWindowRect();
    // Made before the window, so whatever it sets up is in force while createWindow runs; the
    // report's last number is 1 only when it was offered and covered this window.
    NonClientDpiScaling scaling;
    HWND window = createWindow(wanted);
    RECT made{};
    if (window) GetWindowRect(window, &made);
    // Without a window the desktop window's context is read, so the line is still printed; the
    // exit code 1 then marks the failure.
    const DPI_AWARENESS awareness = GetAwarenessFromDpiAwarenessContext(
        GetWindowDpiAwarenessContext(window ? window : GetDesktopWindow()));
    // One line that scaleCases compares byte for byte with its expectation, so the two formats
    // must change together.
    std::printf("scale %.2f wanted %s made %s awareness %d nonclient %d\n", scale,
                rectText(wanted).c_str(), rectText(made).c_str(), int(awareness),
                int(scaling.offered() && scaling.covered(window)));
    if (window) DestroyWindow(window);
    return window ? 0 : 1;
}

// Whether the console this process is attached to shows the text.
bool consoleShows(const wchar_t *text) {
    // Opens the screen buffer of whatever console is attached, wherever the standard handles
    // point; with no console attached the open fails and the answer is false.
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE) return false;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::wstring cells;
    if (GetConsoleScreenBufferInfo(screen, &info)) {
        // Reads every cell of the buffer, width times height, from the top-left corner; fewer may
        // come back, so the string is cut to what was read.
        cells.resize(size_t(info.dwSize.X) * size_t(info.dwSize.Y));
        DWORD read = 0;
        if (ReadConsoleOutputCharacterW(screen, cells.data(), DWORD(cells.size()), COORD{0, 0},
                                        &read))
            cells.resize(read);
    }
    CloseHandle(screen);
    // The empty text is found in any string, so consoleShows(L"") is true exactly when CONOUT$
    // could be opened: a test of whether any console is attached.
    return cells.find(text) != std::wstring::npos;
}

bool writeMarker() {
    // Writes through the C runtime's stdout, so the check covers the CRT stream reaching the
    // console, not only the Win32 handle; the flush puts the text there before consoleShows looks.
    return std::fprintf(stdout, "uscita del programma\n") > 0 && std::fflush(stdout) == 0;
}

// The text writeMarker prints, without its newline, as searched for in the console's cells; the
// two must stay equal.
constexpr const wchar_t *kMarker = L"uscita del programma";

// CreateAndAttachConsole: the standard output then writes on a new console.
int openConsole() {
    // Drops any console this process has first, so the console checked afterwards is surely the
    // new one. Codes 2 and 3 tell a console that could not be made from text that did not show on
    // it.
    FreeConsole();
    if (!CreateAndAttachConsole()) return 2;
    return writeMarker() && consoleShows(kMarker) ? 0 : 3;
}

// Started by a process with a console: the output goes to that console.
int attachAndWrite() {
    // The result of the attach is not checked here; the host decides by looking for the marker in
    // its own console.
    AttachConsoleForOutput();
    return writeMarker() ? 0 : 2;
}

// Under a debugger without a console to attach to, a console of its own opens;
// without a debugger none does.
int attachAndLook(bool debugged) {
    AttachConsoleForOutput();
    // Without a debugger, success is no console window and no console to open; 4 means one
    // appeared anyway.
    if (!debugged) return GetConsoleWindow() == nullptr && !consoleShows(L"") ? 0 : 4;
    return writeMarker() && consoleShows(kMarker) ? 0 : 3;
}

// Starts this program in a role with all three standard handles on NUL, as a debuggee when debug
// is set, and returns the role's exit code, or DWORD(-1) when it could not start.
DWORD startRole(const std::wstring &role, bool debug) {
    // Standard handles that lead nowhere, as a program started from an icon
    // has: its output shows only where the program itself sends it.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Inheritable, so the child receives it through the startup information below.
    const HANDLE nowhere =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nowhere;
    PROCESS_INFORMATION process{};
    std::wstring line = L"\"" + selfPath() + L"\" " + role;
    const BOOL started =
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                       debug ? DEBUG_ONLY_THIS_PROCESS : 0, nullptr, nullptr, &startup, &process);
    // This process's copy closes at once; the child keeps the copy it inherited.
    CloseHandle(nowhere);
    if (!started) return DWORD(-1);
    DWORD code = DWORD(-1);
    if (debug) {
        // The smallest debugger: let every event pass until the process ends.
        for (DEBUG_EVENT event{}; WaitForDebugEvent(&event, 30000);) {
            DWORD status = DBG_CONTINUE;
            // Breakpoints, including the one the loader raises in a process started under a
            // debugger, are continued as handled; any other exception goes back to the child as
            // not handled, so its own handlers see it.
            if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT &&
                event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            // The file handles these events carry are the debugger's to close; each one kept open
            // would leak.
            if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT)
                CloseHandle(event.u.CreateProcessInfo.hFile);
            if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT) CloseHandle(event.u.LoadDll.hFile);
            const bool ended = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
            // The event is continued before leaving the loop, so an exiting process is released
            // and can end.
            ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
            if (ended) break;
        }
    }
    WaitForSingleObject(process.hProcess, 30000);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return code;
}

// Hosts for the cases above: a console of its own for the child to attach
// to, or none at all.
int hostWithConsole() {
    // A console of its own, whatever this process inherited, for the child to attach to.
    FreeConsole();
    if (!AllocConsole()) return 2;
    // As a command prompt in its window: its standard handles are the console's.
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    // The host's own standard handles become the console's, as in a command prompt; the child
    // still gets NUL handles from startRole, so its text reaches this console only by attaching.
    SetStdHandle(STD_OUTPUT_HANDLE, screen);
    SetStdHandle(STD_ERROR_HANDLE, screen);
    // 3 means the child failed; 4 means it ran but its marker is not on this console.
    if (startRole(L"--attach-and-write", false) != 0) return 3;
    return consoleShows(kMarker) ? 0 : 4;
}

int hostWithoutConsole(bool debug) {
    // With no console at all the child has nothing to attach to; the child's exit code becomes
    // this role's own.
    FreeConsole();
    return int(startRole(debug ? L"--attach-debugged" : L"--attach-plain", debug));
}

// ---- cases ----------------------------------------------------------------

void utf8Cases() {
    // A null pointer and the empty string both give "", and an unpaired surrogate empties the
    // whole result, not only its unit: "a\xD800b" gives "". That literal is split after \xD800 so
    // "b" is not read as more hex digits of the escape.
    struct Case {
        const char *name;
        const wchar_t *utf16;
        std::string utf8;
    } cases[] = {
        {"none", nullptr, ""},
        {"empty", L"", ""},
        {"ASCII", L"palestra", "palestra"},
        {"accents", L"Perch\u00e9 \u00e0", "Perch\xc3\xa9 \xc3\xa0"},
        {"outside the BMP", L"\U0001F4AA", "\xf0\x9f\x92\xaa"},
        {"unpaired high surrogate",
         L"a\xD800"
         L"b",
         ""},
        {"unpaired low surrogate", L"\xDC00", ""},
    };
    for (const Case &c : cases) {
        const std::string got = Utf8FromUtf16(c.utf16);
        // The detail shows the result in hex, so a wrong byte can be seen.
        check(got == c.utf8, std::string("Utf8FromUtf16 ") + c.name, "got " + hex(got));
    }
}

void argumentCases() {
    // The tail holds a quoted argument with an accent and a character outside the BMP, an unquoted
    // one with an unpaired surrogate, a plain one and an empty quoted one.
    const Child child = runChild(L"--report-arguments \"Perch\u00e9 \U0001F4AA\" a\xD800"
                                 L"b plain \"\"");
    // The expected list starts with the role, not the executable's path, and the surrogate
    // argument arrives empty.
    const std::vector<std::string> expected{"--report-arguments", "Perch\xc3\xa9 \xf0\x9f\x92\xaa",
                                            "", "plain", ""};
    std::string wanted;
    // The same "<length> <hex>" lines reportArguments writes, so a trailing NUL would show as a
    // length one too long.
    for (const std::string &e : expected)
        wanted += std::to_string(e.size()) + " " + hex(e) + "\n";
    check(child.exitCode == 0, "arguments: the child ran");
    check(child.output == wanted,
          "arguments arrive in UTF-8, an unpaired surrogate empty, none with a trailing NUL",
          "got\n" + child.output + "wanted\n" + wanted);
}

bool setDword(const wchar_t *key, const wchar_t *name, DWORD value) {
    // True only when the registry write succeeds; callers report a failed write instead of
    // checking with the old value.
    return RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof value) ==
           ERROR_SUCCESS;
}

void scaleCases() {
    // LogPixels is written before each child starts, since the DPI is read at a process's start.
    const wchar_t *desktop = L"Control Panel\\Desktop";
    struct Case {
        DWORD dpi;
        const char *rect;
    } cases[] = {{96, "(10,10,1280,720)"}, {120, "(12,12,1600,900)"}, {144, "(15,15,1920,1080)"}};
    for (const Case &c : cases) {
        const std::string name = "window at " + std::to_string(c.dpi) + " DPI";
        if (!setDword(desktop, L"LogPixels", c.dpi)) {
            check(false, name, "cannot set the DPI");
            continue;
        }
        const Child child = runChild(L"--report-window");
        char expected[160];
        // dpi / 96.0 prints as 1.00, 1.25 or 1.50, and the same rect is expected as both wanted
        // and made: the window must come out exactly as asked.
        std::snprintf(expected, sizeof expected,
                      "scale %.2f wanted %s made %s awareness 2 nonclient 1\n", c.dpi / 96.0,
                      c.rect, c.rect);
        check(child.exitCode == 0 && child.output == expected, name,
              "ended with " + std::to_string(child.exitCode) + ", got " + child.output +
                  " wanted " + expected);
    }
    // Back to 96, so the cases after this one, and later runs, start at the default scale.
    setDword(desktop, L"LogPixels", 96);
}

// One call as recordAttribute saw it; the value is read as a BOOL, and the check on size confirms
// a BOOL was passed.
struct AttributeCall {
    HWND window;
    DWORD attribute;
    BOOL value;
    DWORD size;
};
std::vector<AttributeCall> attributeCalls;

// Stands in for the setter UpdateTheme is given, recording each call instead of touching the
// window and always returning S_OK.
HRESULT WINAPI recordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    attributeCalls.push_back({window, attribute, *static_cast<const BOOL *>(value), size});
    return S_OK;
}

void themeCases(HWND window) {
    const wchar_t *key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    struct Case {
        const char *name;
        std::function<bool()> store;
        bool called;
        BOOL dark;
    } cases[] = {
        {"AppsUseLightTheme 0 sets the dark frame",
         [&] { return setDword(key, L"AppsUseLightTheme", 0); }, true, TRUE},
        {"AppsUseLightTheme 1 clears it", [&] { return setDword(key, L"AppsUseLightTheme", 1); },
         true, FALSE},
        {"any other number clears it", [&] { return setDword(key, L"AppsUseLightTheme", 7); }, true,
         FALSE},
        {"a missing value leaves the frame",
         [&] {
             const LSTATUS s = RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme");
             return s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND;
         },
         false, FALSE},
        {"a value that is no number leaves the frame",
         [&] {
             const wchar_t text[] = L"0";
             return RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_SZ, text,
                                    sizeof text) == ERROR_SUCCESS;
         },
         false, FALSE},
    };
    // A case that sets the frame wants exactly one call, on this window, with attribute 20, the
    // expected BOOL and a BOOL's size; a missing or non-numeric value wants no call.
    for (const Case &c : cases) {
        if (!c.store()) {
            check(false, c.name, "cannot write the registry");
            continue;
        }
        // Cleared for each case, so it counts only the calls of this case.
        attributeCalls.clear();
        UpdateTheme(window, &recordAttribute);
        const bool ok =
            c.called ? attributeCalls.size() == 1 && attributeCalls[0].window == window &&
                           attributeCalls[0].attribute == 20 && attributeCalls[0].value == c.dark &&
                           attributeCalls[0].size == sizeof(BOOL)
                     : attributeCalls.empty();
        check(ok, c.name, std::to_string(attributeCalls.size()) + " calls");
    }
    // The desktop window manager's own setter is the one used by default.
    setDword(key, L"AppsUseLightTheme", 0);
    // The default setter on the real window; nothing about its result is checked, and the value is
    // removed afterwards.
    UpdateTheme(window);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme");
    check(IsThemeChangeMessage(WM_DWMCOLORIZATIONCOLORCHANGED) && !IsThemeChangeMessage(WM_SIZE),
          "the colourisation message is the one that asks for the theme again");
}

void comCases() {
    // Either kind of single-threaded apartment passes; the type is shown if another comes back.
    const bool initialised = InitializeComApartment();
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    const bool known = SUCCEEDED(CoGetApartmentType(&type, &qualifier));
    check(initialised && known && (type == APTTYPE_STA || type == APTTYPE_MAINSTA),
          "COM initialises apartment-threaded", "type " + std::to_string(int(type)));
    // Only a successful initialise is undone, leaving the main thread's COM as it was.
    if (initialised) UninitializeCom();

    // A thread already in the multithreaded apartment cannot be changed.
    bool refused = false;
    // A thread of its own, so the main thread's apartment is not touched; if this thread cannot
    // enter the multithreaded apartment, refused stays false and the check fails.
    std::thread([&] {
        if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return;
        refused = !InitializeComApartment();
        CoUninitialize();
    }).join();
    check(refused, "COM refuses a thread already multithreaded");
}

// Each case runs in a child, since console state belongs to the process; host roles start a
// further process with startRole, so a case can span three processes.
void consoleCases() {
    struct Case {
        const char *name;
        const wchar_t *role;
    } cases[] = {
        {"CreateAndAttachConsole sends the standard output to a new console", L"--open-console"},
        {"started from a console, the output goes to that console", L"--host-console"},
        {"under a debugger without a console, a console of its own opens", L"--host-debugger"},
        {"without a debugger and a console, none opens", L"--host-plain"},
    };
    for (const Case &c : cases) {
        const Child child = runChild(c.role);
        check(child.exitCode == 0, c.name, "ended with " + std::to_string(child.exitCode));
    }
}

// Looks up a string under the first translation: language and code page form the block name, so
// language 0x0409 and code page 0x04b0 give "\StringFileInfo\040904b0\FileVersion".
std::string versionValue(const std::vector<char> &info, const std::wstring &name) {
    struct Translation {
        WORD language, codePage;
    } *translation = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void **>(&translation), &size) ||
        size < sizeof *translation)
        return "<no translation>";
    wchar_t path[128];
    std::swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language,
                  translation->codePage, name.c_str());
    wchar_t *value = nullptr;
    if (!VerQueryValueW(info.data(), path, reinterpret_cast<void **>(&value), &size))
        return "<none>";
    return Utf8FromUtf16(value);
}

void resourceCases(HWND window, const std::string &program, const std::string &version) {
    const std::wstring self = selfPath();
    DWORD ignored = 0;
    // The size first, then the block; a size of 0 means no version resource and leaves read false.
    std::vector<char> info(GetFileVersionInfoSizeW(self.c_str(), &ignored));
    const bool read =
        !info.empty() && GetFileVersionInfoW(self.c_str(), 0, DWORD(info.size()), info.data());
    check(read, program + ": the executable has a version resource");
    if (read) {
        for (const wchar_t *field : {L"FileDescription", L"InternalName", L"ProductName"})
            check(versionValue(info, field) == program,
                  program + ": " + Utf8FromUtf16(field) + " is the program's name",
                  versionValue(info, field));
        check(versionValue(info, L"OriginalFilename") == program + ".exe",
              program + ": OriginalFilename", versionValue(info, L"OriginalFilename"));
        for (const wchar_t *field : {L"FileVersion", L"ProductVersion"})
            check(versionValue(info, field) == version,
                  program + ": " + Utf8FromUtf16(field) + " " + version, versionValue(info, field));
        // The fixed part's four 16-bit numbers print as a.b.c+d, so the version given on the
        // command line must be in that form: words 0x00010004 and 0x00020025 give "1.4.2+37".
        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT size = 0;
        char numbers[64] = "";
        if (VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &size))
            std::snprintf(numbers, sizeof numbers, "%u.%u.%u+%u", HIWORD(fixed->dwFileVersionMS),
                          LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                          LOWORD(fixed->dwFileVersionLS));
        check(numbers == version, program + ": the numeric file version", numbers);
    }
    check(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()) ==
              DPI_AWARENESS_PER_MONITOR_AWARE,
          program + ": the manifest makes it per-monitor DPI aware");
    // Passes only when SetProgramIcon succeeds and the window then answers WM_GETICON with both a
    // big and a small icon.
    check(SetProgramIcon(window) && SendMessageW(window, WM_GETICON, ICON_BIG, 0) != 0 &&
              SendMessageW(window, WM_GETICON, ICON_SMALL, 0) != 0,
          program + ": the window takes icon 101");
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Lines end in "\n" alone, as the reports are compared.
    _setmode(_fileno(stdout), _O_BINARY);
    int count = 0;
    // The shell's split of the command line, used only to choose the role; the arguments case goes
    // through GetCommandLineArguments instead.
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &count);
    const std::wstring role = count > 1 ? argv[1] : L"";
    // A role that only starts and ends with 0.
    if (role == L"--hello") return 0;
    if (role == L"--report-arguments") return reportArguments();
    if (role == L"--report-window") return reportWindow();
    if (role == L"--open-console") return openConsole();
    if (role == L"--host-console") return hostWithConsole();
    if (role == L"--host-debugger") return hostWithoutConsole(true);
    if (role == L"--host-plain") return hostWithoutConsole(false);
    if (role == L"--attach-and-write") return attachAndWrite();
    if (role == L"--attach-debugged") return attachAndLook(true);
    if (role == L"--attach-plain") return attachAndLook(false);
    const bool pieces = role == L"--pieces";
    // Anything but --pieces, or --program with both name and version (four entries counting the
    // path), prints the usage and ends with 2.
    if (!pieces && !(role == L"--program" && count == 4)) {
        std::printf("usage: win32_check --pieces | --program <name> <version>\n");
        return 2;
    }

    // One window serves every case; if it cannot be made, that failure is counted and the theme
    // and resource cases, which need it, are skipped.
    HWND window = createWindow(InitialWindowRect());
    check(window != nullptr, "a top-level window can be made");
    if (pieces) {
        utf8Cases();
        argumentCases();
        scaleCases();
        comCases();
        consoleCases();
        if (window) themeCases(window);
    } else if (window) {
        resourceCases(window, Utf8FromUtf16(argv[2]), Utf8FromUtf16(argv[3]));
    }
    if (window) DestroyWindow(window);
    std::printf("%d passed, %d failed\n", passed, failed);
    // A single failed check makes the run end with exitCannotStart.
    return failed == 0 ? runner::exitNormal : runner::exitCannotStart;
}
