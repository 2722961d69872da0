#pragma once

#include "velmaro_core/hosted/hosted_table_stream.h"
#include "velmaro_core/models/version_info.h"

#include <QObject>
#include <QString>

#include <optional>

namespace velmaro {

// The newest update announcement, as far as it concerns this program: a
// VersionInfo while a newer version is announced for this gym, none
// otherwise. One event when the stream opens and one after every change of
// the announcements. The stream lives as long as this object.
class VersionInfoStream : public QObject {
    Q_OBJECT
public:
    // `query` gives the newest announcement as a list of at most one row.
    VersionInfoStream(HostedBackendClient *client, HostedQuery query, QString currentVersion,
                      QString gymId, QObject *parent = nullptr);

    // The event for one delivery. Throws Exception when a version is not
    // dotted digits.
    static std::optional<VersionInfo> offer(const Json &rows, const QString &currentVersion,
                                            const QString &gymId);

signals:
    void versionChanged(const std::optional<velmaro::VersionInfo> &version);
    // A failed delivery (the hosted backend, or an unreadable announcement);
    // the stream stays open.
    void failed(const QString &message);

private:
    void _deliver(const Json &rows);

    QString _currentVersion;
    QString _gymId;
    HostedTableStream _rows;
};

} // namespace velmaro
