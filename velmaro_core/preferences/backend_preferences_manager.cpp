#include "velmaro_core/preferences/backend_preferences_manager.h"

#include "velmaro_core/local/api_service.h"

namespace velmaro {

using K = PreferencesKeys;

BackendPreferencesManager *BackendPreferencesManager::_privateConstructor() {
    return new BackendPreferencesManager(secureStorage());
}

BackendPreferencesManager &BackendPreferencesManager::instance() {
    static BackendPreferencesManager *manager = _privateConstructor(); // lives for the whole run
    return *manager;
}

BackendPreferencesManager::BackendPreferencesManager(SecureStorage &storage)
    : _ip(K::localIP, storage), _port(K::localPORT, storage) {}

void BackendPreferencesManager::_applyHost() {
    ApiService::instance().setHost(_ip.typed<QString>());
}

void BackendPreferencesManager::_applyPort() { ApiService::instance().setPort(_port.typed<int>()); }

void BackendPreferencesManager::init() {
    _applyHost();
    _applyPort();
}

void BackendPreferencesManager::setLocalIP(const QString &ip) {
    _ip.write(ip, true);
    _applyHost();
}

void BackendPreferencesManager::setLocalPORT(int port) {
    _port.write(port, true);
    _applyPort();
}

} // namespace velmaro
