#pragma once

#include "velmaro/settings/sync_account_card.h"

#include <functional>

namespace velmaro {

class BackendPreferencesManager;
class BackupPreferencesManager;
class FendraService;
class MailService;
class OpenFileDialog;
class ProcessRunner;
class SecureStorage;
class SorvikPreferencesManager;
class SyncInAppService;
class ThemeProvider;

// What the settings page writes through: the program's own managers and
// services by default (program()), a test's otherwise.
struct SettingsServices {
    ThemeProvider *theme = nullptr;
    BackendPreferencesManager *backend = nullptr;
    SorvikPreferencesManager *sorvik = nullptr;
    BackupPreferencesManager *backup = nullptr;
    MailService *mail = nullptr;
    SyncInAppService *syncInApp = nullptr;
    SyncAccount fendra;
    // The store the monitor's two pictures keep their paths in.
    SecureStorage *storage = nullptr;
    // Runs the service manager for the consoles' restarts.
    ProcessRunner *processes = nullptr;
    OpenFileDialog *files = nullptr;
    // Tells the main window's sync button that a sync setting changed.
    std::function<void()> syncSettingsChanged;

    static SettingsServices program();
    // The training-program service's own settings, so that its next sync
    // signs in with what was typed.
    static SyncAccount fendraAccount(FendraService &fendra);
};

} // namespace velmaro
