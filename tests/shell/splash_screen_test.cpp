#include "tests/shell/shell_environment.h"
#include "tests/support/async.h"
#include "tests/support/console_capture.h"
#include "tests/support/fake_process_runner.h"
#include "tests/support/standins/local_backend_standin.h"
#include "tests/support/widgets/screenshot.h"
#include "tests/support/widgets/toast_log.h"
#include "tests/support/widgets/widget_test.h"

#include "standin/lib/backup_service.h"
#include "standin/lib/hosted_backend.h"
#include "ui_kit/controls/button.h"
#include "velmaro/frame/app_themes.h"
#include "velmaro/frame/memory_brightness_store.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro/frame/package_info.h"
#include "velmaro/frame/theme_provider.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro/shared/users_list_provider.h"
#include "velmaro/shell/main.h"
#include "velmaro/shell/splash_screen.h"
#include "velmaro_core/hosted/hosted_backend_client.h"
#include "velmaro_core/local/backup_api_service.h"
#include "velmaro_core/platform/shell_utils.h"
#include "velmaro_core/preferences/backup_preferences_manager.h"
#include "velmaro_core/repositories/backup_repository.h"
#include "velmaro_core/services/sync_in_app_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace velmaro;
using namespace std::chrono_literals;
using testsupport::waitUntil;

namespace {

constexpr const char *anonKey = "anon-key-of-the-tests";
constexpr const char *deskEmail = "desk@palestra.it";
constexpr const char *deskPassword = "segreta-123";

// The whole start against stand-ins: the service manager is a fake runner,
// the members come from the local backend stand-in (or a closed port), the
// sign-in from the hosted stand-in, the backup from the backup stand-in.
class SplashTest : public ::testing::Test {
protected:
    // Every test of this fixture and of its parameterised subclasses shares the program-wide
    // environment; after the first call the function does nothing.
    SplashTest() { testsupport::useShellEnvironment(); }

    void SetUp() override {
        packageInfo().version = "2.7.0";
        navigatorKey().install(&window);
        // The toast log listens on the toast host of the navigator key just installed on this
        // fixture's window, so it records the toasts this test's splash raises.
        toasts = std::make_unique<testsupport::ToastLog>(navigatorKey().toastHost());
        // A preferences file in this test's own temporary folder, apart from the program-wide one,
        // so credentials and the backup choice start empty in every test.
        storage = std::make_unique<SecureStorage>(folder.filePath("prefs.json"), "pass");
        backupPreferences = std::make_unique<BackupPreferencesManager>(*storage);

        hosted.addAccount(deskEmail, deskPassword);
        ASSERT_NE(hosted.listen(), 0);
        HostedBackendConfig config;
        config.url = hosted.url();
        config.anonKey = anonKey;
        config.sessionFolder = folder.filePath("session");
        client = std::make_unique<HostedBackendClient>(config, &network);

        ASSERT_NE(backupService.start(testsupport::trustedCertificate().certificate,
                                      testsupport::trustedCertificate().key),
                  0);
        BackupApiService::instance().setAddressForTesting("127.0.0.1", backupService.port());
        // The local backend starts unreachable on a closed port, so the members load fails unless
        // a test creates a LocalBackendStandIn itself.
        testsupport::useLocalServices(testsupport::closedPort());
    }

    // Without this call the sign-in step finds no credentials; the test without sync credentials
    // relies on that.
    void storeCredentials() {
        storage->write("emailSyncInApp", QString(deskEmail), false);
        storage->write("passwordSyncInApp", QString(deskPassword), true);
    }

    SplashSteps steps() {
        SplashSteps s;
        // All three restarts go through the fake runner, whose gate, exit codes and start failure
        // decide whether a restart waits, fails or passes.
        s.restartBackend = [this] { return ShellUtils::restartBackendService(runner); };
        s.restartBackup = [this] { return ShellUtils::restartBackupService(runner); };
        s.restartAccessControl = [this] {
            return ShellUtils::restartAccessControlServerService(runner);
        };
        s.loginSupabase = [this]() -> QCoro::Task<void> {
            // A sync service is built for each call from the fixture's client and storage, so the
            // sign-in reads whatever credentials storeCredentials left, or none.
            SyncInAppService sync(*client, *storage, "demo-gym", nullptr);
            co_await sync.loginSupabase();
        };
        s.loadUsers = [this] { return users.list(); };
        // Read when the step runs, not when steps() is built, so a test that sets the
        // backup-at-start preference before start() decides whether the backup step runs.
        s.backupOnStart = [this] { return backupPreferences->backupAtStart().typed<bool>(); };
        s.backup = []() -> QCoro::Task<void> { co_await BackupRepository::backup(); };
        // Only recorded: updaterConfig keeps the config handed over, and mainWindows counts
        // openings so the tests can compare it with 1 and catch a second opening.
        s.initUpdates = [this](UpdaterConfig c) { updaterConfig = std::move(c); };
        s.openMainWindow = [this] { ++mainWindows; };
        return s;
    }

    SplashScreen *start() {
        // Parented to the window, which owns and deletes it, and sized to the window so the
        // screenshots show the splash whole.
        auto *splash = new SplashScreen(steps(), &window);
        splash->resize(window.size());
        splash->show();
        return splash;
    }

    bool finished(SplashScreen *splash) {
        // A failed splash that is still loading does not count as an end, since a retry may be
        // under way; waitUntil gives false when neither end comes in time.
        return waitUntil(
            [&] { return mainWindows > 0 || (splash->failed() && !splash->isLoading()); });
    }

    // Holds this test's preferences file and session folder; declared first, it is destroyed after
    // every member that uses it.
    QTemporaryDir folder;
    testsupport::TestWindow window{{1000, 700}};
    std::unique_ptr<testsupport::ToastLog> toasts;
    std::unique_ptr<SecureStorage> storage;
    std::unique_ptr<BackupPreferencesManager> backupPreferences;
    // The client keeps this manager's address; declared before client, it is destroyed after it.
    QNetworkAccessManager network;
    standin::HostedBackend hosted{anonKey};
    std::unique_ptr<HostedBackendClient> client;
    standin::BackupService backupService;
    testsupport::FakeProcessRunner runner;
    UsersListProvider users;
    std::optional<UpdaterConfig> updaterConfig;
    int mainWindows = 0;
    testsupport::ConsoleCapture console;
};

// The title every failure toast carries; tests compare toast titles with it rather than with fixed
// text.
const QString destructive = QString::fromUtf8(UiUtils::destructiveTitle);

TEST_F(SplashTest, BackendDownStopsOnTheFailureViewAndRiprovaReachesTheMainWindowOnce) {
    storeCredentials();
    SplashScreen *splash = start();
    ASSERT_TRUE(finished(splash));
    EXPECT_EQ(mainWindows, 0);
    // The first attempt restarts the services, then fails loading the members from the closed
    // port.
    EXPECT_EQ(splash->message(), "Errore durante l'avvio");
    EXPECT_TRUE(splash->retryButton()->isVisibleTo(splash));
    EXPECT_TRUE(splash->retryButton()->isEnabled());
    EXPECT_EQ(toasts->titles.last(), destructive);
    // The reason in Italian; the class names and the transport's words stay
    // in the console.
    EXPECT_EQ(toasts->descriptions.last(), "Il servizio locale non risponde");
    for (const QString &text : toasts->descriptions)
        EXPECT_FALSE(text.contains("Exception")) << text.toStdString();
    const QStringList logged = console.messages();
    EXPECT_TRUE(std::any_of(logged.cbegin(), logged.cend(),
                            [](const QString &m) { return m.contains("HttpException"); }));
    testsupport::saveScreenshot(&window, "splash_failed",
                                testsupport::PictureChecks{{"Il servizio locale non risponde"}});

    testsupport::LocalBackendStandIn local; // the backend is up now
    // A closed gate holds the runner's next call, keeping the second attempt inside its restarts
    // long enough to look at the view and to click Riprova again.
    runner.gate = testsupport::Gate::make();
    QTest::mouseClick(splash->retryButton(), Qt::LeftButton);
    // While the new attempt restarts the services the failure view stays,
    // and "Riprova" cannot start a second attempt.
    ASSERT_TRUE(waitUntil([&] { return !runner.calls.empty(); }));
    EXPECT_TRUE(splash->failed());
    EXPECT_FALSE(splash->retryButton()->isEnabled());
    // This click lands on a disabled button; the final counts of one main window and six restarts
    // show it started nothing.
    QTest::mouseClick(splash->retryButton(), Qt::LeftButton);
    runner.gate->open();

    ASSERT_TRUE(waitUntil([&] { return mainWindows > 0; }));
    // Keeps waiting so that a second attempt, had one started, would have time to open another
    // main window.
    testsupport::spin(500ms);
    EXPECT_EQ(mainWindows, 1);
    // Six restarts: three from the failed first attempt and three from the retry.
    EXPECT_EQ(
        runner.services(),
        QStringList({"VelmaroBackend", "VelmaroBackupManager", "VelmaroAccessControlServer",
                     "VelmaroBackend", "VelmaroBackupManager", "VelmaroAccessControlServer"}));
    EXPECT_EQ(users.users().size(), 3);
}

struct RestartCase {
    const char *failing; // the service whose restart fails, or none
    QStringList restarted;
};

// The case's name in the test's name, not its bytes.
void PrintTo(const RestartCase &c, std::ostream *os) {
    *os << (c.failing ? c.failing : "none fails");
}

class SplashRestarts : public SplashTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(SplashRestarts, TheFirstFailureIsShownAndSkipsTheRestAndTheStartGoesOn) {
    const RestartCase &c = GetParam();
    // Exit code 3 for the named service makes its restart fail; the toast text checked below
    // quotes that code.
    if (c.failing) runner.exitCodes[c.failing] = 3;
    testsupport::LocalBackendStandIn local;
    storeCredentials();
    ASSERT_TRUE(finished(start()));
    // Restarts stop at the first failure: with VelmaroBackupManager failing,
    // VelmaroAccessControlServer is never asked, and with VelmaroBackend failing neither of the
    // others is.
    EXPECT_EQ(runner.services(), c.restarted);
    // A failed restart does not end the start: the main window still opens, once.
    EXPECT_EQ(mainWindows, 1);
    for (const auto &call : runner.calls) {
        // Every call goes to the service manager with restart as its first argument, whichever
        // service it names.
        EXPECT_EQ(call.program, ShellUtils::serviceManagerPath());
        EXPECT_EQ(call.arguments.value(0), "restart");
    }
    if (c.failing)
        EXPECT_EQ(toasts->descriptions.value(0),
                  QString("nssm.exe restart %1 è terminato con il codice 3").arg(c.failing));
    else
        EXPECT_FALSE(toasts->hasTitle(destructive));
}

// The empty prefix leaves the instance names as the suite's name and the case index.
INSTANTIATE_TEST_SUITE_P(, SplashRestarts,
                         ::testing::Values(RestartCase{nullptr,
                                                       {"VelmaroBackend", "VelmaroBackupManager",
                                                        "VelmaroAccessControlServer"}},
                                           RestartCase{"VelmaroBackend", {"VelmaroBackend"}},
                                           RestartCase{
                                               "VelmaroBackupManager",
                                               {"VelmaroBackend", "VelmaroBackupManager"}}));

class SplashBackup : public SplashTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SplashBackup, TheStartUpBackupRunsOnlyWhenAsked) {
    const bool asked = GetParam();
    backupPreferences->setBackupOnStart(asked);
    testsupport::LocalBackendStandIn local;
    storeCredentials();
    ASSERT_TRUE(finished(start()));
    EXPECT_EQ(mainWindows, 1);
    EXPECT_EQ(backupService.backups().size(), asked ? 1 : 0);
    EXPECT_EQ(toasts->hasTitle("Backup in corso"), asked);
}

INSTANTIATE_TEST_SUITE_P(, SplashBackup, ::testing::Bool());

TEST_F(SplashTest, AFailedBackupStopsOnTheFailureView) {
    backupPreferences->setBackupOnStart(true);
    // The backup API now points to a closed port, so the backup asked for at start fails and,
    // unlike a failed restart, ends on the failure view.
    BackupApiService::instance().setAddressForTesting("127.0.0.1", testsupport::closedPort());
    testsupport::LocalBackendStandIn local;
    storeCredentials();
    SplashScreen *splash = start();
    ASSERT_TRUE(finished(splash));
    EXPECT_EQ(mainWindows, 0);
    EXPECT_EQ(splash->message(), "Errore durante l'avvio");
}

TEST_F(SplashTest, WithoutSyncCredentialsTheSignInFailsWithAToastAndTheMainWindowOpens) {
    // No storeCredentials here: the sign-in fails with a destructive toast as the first toast, yet
    // the start goes on.
    testsupport::LocalBackendStandIn local;
    ASSERT_TRUE(finished(start()));
    EXPECT_EQ(mainWindows, 1);
    EXPECT_EQ(toasts->titles.value(0), destructive);
    EXPECT_FALSE(client->auth().isSignedIn());
}

TEST_F(SplashTest, TheUpdateCheckerIsSetUpWithItsTableAndInstallerArguments) {
    testsupport::LocalBackendStandIn local;
    storeCredentials();
    ASSERT_TRUE(finished(start()));
    // An empty optional means the initUpdates step never ran.
    ASSERT_TRUE(updaterConfig);
    EXPECT_EQ(updaterConfig->tableName, "versions");
    EXPECT_EQ(updaterConfig->installerArgs, QStringList({"/SILENT", "/NORESTART"}));
    EXPECT_TRUE(client->auth().isSignedIn());
}

TEST_F(SplashTest, TheVersionLineShowsTheProductVersionBeforeThePlus) {
    const QString before = QCoreApplication::applicationVersion();
    // The application version with a +1 suffix is set only while readPackageInfo reads it, then
    // restored so later tests see the old value.
    QCoreApplication::setApplicationVersion("2.7.0+1");
    Main::readPackageInfo();
    QCoreApplication::setApplicationVersion(before);
    // A start failure in the runner keeps the splash from reaching the main window; only the
    // version line, read right after start(), is checked.
    runner.startFailure = "stop here";
    SplashScreen *splash = start();
    // Everything from the plus on is dropped: 2.7.0+1 shows as Versione 2.7.0.
    EXPECT_EQ(splash->versionLine(), "Versione 2.7.0");
}

struct LogoCase {
    // Empty means no brightness is set, leaving the theme provider as the program-wide environment
    // left it.
    std::optional<Brightness> stored;
    const char *logo;
    const char *screenshot;
};

// The case's name in the test's name, not its bytes.
void PrintTo(const LogoCase &c, std::ostream *os) { *os << c.screenshot; }

class SplashLogo : public SplashTest, public ::testing::WithParamInterface<LogoCase> {};

TEST_P(SplashLogo, TheLogoFollowsTheStoredBrightness) {
    const LogoCase &c = GetParam();
    packageInfo().version = "2.7.0";
    if (c.stored) themeProvider().setBrightness(*c.stored);
    runner.gate = testsupport::Gate::make(); // stays on its first message
    SplashScreen *splash = start();
    EXPECT_EQ(splash->logo(), c.logo);
    EXPECT_EQ(splash->message(), "Inizializzazione...");
    testsupport::saveScreenshot(&window, c.screenshot,
                                testsupport::PictureChecks{{"Inizializzazione..."}});
    // The theme provider is program-wide, so the brightness is put back to light for the tests
    // that follow.
    themeProvider().setBrightness(Brightness::light);
}

// With no stored brightness the white logo shows; with dark, the black one.
INSTANTIATE_TEST_SUITE_P(
    , SplashLogo,
    ::testing::Values(LogoCase{std::nullopt, "assets/logo_white.png", "splash_light"},
                      LogoCase{Brightness::dark, "assets/logo_black.png", "splash_dark"}));

} // namespace
