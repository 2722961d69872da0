#include "velmaro_core/services/quorra_event_stream.h"

#include "velmaro_core/util/errors.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace velmaro {

namespace {
QString readText(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}
} // namespace

QuorraEventStream::QuorraEventStream(QString outputFolder, std::unique_ptr<FolderWatcher> watcher,
                                     QObject *parent)
    : QObject(parent), _outputFolder(std::move(outputFolder)), _watcher(std::move(watcher)) {
    connect(_watcher.get(), &FolderWatcher::fileChanged, this, &QuorraEventStream::handle);
}

QuorraEventStream::~QuorraEventStream() = default;

void QuorraEventStream::handle(const QString &path) {
    try {
        _handleOrThrow(path);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Error in listenEvents:" << errorText(e);
    }
}

bool QuorraEventStream::_handleOrThrow(const QString &path) {
    // Only the name counts: the folders above may be called anything.
    const QString name = QFileInfo(path).fileName();
    const QDir out(_outputFolder);
    if (name.contains(QLatin1String("qrCode.png"))) {
        _event.qrCodePath = QDir::toNativeSeparators(out.filePath(QStringLiteral("qrCode.png")));
    } else if (name.contains(QLatin1String("counter.txt"))) {
        const QString file = out.filePath(QStringLiteral("counter.txt"));
        if (!QFileInfo::exists(file)) return false;
        bool ok = false;
        const int counter = readText(file).trimmed().toInt(&ok);
        _event.counter = ok ? counter : 0;
    } else if (name.contains(QLatin1String("status.txt"))) {
        const QString file = out.filePath(QStringLiteral("status.txt"));
        if (!QFileInfo::exists(file)) return false;
        const QuorraApiStatus status = quorraApiStatusOf(readText(file));
        _event.status = status;
        QPointer<QuorraEventStream> self(this);
        emit statusRead(status);
        if (!self) return true;
    } else if (name.contains(QLatin1String("error.txt"))) {
        // Read as the others are; nothing of it is kept.
        const QString file = out.filePath(QStringLiteral("error.txt"));
        if (!QFileInfo::exists(file)) return false;
        readText(file);
    } else {
        return false;
    }
    emit event(_event);
    return true;
}

} // namespace velmaro
