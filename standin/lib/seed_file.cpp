#include "standin/lib/seed_file.h"

#include <QFile>

namespace standin {

velmaro::Json loadSeedFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw velmaro::Exception(
            QStringLiteral("cannot read the seed file %1: %2").arg(path, file.errorString()));
    try {
        return velmaro::json::parse(file.readAll());
    } catch (const velmaro::JsonError &e) {
        throw velmaro::Exception(path + QStringLiteral(": ") + e.message());
    }
}

} // namespace standin
