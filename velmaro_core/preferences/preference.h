#pragma once

#include "velmaro_core/preferences/preferences_keys.h"
#include "velmaro_core/preferences/secure_storage.h"

#include <optional>

namespace velmaro {

// One setting of the main program: the value stored under its key when the file
// has it, else the default; every write goes straight to the file. Two
// preferences of one key agree only through the file.
class Preference {
public:
    Preference(PreferencesKeys key, StoredValue defaultValue,
               SecureStorage &storage = secureStorage());
    // With the key's own default (see preferenceKeyInfo).
    explicit Preference(PreferencesKeys key, SecureStorage &storage = secureStorage());

    PreferencesKeys key() const { return _key; }
    const StoredValue &value() const { return _value; }
    // The value as the type its holder uses (see storedAs).
    template <typename T> std::optional<T> as() const { return storedAs<T>(_value); }
    // The value as the key's type T. A hand-edited entry of another type is read
    // as T; one that does not read so, or none, gives the key's default (T{}
    // when the key has none).
    template <typename T> T typed() const {
        if (auto v = as<T>()) return *v;
        return storedAs<T>(preferenceKeyInfo(_key).defaultValue).value_or(T{});
    }

    // Replaces the value and stores it; none removes the key from the file, so
    // every later reader gets its default. Without a flag the key's own
    // encryption is used, so one key is always stored the same way.
    void write(const StoredValue &value);
    void write(const StoredValue &value, bool encrypt);

private:
    PreferencesKeys _key;
    StoredValue _value;
    SecureStorage *_storage;
};

} // namespace velmaro
