#include "runner/single_instance.h"

#include "runner/process.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QtDebug>

namespace runner {

namespace {
constexpr int waitMs = 2000;
const QByteArray forward = "forward\n";
} // namespace

SingleInstance::SingleInstance(QString key, QObject *parent)
    : QObject(parent), _key(std::move(key)),
      _lock(QDir(QDir::tempPath()).filePath(_key + QStringLiteral(".lock"))) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::keyFor(const QString &program, const QString &programFolder) {
    // The folder and the user in a short name: socket names have little room.
    const QByteArray owner =
        QDir(programFolder).absolutePath().toUtf8() + '\n' + qgetenv("USER") + qgetenv("USERNAME");
    return program + QLatin1Char('-') +
           QString::fromLatin1(
               QCryptographicHash::hash(owner, QCryptographicHash::Sha256).toHex().left(16));
}

bool SingleInstance::claim() {
    if (!_lock.tryLock(waitMs)) qWarning() << "single instance: lock not taken, going on";
    const bool alone = !_handOver();
    if (alone && !_listen())
        qWarning().noquote() << "single instance: not listening for later starts:"
                             << (_server ? _server->errorString() : QString());
    _lock.unlock();
    return alone;
}

bool SingleInstance::_handOver() {
    QLocalSocket socket;
    socket.connectToServer(_key);
    if (!socket.waitForConnected(waitMs)) return false;
    // The running copy may take the foreground, which this start was given.
    process::allowForeground();
    socket.write(forward);
    if (!socket.waitForBytesWritten(waitMs)) return false;
    // Its answer says it heard; a copy that hangs does not keep this one.
    socket.waitForReadyRead(waitMs);
    return true;
}

bool SingleInstance::_listen() {
    _server = std::make_unique<QLocalServer>();
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(_key)) {
        // Left behind by a copy that did not end normally: nobody answered on it.
        if (_server->serverError() != QAbstractSocket::AddressInUseError) return false;
        QLocalServer::removeServer(_key);
        if (!_server->listen(_key)) return false;
    }
    connect(_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = _server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) return;
                const QByteArray line = socket->readLine();
                if (line != forward) return;
                socket->write("ok\n");
                emit forwardRequested();
            });
        }
    });
    return true;
}

} // namespace runner
