#pragma once

#include <QStringList>

#include <functional>

// The process-level steps that differ per operating system; runner/win32 and
// runner/posix each implement them once.
namespace runner::process {

// Under a debugger without a parent console, opens one for the program's output.
void attachConsole();

// COM for the UI thread, apartment-threaded, for as long as the object lives.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;
    bool initialised() const { return _initialised; }

private:
    bool _initialised = false;
};

// The command-line arguments after the program name, in UTF-8.
QStringList commandLineArguments(int argc, char **argv);

// Gives the window's frame the user's light or dark app theme.
void updateTheme(quintptr nativeWindow);

// Calls `request` on the event loop when the system asks the program to end
// (SIGTERM, SIGINT, SIGHUP outside Windows), so that it closes its window as
// a user would instead of dying on the spot.
void onStopRequest(std::function<void()> request);

} // namespace runner::process
