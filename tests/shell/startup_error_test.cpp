/*
 * Starts the whole desk program with installation settings that give a start-up error, and checks
 * that it stops on the splash's failure view with no retry button, logs the error to the console
 * and shows it in a destructive toast. Each case builds its settings through a function pointer
 * and installs them as current; TearDown resets them so later tests do not inherit them.
 */
#include "tests/shell/shell_environment.h"
#include "tests/support/async.h"
#include "tests/support/console_capture.h"
#include "tests/support/widgets/screenshot.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/feedback/toast_host.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro/shell/app.h"
#include "velmaro/shell/main.h"
#include "velmaro/shell/splash_screen.h"
#include "velmaro_core/platform/installation_settings.h"

#include <gtest/gtest.h>

#include <memory>

using namespace velmaro;
using namespace std::chrono_literals;

namespace {

struct StartupCase {
    const char *name;
    // A plain function rather than a value, called in the test body, so each case builds its
    // settings fresh.
    InstallationSettings (*settings)();
};

class StartupErrorTest : public ::testing::TestWithParam<StartupCase> {
protected:
    StartupErrorTest() { testsupport::useShellEnvironment(); }
    void TearDown() override { InstallationSettings::reset(); }
};

// Finds a text child of the toast now shown by its object name; gives an empty string when there
// is no host, no toast or no such child, so a missing toast fails the comparisons instead of
// crashing.
QString shownText(uikit::ToastHost *host, const char *name) {
    if (!host || !host->currentToast()) return {};
    auto *text = host->currentToast()->findChild<uikit::Text *>(QString::fromLatin1(name));
    return text ? text->text() : QString();
}

TEST_P(StartupErrorTest, TheDeskProgramSaysWhyAndStopsBeforeTheMainWindow) {
    const InstallationSettings settings = GetParam().settings();
    const QString problem = settings.startupError();
    // A case only means something if its settings report an error.
    ASSERT_FALSE(problem.isEmpty());
    InstallationSettings::setCurrent(settings);

    testsupport::ConsoleCapture console;
    // The window is owned here and deleted when the test ends.
    std::unique_ptr<QWidget> window(velmaro_app_main({}));
    ASSERT_TRUE(window) << "the program showed nothing";
    window->resize(1000, 700);
    window->show();
    // Runs the event loop so the start steps happen before the checks.
    testsupport::spin(300ms);

    // The error is logged with the velmaro: prefix.
    EXPECT_TRUE(console.messages().contains("velmaro: " + problem));
    auto *app = qobject_cast<App *>(window.get());
    ASSERT_TRUE(app);
    auto *splash = qobject_cast<SplashScreen *>(app->home());
    ASSERT_TRUE(splash) << "the start went past the failure view";
    EXPECT_TRUE(splash->failed());
    EXPECT_FALSE(splash->isLoading());
    EXPECT_EQ(splash->message(), "Errore durante l'avvio");
    // Unlike a failed service restart, an installation error offers no Riprova.
    EXPECT_FALSE(splash->retryButton()->isVisibleTo(splash));

    uikit::ToastHost *host = navigatorKey().toastHost();
    EXPECT_EQ(shownText(host, "toastTitle"), QString::fromUtf8(UiUtils::destructiveTitle));
    EXPECT_EQ(shownText(host, "toastDescription"), problem);
    testsupport::saveScreenshot(window.get(), QStringLiteral("startup_error_") + GetParam().name,
                                testsupport::PictureChecks{{problem, "Errore durante l'avvio"}});
}

INSTANTIATE_TEST_SUITE_P(
    , StartupErrorTest,
    ::testing::Values(StartupCase{"no_file", [] { return InstallationSettings{}; }},
                      StartupCase{"no_passphrase",
                                  [] {
                                      return InstallationSettings::parse(
                                          "[hosted]\nurl=http://127.0.0.1:3010\n");
                                  }}),
    [](const auto &p) { return std::string(p.param.name); });

} // namespace
