#pragma once

// The steps of a program's start, for the start benchmark: with the
// environment variable VELMARO_START_TRACE set, each step writes the console
// line "start step <name> at <ms>", the milliseconds on the monotonic clock
// that QElapsedTimer reads, so that the process that started the program
// places each step after its start. Without it, nothing.
namespace velmaro::startTrace {

void step(const char *name);

} // namespace velmaro::startTrace
