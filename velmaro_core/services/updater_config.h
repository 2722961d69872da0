#pragma once

#include <QString>
#include <QStringList>

namespace velmaro {

// What the update checker is told at start: the hosted table of the
// announcements and the arguments the installer is started with.
struct UpdaterConfig {
    QString tableName;
    QStringList installerArgs;
};

} // namespace velmaro
