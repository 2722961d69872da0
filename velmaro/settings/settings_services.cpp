#include "velmaro/settings/settings_services.h"

#include "velmaro/frame/open_file_dialog.h"
#include "velmaro/frame/sync_button_provider.h"
#include "velmaro/frame/theme_provider.h"
#include "velmaro_core/hosted/hosted_backend_client.h"
#include "velmaro_core/platform/process_runner.h"
#include "velmaro_core/preferences/backend_preferences_manager.h"
#include "velmaro_core/preferences/backup_preferences_manager.h"
#include "velmaro_core/preferences/sorvik_preferences_manager.h"
#include "velmaro_core/services/fendra_service.h"
#include "velmaro_core/services/mail_service.h"
#include "velmaro_core/services/sync_in_app_service.h"

namespace velmaro {

SyncAccount SettingsServices::fendraAccount(FendraService &fendra) {
    return {&fendra.syncInFendra(), &fendra.username(), &fendra.password(),
            [&fendra](const QString &p) { fendra.setPassword(p); }};
}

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
    s.fendra = fendraAccount(FendraService::instance());
    s.storage = &secureStorage();
    s.processes = &ProcessRunner::system();
    s.files = &OpenFileDialog::system();
    s.syncSettingsChanged = [] { syncButtonProvider().notify(); };
    return s;
}

} // namespace velmaro
