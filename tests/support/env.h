#pragma once

namespace testsupport {

// Pins the environment every test expects (offscreen windows, Europe/Rome,
// a UTF-8 C locale, a runtime folder of its own) unless the caller set it
// already. Runs before any Qt object exists.
void pinTestEnvironment();

} // namespace testsupport
