#include "velmaro_core/platform/program_folder.h"

#include <QDir>

namespace velmaro {

QString programFolder() {
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Program Files\\Velmaro\\");
#else
    QString folder = qEnvironmentVariable("VELMARO_HOME", QStringLiteral("/opt/velmaro"));
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
#endif
}

QString programPath(const QString &relative) {
    QString rel = relative;
#ifdef Q_OS_WIN
    rel.replace(u'/', u'\\');
#endif
    return programFolder() + rel;
}

} // namespace velmaro
