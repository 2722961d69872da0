#include "tests/support/standins/quorra_standin.h"

#include <QFile>

namespace testsupport {

QuorraStandin::QuorraStandin() {
    if (!_root.isValid() || !QDir().mkpath(apiFolder())) return;
    const QString program = QDir(apiFolder()).filePath(QStringLiteral("quorra.exe"));
    _installed = QFile::copy(QStringLiteral(STANDIN_QUORRA_PATH), program) &&
                 QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
}

QString QuorraStandin::outputFile(const QString &name) const {
    return QDir(apiFolder()).filePath(QStringLiteral("output/") + name);
}

void QuorraStandin::script(const nlohmann::json &steps) {
    QFile file(QDir(apiFolder()).filePath(QStringLiteral("standin_quorra.json")));
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray::fromStdString(nlohmann::json{{"steps", steps}}.dump()));
}

void QuorraStandin::release(const QString &name) {
    QFile gate(QDir(apiFolder()).filePath(name));
    gate.open(QIODevice::WriteOnly);
}

std::vector<nlohmann::json> QuorraStandin::starts() const {
    std::vector<nlohmann::json> out;
    QFile log(QDir(apiFolder()).filePath(QStringLiteral("standin_quorra.log")));
    if (!log.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray &line : log.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) out.push_back(nlohmann::json::parse(line.toStdString()));
    return out;
}

} // namespace testsupport
