#include "standin/lib/local_backend.h"
#include "standin/lib/local_routes/route_support.h"

#include <QWebSocket>

#include <algorithm>

namespace standin {

using namespace velmaro;
using namespace routes;

void LocalBackend::_onSocket(QWebSocket *socket) {
    const QString path = socket->requestUrl().path();
    socket->setParent(this);
    _streams[path].push_back(socket);
    connect(socket, &QWebSocket::disconnected, this, [this, socket, path] {
        _streams[path].removeAll(socket);
        socket->deleteLater();
    });
    if (path == u"/stream/courses")
        socket->sendTextMessage(QString::fromStdString(coursesJson().dump()));
}

void LocalBackend::_coursesChanged() {
    if (_streams.count(QStringLiteral("/stream/courses")))
        sendToStreams(QStringLiteral("/stream/courses"),
                      QString::fromStdString(coursesJson().dump()));
}

void LocalBackend::sendToStreams(const QString &path, const QString &text) {
    const auto it = _streams.find(path);
    if (it == _streams.end()) return;
    for (const auto &s : it->second)
        if (s) s->sendTextMessage(text);
}

void LocalBackend::closeStreams(const QString &path) {
    const auto it = _streams.find(path);
    if (it == _streams.end()) return;
    for (const auto &s : QList(it->second))
        if (s) s->close(QWebSocketProtocol::CloseCodeNormal);
}

int LocalBackend::openStreams(const QString &path) const {
    const auto it = _streams.find(path);
    if (it == _streams.end()) return 0;
    return int(std::count_if(it->second.begin(), it->second.end(), [](const auto &s) {
        return s && s->state() == QAbstractSocket::ConnectedState;
    }));
}

} // namespace standin
