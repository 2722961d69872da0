#pragma once

#include "sorvik/preference.h"

namespace sorvik {

// The local backend's address as the desk program stored it, read once at
// start and handed to ApiService; the monitor never changes it afterwards.
class BackendService {
public:
    static BackendService &instance();
    // Tests build their own on a store of their choosing.
    explicit BackendService(velmaro::SecureStorage &storage);

    const Preference &ip() const { return _ip; }
    const Preference &port() const { return _port; }

    // Every request and the entries stream go to this address from now on.
    void init();

private:
    static BackendService *_privateConstructor();

    Preference _ip;
    Preference _port;
};

} // namespace sorvik
