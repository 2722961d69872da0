#include "velmaro/frame/preference_brightness_store.h"

#include "velmaro_core/preferences/preference.h"

namespace velmaro {

struct PreferenceBrightnessStore::Impl {
    Preference preference;
};

PreferenceBrightnessStore::PreferenceBrightnessStore()
    : _impl(std::make_unique<Impl>(Impl{Preference(PreferencesKeys::brightness)})) {}

PreferenceBrightnessStore::PreferenceBrightnessStore(SecureStorage &storage)
    : _impl(std::make_unique<Impl>(Impl{Preference(PreferencesKeys::brightness, storage)})) {}

PreferenceBrightnessStore::~PreferenceBrightnessStore() = default;

std::optional<QString> PreferenceBrightnessStore::read() const {
    return _impl->preference.as<QString>();
}

void PreferenceBrightnessStore::write(const QString &text) { _impl->preference.write(text, false); }

} // namespace velmaro
