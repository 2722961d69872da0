#pragma once

#include "velmaro_core/preferences/preference.h"

namespace sorvik {

// The entrance monitor's setting: read from the shared file when it is built,
// then fixed. The monitor never writes the file, so there is no write here.
class Preference : private velmaro::Preference {
public:
    Preference(velmaro::PreferencesKeys key, velmaro::StoredValue defaultValue,
               velmaro::SecureStorage &storage = velmaro::secureStorage())
        : velmaro::Preference(key, std::move(defaultValue), storage) {}

    using velmaro::Preference::as;
    using velmaro::Preference::key;
    using velmaro::Preference::value;
};

} // namespace sorvik
