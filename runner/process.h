#pragma once

#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

// The process-level steps that differ per operating system; runner/win32 and
// runner/posix each implement them once.
namespace runner::process {

// Sends the program's output to the console it was started from; under a
// debugger without one, opens a console of its own.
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

// Held while Qt makes the top-level window's native window, so the system
// scales its frame for the monitor's DPI.
class WindowCreation {
public:
    WindowCreation();
    ~WindowCreation();
    WindowCreation(const WindowCreation &) = delete;
    WindowCreation &operator=(const WindowCreation &) = delete;

private:
    struct State;
    std::unique_ptr<State> _state;
};

// Once the native window exists: its first place at the monitor's scale, the
// program's icon, and a frame in the user's light or dark theme that follows
// the system's changes while the window lives.
void prepareWindow(QWidget *window);

// Calls `request` on the event loop when the system asks the program to end
// (SIGTERM, SIGINT, SIGHUP outside Windows), so that it closes its window as
// a user would instead of dying on the spot.
void onStopRequest(std::function<void()> request);

// Lets the program's running copy take the foreground, which a start by the
// user's click gave to this one (Windows hands it on only when told).
void allowForeground();

// Brings the window in front of the others and gives it the focus, keeping
// it full screen or maximised as it was.
void bringForward(QWidget *window);

} // namespace runner::process
