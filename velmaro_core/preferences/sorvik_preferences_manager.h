#pragma once

#include "velmaro_core/preferences/preference.h"

namespace velmaro {

// The entrance monitor's display and voice-alert settings, as the main program
// edits them. The monitor reads them at its own start, so a change reaches it
// after it restarts. Every write is plain.
class SorvikPreferencesManager {
public:
    static SorvikPreferencesManager &instance();
    explicit SorvikPreferencesManager(SecureStorage &storage);

    Preference &volume() { return _volume; }
    Preference &voiceAlertsOn() { return _voiceAlertsOn; }
    // The settings section writes the notice switch through this one.
    Preference &noticeShown() { return _noticeShown; }
    Preference &clockShown() { return _clockShown; }
    Preference &noticeTitle() { return _noticeTitle; }
    Preference &noticeText() { return _noticeText; }

    // Stored as a real even when whole (100.0): the monitor reads a real.
    void setVolume(double volume);
    void enableSoundAlerts();
    void disableSoundAlerts();
    void setShowWatch(bool shown);
    void setAlertTitle(const QString &title);
    void setAlertSubtitle(const QString &subtitle);

private:
    static SorvikPreferencesManager *_privateConstructor();

    // In this order, so the file is read in this order.
    Preference _volume;
    Preference _voiceAlertsOn;
    Preference _noticeShown;
    Preference _clockShown;
    Preference _noticeTitle;
    Preference _noticeText;
};

} // namespace velmaro
