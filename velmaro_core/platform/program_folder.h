#pragma once

#include <QString>

namespace velmaro {

// The install folder that every fixed path hangs off: "C:\Program Files\Velmaro\"
// on Windows; elsewhere the folder named by VELMARO_HOME (default /opt/velmaro).
// Always ends with a separator.
QString programFolder();

// Joins a path below the program folder ("sorvik/sorvik.exe").
QString programPath(const QString &relative);

} // namespace velmaro
