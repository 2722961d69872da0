#include "velmaro_core/preferences/sorvik_preferences_manager.h"

namespace velmaro {

using K = PreferencesKeys;

SorvikPreferencesManager *SorvikPreferencesManager::_privateConstructor() {
    return new SorvikPreferencesManager(secureStorage());
}

SorvikPreferencesManager &SorvikPreferencesManager::instance() {
    static SorvikPreferencesManager *manager = _privateConstructor(); // lives for the whole run
    return *manager;
}

SorvikPreferencesManager::SorvikPreferencesManager(SecureStorage &storage)
    : _volume(K::soundAlertsVolume, storage), _voiceAlertsOn(K::enableSoundAlerts, storage),
      _noticeShown(K::showAlert, storage), _clockShown(K::showWatch, storage),
      _noticeTitle(K::alertTitle, storage), _noticeText(K::alertSubtitle, storage) {}

void SorvikPreferencesManager::setVolume(double volume) { _volume.write(volume, false); }

void SorvikPreferencesManager::enableSoundAlerts() { _voiceAlertsOn.write(true, false); }

void SorvikPreferencesManager::disableSoundAlerts() { _voiceAlertsOn.write(false, false); }

void SorvikPreferencesManager::setShowWatch(bool shown) { _clockShown.write(shown, false); }

void SorvikPreferencesManager::setAlertTitle(const QString &title) {
    _noticeTitle.write(title, false);
}

void SorvikPreferencesManager::setAlertSubtitle(const QString &subtitle) {
    _noticeText.write(subtitle, false);
}

} // namespace velmaro
