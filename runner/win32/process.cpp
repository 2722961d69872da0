// The Qt side of the Windows runner: the only file of runner/win32 that uses
// Qt. The pieces it calls build and are tested without Qt.
#include "runner/process.h"

#include "runner/win32/com.h"
#include "runner/win32/command_line.h"
#include "runner/win32/console.h"
#include "runner/win32/dpi.h"
#include "runner/win32/program_icon.h"
#include "runner/win32/theme.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QObject>
#include <QWidget>

#include <windows.h>

namespace runner::process {

void attachConsole() { win32::AttachConsoleForOutput(); }

ComApartment::ComApartment() : _initialised(win32::InitializeComApartment()) {}
ComApartment::~ComApartment() {
    if (_initialised) win32::UninitializeCom();
}

// Qt reads the wide command line itself; the application gets the same
// arguments through the one conversion the runner owns.
QStringList commandLineArguments(int, char **) {
    QStringList arguments;
    for (const std::string &argument : win32::GetCommandLineArguments())
        arguments << QString::fromUtf8(argument.data(), qsizetype(argument.size()));
    return arguments;
}

struct WindowCreation::State {
    win32::NonClientDpiScaling scaling;
};
WindowCreation::WindowCreation() : _state(std::make_unique<State>()) {}
WindowCreation::~WindowCreation() = default;

namespace {

// Applies the user's theme again when the system's colours change, for as
// long as the window lives.
class ThemeFollower : public QObject, public QAbstractNativeEventFilter {
public:
    ThemeFollower(QWidget *window, HWND handle) : QObject(window), _handle(handle) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~ThemeFollower() override {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override {
        if (type != "windows_generic_MSG") return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->hwnd == _handle && win32::IsThemeChangeMessage(msg->message))
            win32::UpdateTheme(_handle);
        return false;
    }

private:
    HWND _handle;
};

} // namespace

void prepareWindow(QWidget *window) {
    const HWND handle = reinterpret_cast<HWND>(window->winId());
    // The frame's own rectangle, scaled for the monitor and truncated; Qt
    // follows the move.
    const RECT rect = win32::InitialWindowRect();
    SetWindowPos(handle, nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    win32::SetProgramIcon(handle);
    win32::UpdateTheme(handle);
    new ThemeFollower(window, handle);
}

// Windows ends a GUI program through its window (WM_CLOSE), which Qt turns
// into a normal close already.
void onStopRequest(std::function<void()>) {}

void allowForeground() { ::AllowSetForegroundWindow(ASFW_ANY); }

void bringForward(QWidget *window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    // Qt only flashes the taskbar button of a window in the background.
    ::SetForegroundWindow(reinterpret_cast<HWND>(window->winId()));
}

} // namespace runner::process
