#pragma once

#include <functional>

namespace benchsupport {

// Runs at the end of a benchmark program, before its application object
// goes: removes what a benchmark set up once (servers, temporary folders).
void atEnd(std::function<void()> cleanUp);
// Runs what atEnd was given, the last first.
void runCleanUps();
// The gym's zone, whatever the shell says.
void useGymZone();

} // namespace benchsupport
