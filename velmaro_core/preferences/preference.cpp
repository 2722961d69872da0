#include "velmaro_core/preferences/preference.h"

namespace velmaro {

Preference::Preference(PreferencesKeys key, StoredValue defaultValue, SecureStorage &storage)
    : _key(key), _value(std::move(defaultValue)), _storage(&storage) {
    const QString name = enumName(key);
    if (_storage->hasData(name)) _value = _storage->read(name);
}

Preference::Preference(PreferencesKeys key, SecureStorage &storage)
    : Preference(key, preferenceKeyInfo(key).defaultValue, storage) {}

void Preference::write(const StoredValue &value) {
    write(value, preferenceKeyInfo(_key).encrypted);
}

void Preference::write(const StoredValue &value, bool encrypt) {
    _value = value;
    const QString name = enumName(_key);
    if (std::holds_alternative<std::monostate>(value))
        _storage->deleteKey(name);
    else
        _storage->write(name, value, encrypt);
}

} // namespace velmaro
