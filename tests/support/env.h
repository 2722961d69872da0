#pragma once

namespace testsupport {

// Pins the environment every test expects (offscreen windows, Europe/Rome,
// a UTF-8 C locale, a temporary and runtime folder of its own, removed at the end) unless the
// caller set it already. Runs before any Qt object exists.
void pinTestEnvironment();

// Removes the folder that pinTestEnvironment made.
void removeTestFolder();

// Ends the test program with its status once the tests have run. Some tests
// end with a request still on Qt's network thread; the normal exit would
// destroy the application under it and crash after every test had passed.
[[noreturn]] void endTestProgram(int status);

} // namespace testsupport
