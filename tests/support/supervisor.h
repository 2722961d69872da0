#pragma once

namespace testsupport {

// Makes sure that nothing a test program starts outlives it: its servers,
// displays and programs, and whatever those leave running when they
// daemonise or their own parent ends first.
//
// The program forks. The child returns and runs the tests; the parent stays
// as the supervisor: every orphan below it is reparented to it (a child
// subreaper), so ctest's kill of the tree on a time-out reaches them all, and
// when the tests end in any way (passed, failed, crashed) it ends what is
// left, calls atEnd and exits with the child's status. The child dies with
// the supervisor.
//
// Only when the program is given --supervised, which velmaro_test adds to
// every test ctest runs, and which the tests do not see: a test program run
// by hand or under a debugger stays one process, and programs a test starts
// are not supervised twice.
void superviseTestProgram(int &argc, char **argv, void (*atEnd)() = nullptr);

// The same for a command: runs it below a supervisor, unconditionally.
[[noreturn]] void runSupervised(char **command);

} // namespace testsupport
