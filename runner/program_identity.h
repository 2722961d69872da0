#ifndef RUNNER_PROGRAM_IDENTITY_H
#define RUNNER_PROGRAM_IDENTITY_H

// Each program's name and version, written once for the runner's table and
// for the Windows version resources: the resource compiler reads this file
// too, so it holds nothing but macros.

#define VELMARO_PROGRAM_NAME "velmaro"
#define VELMARO_FILE_NAME "velmaro.exe"
#define VELMARO_VERSION_TEXT "2.7.0+1"
#define VELMARO_VERSION_NUMBERS 2, 7, 0, 1

#define SORVIK_PROGRAM_NAME "sorvik"
#define SORVIK_FILE_NAME "sorvik.exe"
#define SORVIK_VERSION_TEXT "1.0.5+1"
#define SORVIK_VERSION_NUMBERS 1, 0, 5, 1

#define QUORRA_UPDATER_PROGRAM_NAME "quorra_updater"
#define QUORRA_UPDATER_FILE_NAME "quorra_updater.exe"
#define QUORRA_UPDATER_VERSION_TEXT "1.0.0+1"
#define QUORRA_UPDATER_VERSION_NUMBERS 1, 0, 0, 1

// The executable's icon, as the window class and the shell find it.
#define PROGRAM_ICON_RESOURCE 101

#endif
