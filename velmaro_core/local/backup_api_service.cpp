#include "velmaro_core/local/backup_api_service.h"

namespace velmaro {

BackupApiService *BackupApiService::_privateConstructor() {
    auto *service = new BackupApiService();
    // The demo, where it cannot have a network of its own, runs the backup
    // stand-in on a free port and says which.
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("VELMARO_BACKUP_PORT", &ok);
    if (ok && port > 0 && port < 65536) service->_port = port;
    return service;
}

BackupApiService &BackupApiService::instance() {
    static BackupApiService *service = _privateConstructor(); // lives for the whole run
    return *service;
}

void BackupApiService::setAddressForTesting(const QString &host, int port) {
    _host = host;
    _port = port;
}

QUrl BackupApiService::url(const QString &path) const {
    return QUrl::fromEncoded(
        (QStringLiteral("https://") + _host + u':' + QString::number(_port) + path).toUtf8(),
        QUrl::StrictMode);
}

QCoro::Task<Json> BackupApiService::send(QByteArray method, QString path,
                                         std::optional<Json> body) {
    HttpOutcome outcome = co_await _client.send(method, url(path), std::move(body));
    if (!outcome.succeeded()) throw LocalHttpClient::failure(outcome);
    co_return std::move(outcome.answer->data);
}

} // namespace velmaro
