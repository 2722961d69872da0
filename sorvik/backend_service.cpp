#include "sorvik/backend_service.h"

#include "velmaro_core/local/api_service.h"

#include <QDebug>

namespace sorvik {

using K = velmaro::PreferencesKeys;

BackendService *BackendService::_privateConstructor() {
    return new BackendService(velmaro::secureStorage());
}

BackendService &BackendService::instance() {
    static BackendService *service = _privateConstructor(); // lives for the whole run
    return *service;
}

BackendService::BackendService(velmaro::SecureStorage &storage)
    : _ip(K::localIP, QStringLiteral("127.0.0.1"), storage), _port(K::localPORT, 3000, storage) {}

void BackendService::init() {
    auto &api = velmaro::ApiService::instance();
    // A hand-edited entry of another type that does not read as the address
    // keeps the default rather than stopping the monitor.
    if (const auto host = _ip.as<QString>())
        api.setHost(*host);
    else
        qWarning() << "localIP is not a text; using" << api.host();
    if (const auto port = _port.as<int>())
        api.setPort(*port);
    else
        qWarning() << "localPORT is not an integer; using" << api.port();
}

} // namespace sorvik
