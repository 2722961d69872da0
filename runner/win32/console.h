#pragma once

// The program's console output. A GUI program has no console of its own, so
// its standard streams lead nowhere until one is attached.
namespace runner::win32 {

// Takes the console of the process that started the program; without one,
// and only under a debugger, opens a console of its own.
void AttachConsoleForOutput();

// Opens a new console and sends the standard output and error streams to it.
// False when no console could be opened.
bool CreateAndAttachConsole();

} // namespace runner::win32
