#include "runner/process.h"

// Outside Windows a program's output already goes where it was started, there
// is no COM, and the window manager draws the frame in its own theme.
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

void updateTheme(quintptr) {}

} // namespace runner::process
