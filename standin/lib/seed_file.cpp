#include "standin/lib/seed_file.h"

#include <QFile>

namespace standin {

velmaro::Json loadSeedFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw velmaro::Exception(QStringLiteral("seed file not readable: ") + path);
    return velmaro::json::parse(file.readAll());
}

} // namespace standin
