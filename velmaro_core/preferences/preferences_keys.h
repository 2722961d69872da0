#pragma once

#include "velmaro_core/preferences/secure_storage.h"
#include "velmaro_core/util/enum_names.h"

namespace velmaro {

// Every setting of both programs; a value's name is its member in the
// preferences file, so the names never change.
VELMARO_ENUM(PreferencesKeys, localIP, localPORT, brightness, backupOnStart, backupOnClose,
             backupPath, backupShifts, syncInApp, emailSyncInApp, passwordSyncInApp, syncInFendra,
             fendraUsername, fendraPassword, mailServerHost, mailServerPort, mailServerUseSsl,
             mailServerUsername, mailServerPassword, mailServerFromAddress, enableSoundAlerts,
             soundAlertsVolume, showAlert, showWatch, alertTitle, alertSubtitle, logoImagePath,
             backgroundImagePath, inExpiringFiltersDays, usersFilters)

// What each key holds. `none` is the type of the one key that is never written.
enum class PreferenceType { none, text, integer, real, boolean };

struct PreferenceKeyInfo {
    PreferenceType type;
    // What a holder of the main program shows while the file lacks the key.
    StoredValue defaultValue;
    // Every write of the key uses this flag.
    bool encrypted;
};

PreferenceKeyInfo preferenceKeyInfo(PreferencesKeys key);

} // namespace velmaro
