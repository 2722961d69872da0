#include "standin/lib/fendra_backend.h"
#include "tests/shell/shell_environment.h"
#include "tests/support/async.h"
#include "tests/support/fake_process_runner.h"
#include "tests/support/standins/hosted_fixture.h"
#include "tests/support/standins/local_backend_standin.h"
#include "tests/support/widgets/screenshot.h"
#include "tests/support/widgets/widget_test.h"

#include "velmaro/frame/navigation_provider.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro/frame/sync_button.h"
#include "velmaro/frame/sync_button_provider.h"
#include "velmaro/frame/sync_error_tooltip.h"
#include "velmaro/shared/new_sale_provider.h"
#include "velmaro/shell/menu_column.h"
#include "velmaro/shell/navigation_scaffold.h"
#include "velmaro_core/services/fendra_service.h"
#include "velmaro_core/services/sync_in_app_service.h"

#include <QEnterEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmaro;
using testsupport::waitUntil;

namespace {

// The main window with its sync button on the three stand-ins: the local
// backend, the hosted backend and the training-program service.
class MenuSyncButton : public testsupport::HostedFixture {
protected:
    // The constructor body runs before SetUp, so the shell environment is already in place when
    // the base fixture's SetUp starts.
    MenuSyncButton() { testsupport::useShellEnvironment(); }

    // Order matters here: the base SetUp comes first because the in-app service is built on its
    // client, the storage must exist before both services, and the provider needs both services.
    void SetUp() override {
        HostedFixture::SetUp();
        navigatorKey().install(&window);
        ASSERT_TRUE(prefsDir.isValid());
        ASSERT_NE(fendraStandIn.listen(), 0);
        storage = std::make_unique<SecureStorage>(prefsDir.filePath("prefs.json"), "Gy7!pAlX2q#");
        inApp = std::make_unique<SyncInAppService>(*client, *storage, "g1", nullptr);
        fendra = std::make_unique<FendraService>(
            *storage, FendraService::Endpoint{fendraStandIn.url(), "482913607"}, &network,
            local.clock);
        provider = std::make_unique<SyncButtonProvider>(inApp.get(), fendra.get());
        inApp->email().write(QString(testsupport::hostedEmail));
        inApp->setPassword(QString(testsupport::hostedPassword));
        fendra->username().write(QString("palestra"));
        fendra->setPassword(QString("fendra-segreta"));
    }

    // The scaffold is parented to the window, which owns and deletes it; no update button and no
    // close-time backup keep these tests on the sync button alone.
    NavigationScaffold *open() {
        MainWindowServices s;
        s.navigation = &navigation;
        s.newSale = &sale;
        s.syncButton = provider.get();
        s.processes = &runner;
        s.updateButton = [] { return nullptr; };
        s.backupOnClose = [] { return false; };
        auto *scaffold = new NavigationScaffold(std::move(s), &window);
        scaffold->resize(window.size());
        scaffold->show();
        // Lets pending layout and show events run, so the menu and its sync button have real
        // geometry before a test clicks them.
        testsupport::settle();
        return scaffold;
    }

    // Both settings are written before notify(), so the provider reports once with the final pair
    // rather than an in-between state.
    void switches(bool inAppOn, bool fendraOn) {
        inApp->syncInApp().write(inAppOn);
        fendra->syncInFendra().write(fendraOn);
        provider->notify();
    }

    static QStringList labels(SyncButton *b) {
        QStringList out;
        for (const SyncStep &s : b->steps())
            out << s.label;
        return out;
    }

    testsupport::LocalBackendStandIn local;
    testsupport::TestWindow window{{1280, 720}};
    QTemporaryDir prefsDir;
    std::unique_ptr<SecureStorage> storage;
    standin::FendraBackend fendraStandIn{"palestra", "fendra-segreta"};
    std::unique_ptr<SyncInAppService> inApp;
    std::unique_ptr<FendraService> fendra;
    std::unique_ptr<SyncButtonProvider> provider;
    NavigationProvider navigation{NavigationScaffold::destinations()};
    NewSaleProvider sale;
    testsupport::FakeProcessRunner runner;
};

// With both switches off there are no steps, and a click must leave the button idle.
TEST_F(MenuSyncButton, WithNeitherSyncTheButtonHasNoStepsAndIsDisabled) {
    switches(false, false);
    SyncButton *b = open()->menu()->syncButton();
    EXPECT_TRUE(b->steps().isEmpty());
    EXPECT_FALSE(b->isSyncEnabled());
    EXPECT_EQ(b->displayedLabel(), "Sincronizza");
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(b->state(), SyncButtonState::idle);
}

// notify() must update the existing button in place: the pointer is compared before and after the
// switches change, and the step list then shrinks to Fendra alone.
TEST_F(MenuSyncButton, TheStepsFollowTheSettingsPagesNotification) {
    switches(false, false);
    NavigationScaffold *scaffold = open();
    SyncButton *b = scaffold->menu()->syncButton();
    switches(true, true);
    EXPECT_EQ(scaffold->menu()->syncButton(), b);
    EXPECT_EQ(labels(b), QStringList({"Sync in app", "Sync Fendra"}));
    // Only the in-app step carries a success label; both steps carry their own error label.
    ASSERT_TRUE(b->steps()[0].successLabel);
    EXPECT_EQ(*b->steps()[0].successLabel, "Sync in app ok");
    EXPECT_EQ(b->steps()[0].errorLabel, "Errore sync in app");
    EXPECT_FALSE(b->steps()[1].successLabel);
    EXPECT_EQ(b->steps()[1].errorLabel, "Errore sync Fendra");
    EXPECT_TRUE(b->isSyncEnabled());
    switches(false, true);
    EXPECT_EQ(labels(b), QStringList({"Sync Fendra"}));
}

TEST_F(MenuSyncButton, TheButtonKeepsItsStateAcrossTheRebuilds) {
    switches(false, true);
    // Only the next createUser call gets this reply, an "Unsuccessful" message nested inside
    // Value, which the sync treats as a failure.
    fendraStandIn.answerNext(
        "/api/usersAPI/createUser", 200,
        R"({"Value": "{\"message\": \"Unsuccessful: servizio in manutenzione\"}"})");
    NavigationScaffold *scaffold = open();
    SyncButton *b = scaffold->menu()->syncButton();
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return b->state() == SyncButtonState::error; }));

    // Changing the page and notifying again rebuilds the menu; the button must still be the same
    // widget and keep its error state and label.
    navigation.changeIndex(NavigationProvider::entries);
    provider->notify();
    EXPECT_EQ(scaffold->menu()->syncButton(), b);
    EXPECT_EQ(b->state(), SyncButtonState::error);
    EXPECT_EQ(b->displayedLabel(), "Errore sync Fendra");

    const QPointF at(b->width() / 2.0, b->height() / 2.0);
    // QEnterEvent takes the point in the button's, the window's and global coordinates; hovering
    // the button's centre should show the error tooltip.
    QEnterEvent enter(at, b->mapTo(&window, at), b->mapToGlobal(at));
    QApplication::sendEvent(b, &enter);
    ASSERT_TRUE(b->tooltip() && b->tooltip()->isVisible());
    testsupport::saveScreenshot(
        &window, "main_window_sync_error",
        testsupport::PictureChecks{
            {"Errore sync Fendra", "Unsuccessful: servizio in manutenzione"}});

    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return b->state() == SyncButtonState::success; }));
    EXPECT_EQ(b->displayedLabel(), "Sync completata");
    EXPECT_TRUE(fendraStandIn.account("mario.rossi@example.it"));
}

} // namespace
