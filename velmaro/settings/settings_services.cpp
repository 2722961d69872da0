#include "velmaro/settings/settings_services.h"

#include "velmaro/frame/open_file_dialog.h"
#include "velmaro/frame/theme_provider.h"
#include "velmaro_core/hosted/hosted_backend_client.h"
#include "velmaro_core/platform/process_runner.h"
#include "velmaro_core/preferences/backend_preferences_manager.h"
#include "velmaro_core/preferences/backup_preferences_manager.h"
#include "velmaro_core/preferences/sorvik_preferences_manager.h"
#include "velmaro_core/services/mail_service.h"
#include "velmaro_core/services/sync_in_app_service.h"

namespace velmaro {

namespace {
// FENDRA-SERVICE: the training-program account, until its service is on main.
SyncAccount fendraAccount() {
    using K = PreferencesKeys;
    static Preference enabled(K::syncInFendra), user(K::fendraUsername),
        password(K::fendraPassword);
    return {&enabled, &user, &password, [](const QString &p) { password.write(p, true); }};
}
} // namespace

SettingsServices SettingsServices::program() {
    SettingsServices s;
    s.theme = &themeProvider();
    s.backend = &BackendPreferencesManager::instance();
    s.sorvik = &SorvikPreferencesManager::instance();
    s.backup = &BackupPreferencesManager::instance();
    s.mail = &MailService::instance();
    // Made at start, before the main window; a program without it has no
    // hosted account to show.
    if (HostedBackendClient::isInitialized()) s.syncInApp = &SyncInAppService::instance();
    s.fendra = fendraAccount();
    s.storage = &secureStorage();
    s.processes = &ProcessRunner::system();
    s.files = &OpenFileDialog::system();
    s.syncSettingsChanged = [] {
        // SYNC-BUTTON-HOOK: syncButtonProvider() is told here once it is on main.
    };
    return s;
}

} // namespace velmaro
