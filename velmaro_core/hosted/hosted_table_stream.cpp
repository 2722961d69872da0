#include "velmaro_core/hosted/hosted_table_stream.h"

#include "velmaro_core/hosted/hosted_backend_client.h"

namespace velmaro {

HostedTableStream::HostedTableStream(HostedBackendClient *client, HostedQuery query,
                                     QObject *parent)
    : QObject(parent), _client(client), _query(std::move(query)) {
    static int serial = 0;
    const QString name = QStringLiteral("stream-%1-%2").arg(_query.table()).arg(++serial);
    _channel = client->channel(name);
    _channel->onPostgresChanges(QStringLiteral("*"), QStringLiteral("public"), _query.table(), {},
                                [this](const Json &) { _fetch(); });
    connect(_channel, &HostedChannel::subscribed, this, [this] { _fetch(); });
    connect(_channel, &HostedChannel::failed, this, &HostedTableStream::failed);
    _channel->subscribe();
}

HostedTableStream::~HostedTableStream() {
    if (_channel) _client->removeChannel(_channel);
}

QCoro::Task<void> HostedTableStream::_fetch() {
    if (_fetching) {
        _again = true;
        co_return;
    }
    QPointer<HostedTableStream> self(this);
    _fetching = true;
    do {
        _again = false;
        try {
            const Json rows = co_await _query.execute();
            if (!self) co_return;
            emit rowsChanged(rows);
        } catch (const std::exception &e) {
            if (!self) co_return;
            emit failed(errorText(e));
        }
    } while (self && _again);
    if (self) _fetching = false;
}

} // namespace velmaro
