#pragma once

#include "tests/support/fake_process_runner.h"
#include "tests/support/standins/hosted_fixture.h"
#include "tests/support/widgets/answering_file_dialog.h"
#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/toast_log.h"
#include "tests/support/widgets/widget_test.h"

#include "velmaro/frame/app_themes.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro/frame/preference_brightness_store.h"
#include "velmaro/frame/sync_button_provider.h"
#include "velmaro/frame/theme_provider.h"
#include "velmaro/settings/settings_services.h"
#include "velmaro_core/preferences/backend_preferences_manager.h"
#include "velmaro_core/preferences/backup_preferences_manager.h"
#include "velmaro_core/preferences/sorvik_preferences_manager.h"
#include "velmaro_core/services/fendra_service.h"
#include "velmaro_core/services/mail_service.h"
#include "velmaro_core/services/sync_in_app_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace settings_test {

// Everything the settings page writes through, on a preferences file of the
// test's own in a program folder of its own: restart() reads the file again
// with new managers, as the program does when it is started again.
class SettingsTest : public testsupport::HostedFixture {
protected:
    void SetUp() override {
        testsupport::HostedFixture::SetUp();
        ASSERT_TRUE(home.isValid());
        qputenv("VELMARO_HOME", home.path().toUtf8());
        testsupport::useDeskKit();
        velmaro::navigatorKey().install(&window);
        toasts = std::make_unique<testsupport::ToastLog>(velmaro::navigatorKey().toastHost());
        restart();
    }
    void TearDown() override { qunsetenv("VELMARO_HOME"); }

    QString preferencesFile() const { return home.filePath(".Velmaro_Preferences.json"); }

    void restart() {
        syncButton.reset();
        fendra.reset();
        sync.reset();
        mail.reset();
        backup.reset();
        sorvik.reset();
        backend.reset();
        theme.reset();
        storage = std::make_unique<velmaro::SecureStorage>(preferencesFile(), passphrase);
        theme = std::make_unique<velmaro::ThemeProvider>(
            std::make_unique<velmaro::PreferenceBrightnessStore>(*storage));
        backend = std::make_unique<velmaro::BackendPreferencesManager>(*storage);
        sorvik = std::make_unique<velmaro::SorvikPreferencesManager>(*storage);
        backup = std::make_unique<velmaro::BackupPreferencesManager>(*storage);
        mail = std::make_unique<velmaro::MailService>(*storage);
        sync = std::make_unique<velmaro::SyncInAppService>(*client, *storage,
                                                           QStringLiteral("gym-7"), nullptr);
        fendra = std::make_unique<velmaro::FendraService>(
            *storage, velmaro::FendraService::Endpoint{"https://127.0.0.1:9", "482913607"});
        syncButton = std::make_unique<velmaro::SyncButtonProvider>(sync.get(), fendra.get());
    }

    velmaro::SettingsServices services() {
        velmaro::SettingsServices s;
        s.theme = theme.get();
        s.backend = backend.get();
        s.sorvik = sorvik.get();
        s.backup = backup.get();
        s.mail = mail.get();
        s.syncInApp = sync.get();
        s.fendra = velmaro::SettingsServices::fendraAccount(*fendra);
        s.storage = storage.get();
        s.processes = &runner;
        s.files = &files;
        s.syncSettingsChanged = [this] {
            ++syncNotices;
            syncButton->notify();
        };
        return s;
    }

    // The entry as the file holds it: {"value", "type", "encrypted"}.
    velmaro::Json fileEntry(const char *key) const {
        QFile f(preferencesFile());
        if (!f.open(QIODevice::ReadOnly)) return nullptr;
        const velmaro::Json content =
            velmaro::Json::parse(f.readAll().toStdString(), nullptr, false);
        return content.is_object() && content.contains(key) ? content[key] : velmaro::Json();
    }

    const QString passphrase = QStringLiteral("Gy7!pAlX2q#");
    QTemporaryDir home;
    testsupport::TestWindow window{{1280, 800}};
    std::unique_ptr<testsupport::ToastLog> toasts;
    testsupport::FakeProcessRunner runner;
    testsupport::AnsweringFileDialog files;
    int syncNotices = 0;

    std::unique_ptr<velmaro::SecureStorage> storage;
    std::unique_ptr<velmaro::ThemeProvider> theme;
    std::unique_ptr<velmaro::BackendPreferencesManager> backend;
    std::unique_ptr<velmaro::SorvikPreferencesManager> sorvik;
    std::unique_ptr<velmaro::BackupPreferencesManager> backup;
    std::unique_ptr<velmaro::MailService> mail;
    std::unique_ptr<velmaro::SyncInAppService> sync;
    std::unique_ptr<velmaro::FendraService> fendra;
    // The main window's sync button as the settings page's notices reach it.
    std::unique_ptr<velmaro::SyncButtonProvider> syncButton;
};

} // namespace settings_test
