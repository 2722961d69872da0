#ifndef RUNNER_EXIT_CODE_H
#define RUNNER_EXIT_CODE_H

// The runner's exit codes, the same on every system. Kept free of Qt so the
// Windows pieces that need it build alone.
namespace runner {

enum ExitCode : int {
    exitNormal = 0,      // the window was closed
    exitCannotStart = 1, // the window or the application could not be made
};

} // namespace runner

#endif
