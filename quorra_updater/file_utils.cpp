#include "quorra_updater/file_utils.h"

#include "velmaro_core/util/errors.h"
#include "velmaro_core/util/user_text.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace quorra_updater {

QString FileUtils::executableFolderPath;

void FileUtils::takeWorkingFolder() { executableFolderPath = QDir::currentPath(); }

QString FileUtils::apiFolderPath() {
    QString folder = executableFolderPath;
    return folder.replace(QStringLiteral("updater"), QStringLiteral("api"), Qt::CaseSensitive);
}

QString FileUtils::quorraExecutablePath() {
    return QDir(apiFolderPath()).filePath(QStringLiteral("quorra.exe"));
}

QString FileUtils::versionFilePath() {
    return QDir(apiFolderPath()).filePath(QStringLiteral("version.txt"));
}

QString FileUtils::getActualVersion() {
    QFile file(versionFilePath());
    if (!file.open(QIODevice::ReadOnly))
        throw velmaro::Exception(
            QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw velmaro::Exception(
            QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        throw velmaro::Exception(QStringLiteral("%1 is not UTF-8 text").arg(file.fileName()));
    return text;
}

void FileUtils::refreshActualVersion(const QString &version) {
    QSaveFile file(versionFilePath());
    const QByteArray bytes = version.toUtf8();
    // The updater's window shows the message; the system's words go to the console.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw velmaro::DetailedError(
            QStringLiteral("Impossibile scrivere version.txt"),
            QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
}

} // namespace quorra_updater
