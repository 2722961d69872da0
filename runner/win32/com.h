#pragma once

// COM on the UI thread: apartment-threaded, as the shell's dialogs, the
// taskbar and the camera expect.
namespace runner::win32 {

// False when COM could not be initialised on this thread as asked.
bool InitializeComApartment();

// Undoes a successful InitializeComApartment.
void UninitializeCom();

} // namespace runner::win32
