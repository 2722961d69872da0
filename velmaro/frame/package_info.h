#pragma once

#include <QString>

namespace velmaro {

// What the program knows of itself, set once by `main`.
struct PackageInfo {
    // The application version: the runner's product version before "+".
    QString version;
};

// The program's one package information (an empty version until set).
PackageInfo &packageInfo();

} // namespace velmaro
