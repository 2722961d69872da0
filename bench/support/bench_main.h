#pragma once

#include <functional>

namespace benchsupport {

// Runs at the end of a benchmark program that uses the shared main, before
// its application object goes: removes what a benchmark set up once
// (servers, temporary folders).
void atEnd(std::function<void()> cleanUp);

} // namespace benchsupport
