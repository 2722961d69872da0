#pragma once

#include "standin/lib/https_server.h"

#include "velmaro_core/util/clock.h"
#include "velmaro_core/util/json.h"

#include <QList>
#include <QObject>

namespace standin {

// The local backup service: takes backups on demand (it records when) and
// keeps the weekly schedule of backup times, as the programs reach it.
class BackupService : public QObject {
    Q_OBJECT
public:
    explicit BackupService(QObject *parent = nullptr);

    void setClock(const velmaro::Clock *clock) { _clock = clock; }
    // The schedule under "backupSchedule" (a list of {"id","dayOfWeek","start"}).
    void seed(const velmaro::Json &data);

    // As LocalBackend::start.
    quint16 start(const QString &certificatePath, const QString &keyPath, quint16 port = 0);
    quint16 port() const { return _server.port(); }

    const QList<SeenRequest> &requests() const { return _server.requests(); }
    const QList<velmaro::DateTime> &backups() const { return _backups; }
    const velmaro::Json &schedule() const { return _schedule; }

    // Keeps the answers to this method and path ("/backup/schedule") until
    // releaseHeld(); each is handled then, in the order it came.
    void holdRequests(const QByteArray &method, const QString &path) {
        _server.holdRequests(
            [method, path](const HttpRequest &r) { return r.method == method && r.path == path; });
    }
    int heldCount() const { return _server.heldCount(); }
    void releaseHeld() { _server.releaseHeld(); }

    HttpResponse handle(const HttpRequest &request);

private:
    HttpsServer _server;
    const velmaro::Clock *_clock;
    velmaro::Json _schedule = velmaro::Json::array();
    QList<velmaro::DateTime> _backups;
};

} // namespace standin
