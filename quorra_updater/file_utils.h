#pragma once

#include <QString>

namespace quorra_updater {

// Where the sending program lives and which version of it is installed.
class FileUtils {
public:
    // The process's working folder, taken once at start: despite the name,
    // not the folder of the executable.
    static QString executableFolderPath;
    static void takeWorkingFolder();

    // The working folder with every "updater" turned into "api": the folder of
    // "quorra.exe" and "version.txt".
    static QString apiFolderPath();
    static QString quorraExecutablePath();
    static QString versionFilePath();

    // "version.txt" whole, as UTF-8 (a line end stays part of it). Throws
    // Exception when the file cannot be read or is not UTF-8.
    static QString getActualVersion();
    // Writes the text as the whole of "version.txt" (no line end), replacing
    // the file only once it is complete. Throws Exception when it cannot.
    static void refreshActualVersion(const QString &version);
};

} // namespace quorra_updater
