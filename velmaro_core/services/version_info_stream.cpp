#include "velmaro_core/services/version_info_stream.h"

#include "velmaro_core/services/version_utils.h"

namespace velmaro {

VersionInfoStream::VersionInfoStream(HostedBackendClient *client, HostedQuery query,
                                     QString currentVersion, QString gymId, QObject *parent)
    : QObject(parent), _currentVersion(std::move(currentVersion)), _gymId(std::move(gymId)),
      _rows(client, std::move(query)) {
    connect(&_rows, &HostedTableStream::rowsChanged, this, &VersionInfoStream::_deliver);
    connect(&_rows, &HostedTableStream::failed, this, &VersionInfoStream::failed);
}

std::optional<VersionInfo> VersionInfoStream::offer(const Json &rows, const QString &currentVersion,
                                                    const QString &gymId) {
    if (!rows.is_array() || rows.empty()) return std::nullopt;
    const Json &row = rows.front();
    if (!row.is_object()) throw JsonError(QStringLiteral("Annuncio di versione illeggibile"));
    const auto version = json::optional<QString>(row, "version");
    if (!version) return std::nullopt;
    if (!VersionUtils::hasNewVersion(currentVersion, *version)) return std::nullopt;
    const auto target = json::optional<QString>(row, "target");
    if (target && *target != gymId) return std::nullopt;
    return VersionInfo{*version, json::optional<QString>(row, "changelog"),
                       json::optional<QString>(row, "url")};
}

void VersionInfoStream::_deliver(const Json &rows) {
    std::optional<VersionInfo> event;
    try {
        event = offer(rows, _currentVersion, _gymId);
    } catch (const std::exception &e) {
        emit failed(errorText(e));
        return;
    }
    emit versionChanged(event);
}

} // namespace velmaro
