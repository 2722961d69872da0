#pragma once

#include "velmaro_core/hosted/hosted_query.h"
#include "velmaro_core/util/json.h"

#include <QObject>
#include <QPointer>

namespace velmaro {

class HostedBackendClient;
class HostedChannel;

// The rows of a query, delivered when the stream opens and again after
// every change of the query's table (the query is run again each time).
// The stream lives as long as this object.
class HostedTableStream : public QObject {
    Q_OBJECT
public:
    HostedTableStream(HostedBackendClient *client, HostedQuery query, QObject *parent = nullptr);
    ~HostedTableStream() override;

signals:
    void rowsChanged(const velmaro::Json &rows);
    // A failed query or channel; the stream stays open.
    void failed(const QString &message);

private:
    QCoro::Task<void> _fetch();

    HostedBackendClient *_client;
    HostedQuery _query;
    QPointer<HostedChannel> _channel;
    bool _fetching = false;
    bool _again = false;
};

} // namespace velmaro
