#include "velmaro_core/preferences/preferences_keys.h"

#include "velmaro_core/platform/program_folder.h"

namespace velmaro {

PreferenceKeyInfo preferenceKeyInfo(PreferencesKeys key) {
    using K = PreferencesKeys;
    using T = PreferenceType;
    const StoredValue none;
    const StoredValue empty = QString();
    const bool plain = false, encrypted = true;
    switch (key) {
    case K::localIP:
        return {T::text, QStringLiteral("127.0.0.1"), encrypted};
    case K::localPORT:
        return {T::integer, 3000, encrypted};
    case K::brightness:
        return {T::text, QStringLiteral("light"), plain};
    case K::backupOnStart:
        return {T::boolean, false, plain};
    case K::backupOnClose:
        return {T::boolean, false, plain};
    case K::backupPath:
        return {T::text, programPath(QStringLiteral("backups")), plain};
    case K::backupShifts:
        return {T::none, none, plain};
    case K::syncInApp:
        return {T::boolean, false, plain};
    case K::emailSyncInApp:
        return {T::text, empty, plain};
    case K::passwordSyncInApp:
        return {T::text, empty, encrypted};
    case K::syncInFendra:
        return {T::boolean, false, plain};
    case K::fendraUsername:
        return {T::text, empty, plain};
    case K::fendraPassword:
        return {T::text, empty, encrypted};
    case K::mailServerHost:
        return {T::text, empty, plain};
    case K::mailServerPort:
        return {T::integer, 587, plain};
    case K::mailServerUseSsl:
        return {T::boolean, true, plain};
    case K::mailServerUsername:
        return {T::text, empty, plain};
    case K::mailServerPassword:
        return {T::text, empty, encrypted};
    case K::mailServerFromAddress:
        return {T::text, empty, plain};
    case K::enableSoundAlerts:
        return {T::boolean, true, plain};
    case K::soundAlertsVolume:
        return {T::real, 100.0, plain};
    // The monitor hides the notice while the key is absent: it builds its own
    // preference with no default.
    case K::showAlert:
        return {T::boolean, false, plain};
    case K::showWatch:
        return {T::boolean, true, plain};
    case K::alertTitle:
        return {T::text, none, plain};
    case K::alertSubtitle:
        return {T::text, none, plain};
    case K::logoImagePath:
        return {T::text, none, encrypted};
    case K::backgroundImagePath:
        return {T::text, none, encrypted};
    case K::inExpiringFiltersDays:
        return {T::integer, 10, plain};
    case K::usersFilters:
        return {T::text, none, plain};
    }
    return {T::none, none, plain};
}

} // namespace velmaro
