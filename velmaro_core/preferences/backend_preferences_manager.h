#pragma once

#include "velmaro_core/preferences/preference.h"

namespace velmaro {

// The local backend's address: stored encrypted, and handed to ApiService so a
// change applies to the next request at once (open streams keep the old one).
class BackendPreferencesManager {
public:
    static BackendPreferencesManager &instance();
    // Tests build their own on a store of their choosing.
    explicit BackendPreferencesManager(SecureStorage &storage);

    Preference &ip() { return _ip; }
    Preference &port() { return _port; }

    // Gives ApiService the stored address; called once at start, before the
    // first request.
    void init();
    void setLocalIP(const QString &ip);
    void setLocalPORT(int port);

private:
    static BackendPreferencesManager *_privateConstructor();
    void _applyHost();
    void _applyPort();

    Preference _ip;
    Preference _port;
};

} // namespace velmaro
