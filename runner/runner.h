#pragma once

#include "runner/program_values.h"

namespace runner {

// Prepares the process, hands over to the application's entry point and runs
// the event loop. Exit code 0 after a normal close, 1 when the program cannot
// start.
int run(int argc, char **argv, const ProgramValues &values, AppEntry entry);

// The part of `run` after the QApplication exists: the application's window
// with the program's title, place, services and first show, then the event
// loop until the window closes.
int runWindow(const ProgramValues &values, AppEntry entry, const QStringList &arguments);

// Registers the program's platform services, in the program's order. Qt links
// them into the application library, so registering lists them for it: the
// application property "platformServices".
void registerPlugins(const ProgramValues &values);

} // namespace runner
