#include "sorvik/main_screen.h"
#include "sorvik/navigator_key.h"
#include "sorvik/ui_utils.h"

#include "tests/support/async.h"
#include "tests/support/console_capture.h"
#include "tests/support/standins/local_services.h"
#include "tests/support/widgets/screenshot.h"
#include "tests/support/widgets/widget_test.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/feedback/toast_host.h"
#include "velmaro_core/platform/installation_settings.h"
#include "velmaro_core/preferences/secure_storage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

extern "C" QWidget *sorvik_app_main(const QStringList &arguments);

using namespace std::chrono_literals;
using velmaro::InstallationSettings;

namespace {

struct StartupCase {
    const char *name;
    InstallationSettings (*settings)();
};

QString shownText(const char *name) {
    uikit::ToastHost *host = sorvik::navigatorKey().toastHost();
    if (!host || !host->currentToast()) return {};
    auto *text = host->currentToast()->findChild<uikit::Text *>(QString::fromLatin1(name));
    return text ? text->text() : QString();
}

class SorvikStartupErrorTest : public ::testing::TestWithParam<StartupCase> {
protected:
    void SetUp() override {
        testsupport::useKit();
        qputenv("VELMARO_HOME", QFile::encodeName(home.path()));
        // What the monitor would listen to if it went on: nothing answers
        // there, so listening would replace the message with its failure.
        velmaro::SecureStorage file(home.filePath(QStringLiteral(".Velmaro_Preferences.json")),
                                    QString());
        file.write(QStringLiteral("localIP"), QStringLiteral("127.0.0.1"), false);
        file.write(QStringLiteral("localPORT"), int(testsupport::closedPort()), false);
    }
    void TearDown() override {
        qunsetenv("VELMARO_HOME");
        InstallationSettings::reset();
    }

    QTemporaryDir home;
};

TEST_P(SorvikStartupErrorTest, TheMonitorSaysWhyOnItsScreenAndListensForNoEntry) {
    const InstallationSettings settings = GetParam().settings();
    const QString problem = settings.startupError();
    ASSERT_FALSE(problem.isEmpty());
    InstallationSettings::setCurrent(settings);

    testsupport::ConsoleCapture console;
    std::unique_ptr<QWidget> window(sorvik_app_main({}));
    ASSERT_TRUE(window);
    window->resize(1280, 720);
    window->show();
    testsupport::spin(1500ms);

    EXPECT_TRUE(console.messages().contains("sorvik: " + problem));
    auto *screen = qobject_cast<sorvik::MainScreen *>(window.get());
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->stream()->isConnected());
    EXPECT_EQ(shownText("toastTitle"), QString::fromUtf8(sorvik::UiUtils::destructiveTitle));
    EXPECT_EQ(shownText("toastDescription"), problem);
    testsupport::saveScreenshot(window.get(),
                                QStringLiteral("sorvik_startup_error_") + GetParam().name,
                                testsupport::PictureChecks{{problem}});
}

INSTANTIATE_TEST_SUITE_P(, SorvikStartupErrorTest,
                         ::testing::Values(StartupCase{"no_file",
                                                       [] { return InstallationSettings{}; }},
                                           StartupCase{"no_passphrase",
                                                       [] {
                                                           return InstallationSettings::parse(
                                                               "[local]\ncertificateSha256=00\n");
                                                       }}),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace
