#include "runner/process.h"

#include <QCoreApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <unistd.h>

// Outside Windows a program's output already goes where it was started, there
// is no COM, Qt places and scales the window, and the window manager draws
// the frame in its own theme.
namespace runner::process {

void attachConsole() {}

ComApartment::ComApartment() : _initialised(true) {}
ComApartment::~ComApartment() = default;

QStringList commandLineArguments(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

struct WindowCreation::State {};
WindowCreation::WindowCreation() = default;
WindowCreation::~WindowCreation() = default;

void prepareWindow(QWidget *window) {
    // The executable's icon on Windows; here it travels as a resource.
    window->setWindowIcon(QIcon(QStringLiteral(":/runner/program.ico")));
}

namespace {
int stopPipe[2] = {-1, -1};

void noteStop(int) {
    const char byte = 1;
    // Only this is safe in a signal handler; the loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}
} // namespace

void onStopRequest(std::function<void()> request) {
    if (stopPipe[0] >= 0 || ::pipe(stopPipe) != 0) return;
    auto *notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [request] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(stopPipe[0], &byte, 1);
        request();
    });
    struct sigaction action = {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

// The window manager decides about the focus; asking is all a program does.
void allowForeground() {}

void bringForward(QWidget *window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace runner::process
