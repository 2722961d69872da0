#include "velmaro_core/services/quorra_api.h"

#include "velmaro_core/platform/installation_settings.h"
#include "velmaro_core/platform/process_runner.h"
#include "velmaro_core/platform/program_folder.h"
#include "velmaro_core/util/errors.h"
#include "velmaro_core/util/user_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmaro {

QuorraApi *QuorraApi::_instance = nullptr;

namespace {
QString join(const QString &folder, const QString &name) {
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

void makeFolder(const QString &folder) {
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Impossibile creare la cartella %1").arg(folder));
}
} // namespace

QuorraApi &QuorraApi::instance() {
    if (!_instance)
        _instance = new QuorraApi(velmaro::programPath(QStringLiteral("quorra")),
                                  InstallationSettings::current().quorraApiKey,
                                  ProcessRunner::system(), systemFolderWatchers());
    return *_instance;
}

QuorraApi::QuorraApi(QString baseFolder, QString apiKey, ProcessRunner &runner,
                     FolderWatcherFactory watchers)
    : _baseFolder(std::move(baseFolder)), _apiKey(std::move(apiKey)), _runner(runner),
      _watchers(std::move(watchers)) {}

QString QuorraApi::apiFolder() const { return join(_baseFolder, QStringLiteral("api")); }
QString QuorraApi::inputFolder() const { return join(apiFolder(), QStringLiteral("input")); }
QString QuorraApi::outputFolder() const { return join(apiFolder(), QStringLiteral("output")); }
QString QuorraApi::programPath() const { return join(apiFolder(), QStringLiteral("quorra.exe")); }

QStringList QuorraApi::arguments(const QString &attachmentPath, const QString &message) const {
    QString escaped = message;
    escaped.replace(u'\n', QLatin1String("\\n"));
    QStringList args{QStringLiteral("sendMessages"), QStringLiteral("--file"),
                     QStringLiteral("--message=") + escaped};
    if (!attachmentPath.isEmpty()) args << QStringLiteral("--mediaPath=") + attachmentPath;
    args << QStringLiteral("--apiKey=") + _apiKey;
    return args;
}

void QuorraApi::sendMessages(const QString &attachmentPath, const QString &message,
                             const QStringList &phones) {
    // What a previous batch left would be read as this batch's progress.
    QDir output(outputFolder());
    if (output.exists() && !output.removeRecursively())
        throw Exception(QStringLiteral("Impossibile svuotare la cartella %1").arg(outputFolder()));
    makeFolder(outputFolder());
    makeFolder(inputFolder());

    const QString phonesPath = join(inputFolder(), QStringLiteral("phones.txt"));
    if (QFileInfo::exists(phonesPath) && !QFile::remove(phonesPath))
        throw Exception(QStringLiteral("Impossibile sostituire %1").arg(phonesPath));
    QFile phonesFile(phonesPath);
    const QByteArray content = phones.join(u',').toUtf8();
    if (!phonesFile.open(QIODevice::WriteOnly) || phonesFile.write(content) != content.size() ||
        !phonesFile.flush())
        throw Exception(QStringLiteral("Impossibile scrivere %1: %2")
                            .arg(phonesPath, phonesFile.errorString()));
    phonesFile.close();

    try {
        _runner.startDetached(programPath(), arguments(attachmentPath, message), apiFolder());
    } catch (const DetailedError &e) {
        throw DetailedError(QStringLiteral("Failed to send messages: ") + e.message(), e.detail());
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Failed to send messages: ") + e.message());
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("Failed to send messages: ") + QString::fromUtf8(e.what()));
    }
}

std::unique_ptr<QuorraEventStream> QuorraApi::listenEvents() const {
    return std::make_unique<QuorraEventStream>(outputFolder(), _watchers(outputFolder()));
}

} // namespace velmaro
