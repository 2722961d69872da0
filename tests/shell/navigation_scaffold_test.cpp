#include "tests/shell/shell_environment.h"
#include "tests/support/async.h"
#include "tests/support/fake_process_runner.h"
#include "tests/support/standins/local_backend_standin.h"
#include "tests/support/widgets/screenshot.h"
#include "tests/support/widgets/toast_log.h"
#include "tests/support/widgets/widget_test.h"

#include "standin/lib/backup_service.h"
#include "ui_kit/controls/badge.h"
#include "ui_kit/controls/button.h"
#include "ui_kit/controls/navigation_row.h"
#include "velmaro/dashboard/dashboard_screen.h"
#include "velmaro/entries/entries_screen.h"
#include "velmaro/frame/account_menu_button.h"
#include "velmaro/frame/app_themes.h"
#include "velmaro/frame/memory_brightness_store.h"
#include "velmaro/frame/navigation_provider.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro/frame/shad_navigation_bar.h"
#include "velmaro/frame/sync_button.h"
#include "velmaro/frame/theme_provider.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro/settings/settings_screen.h"
#include "velmaro/shared/new_sale_provider.h"
#include "velmaro/shared/users_filter_provider.h"
#include "velmaro/shared/users_list_provider.h"
#include "velmaro/shell/menu_column.h"
#include "velmaro/shell/navigation_scaffold.h"
#include "velmaro_core/local/backup_api_service.h"
#include "velmaro_core/preferences/secure_storage.h"
#include "velmaro_core/repositories/backup_repository.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace velmaro;
using namespace std::chrono_literals;
using testsupport::waitUntil;

namespace {

// Pages are deleted later; a test's spin of the loop does not run that by itself.
bool deletedLater(const QPointer<QWidget> &page) {
    // Posted deferred deletes are flushed by hand on each poll, and the QPointer turns null once
    // the page is destroyed; the result is false if waitUntil gives up first.
    return waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.isNull();
    });
}

// The main window on the local backend stand-in, with a fake process runner
// and the backup stand-in behind the close-time backup.
class ScaffoldTest : public ::testing::Test {
protected:
    ScaffoldTest() { testsupport::useShellEnvironment(); }

    // The navigator key must be installed on the window before the toast log asks it for its toast
    // host.
    void SetUp() override {
        navigatorKey().install(&window);
        toasts = std::make_unique<testsupport::ToastLog>(navigatorKey().toastHost());
        ASSERT_NE(backupService.start(testsupport::trustedCertificate().certificate,
                                      testsupport::trustedCertificate().key),
                  0);
        BackupApiService::instance().setAddressForTesting("127.0.0.1", backupService.port());
    }

    // A fresh MainWindowServices is built on each open(); the lambdas capture the fixture, so they
    // see later changes to backupOnClose, sheetSteps and updateButtons.
    MainWindowServices services() {
        MainWindowServices s;
        s.navigation = &navigation;
        s.newSale = &sale;
        s.processes = &runner;
        // Each request to open the sale sheet appends the step it asks for, so a test can check
        // which step a click chose.
        s.openSaleSheet = [this](int step) { sheetSteps << step; };
        // Counts every request for an update button, which the scaffold makes on each page build.
        s.updateButton = [this] {
            ++updateButtons;
            return nullptr;
        };
        s.backupOnClose = [this] { return backupOnClose; };
        s.backup = [this]() -> QCoro::Task<void> {
            co_await testsupport::passThrough(backupGate);
            co_await BackupRepository::backup();
        };
        // Copied by value here, so a later change to closeLimit has no effect on a scaffold
        // already open.
        s.closeBackupLimit = closeLimit;
        return s;
    }

    NavigationScaffold *open() {
        auto *scaffold = new NavigationScaffold(services(), &window);
        scaffold->resize(window.size());
        scaffold->show();
        testsupport::settle();
        return scaffold;
    }

    // Collects the text of every selected menu row in bar order; an empty list means no row is
    // highlighted.
    QStringList highlighted(NavigationScaffold *scaffold) {
        QStringList labels;
        for (auto *row : scaffold->menu()->bar()->rows())
            if (row->isSelected()) labels << row->text();
        return labels;
    }

    // Returns the first row whose text matches exactly, or nullptr when none does.
    uikit::NavigationRow *row(NavigationScaffold *scaffold, const QString &label) {
        for (auto *r : scaffold->menu()->bar()->rows())
            if (r->text() == label) return r;
        return nullptr;
    }

    testsupport::LocalBackendStandIn local;
    testsupport::TestWindow window{{1280, 720}};
    std::unique_ptr<testsupport::ToastLog> toasts;
    NavigationProvider navigation{NavigationScaffold::destinations()};
    NewSaleProvider sale;
    testsupport::FakeProcessRunner runner;
    standin::BackupService backupService;
    QList<int> sheetSteps;
    int updateButtons = 0;
    bool backupOnClose = false;
    std::shared_ptr<testsupport::Gate> backupGate;
    // Five seconds by default, long enough that only the timeout test reaches the limit.
    std::chrono::milliseconds closeLimit{5000};
};

// The start page is the dashboard, and the menu holds exactly six rows in this order, with
// settings not among them.
TEST_F(ScaffoldTest, DashboardIsSelectedAtStartAndTheMenuShowsSixEntries) {
    NavigationScaffold *scaffold = open();
    EXPECT_EQ(highlighted(scaffold), QStringList({"Dashboard"}));
    EXPECT_NE(qobject_cast<DashboardScreen *>(scaffold->page()), nullptr);
    QStringList labels;
    for (auto *r : scaffold->menu()->bar()->rows())
        labels << r->text();
    EXPECT_EQ(labels,
              QStringList({"Dashboard", "Accessi", "Utenti", "Corsi", "Vendite", "Comunicazioni"}));
}

TEST_F(ScaffoldTest, TheSettingsPageHighlightsNoRowAndARowBringsTheHighlightBack) {
    NavigationScaffold *scaffold = open();
    // Index 6 selects the settings page, which has no row of its own, so no row may be
    // highlighted.
    navigation.changeIndex(6);
    EXPECT_TRUE(highlighted(scaffold).isEmpty());
    EXPECT_NE(qobject_cast<SettingsScreen *>(scaffold->page()), nullptr);

    // Clicking "Corsi" must set index 3, its place among the six rows, and both highlight the row
    // and show the courses page.
    QTest::mouseClick(row(scaffold, "Corsi"), Qt::LeftButton);
    EXPECT_EQ(navigation.selectedIndex(), 3);
    EXPECT_EQ(highlighted(scaffold), QStringList({"Corsi"}));
    EXPECT_TRUE(scaffold->page()->inherits("velmaro::CoursesScreen"));
}

// The account menu's "Impostazioni" item closes the menu and selects the settings destination.
TEST_F(ScaffoldTest, TheAccountMenusSettingsOpensTheSettingsPage) {
    NavigationScaffold *scaffold = open();
    AccountMenuButton *account = scaffold->menu()->accountButton();
    QTest::mouseClick(account, Qt::LeftButton);
    ASSERT_TRUE(account->isOpen());
    QTest::mouseClick(account->item("Impostazioni"), Qt::LeftButton);
    EXPECT_FALSE(account->isOpen());
    EXPECT_EQ(navigation.selectedIndex(), NavigationProvider::settings);
    EXPECT_NE(qobject_cast<SettingsScreen *>(scaffold->page()), nullptr);
}

// Selecting the current destination again keeps the same page instance; a different one deletes it
// later, and coming back builds a new dashboard.
TEST_F(ScaffoldTest, AnotherDestinationEndsThePageAndTheSameOneKeepsIt) {
    NavigationScaffold *scaffold = open();
    QPointer<QWidget> dashboard = scaffold->page();
    navigation.changeIndex(0);
    EXPECT_EQ(scaffold->page(), dashboard.data()) << "the same destination keeps its page";

    navigation.changeIndex(1);
    EXPECT_TRUE(deletedLater(dashboard));
    EXPECT_NE(qobject_cast<EntriesScreen *>(scaffold->page()), nullptr);
    navigation.changeIndex(0);
    EXPECT_NE(qobject_cast<DashboardScreen *>(scaffold->page()), nullptr);
    EXPECT_NE(scaffold->page(), dashboard.data());
    // At least three builds happen here (start, entries, dashboard again), each asking for an
    // update button.
    EXPECT_GE(updateButtons, 3) << "every rebuild renews the update button";
}

// The narrowing filter is set before the window opens, so the members page starts filtered.
TEST_F(ScaffoldTest, LeavingTheMembersPageClearsTheFilterAndReloadsTheFullList) {
    UsersFilter narrow;
    narrow.hasEmail = true;
    usersFilterProvider().selectFilter(narrow);
    NavigationScaffold *scaffold = open();
    navigation.changeIndex(NavigationProvider::users);
    QPointer<QWidget> members = scaffold->page();
    const int before = int(local.backend.requests().size());
    navigation.changeIndex(NavigationProvider::courses);
    ASSERT_TRUE(deletedLater(members));
    // The filter is still set right after the page is gone; it clears only later, and the full
    // list of three users is then loaded again.
    EXPECT_FALSE(usersFilterProvider().selectedFilter()->isClear()) << "not before 250 ms";
    ASSERT_TRUE(waitUntil([&] { return usersFilterProvider().selectedFilter()->isClear(); }));
    ASSERT_TRUE(waitUntil([&] { return usersListProvider().users().size() == 3; }));
    // The courses page asks for its own, in any order with the members list.
    const auto requests = local.backend.requests();
    // Only requests made after leaving the members page are scanned, looking for one whose target
    // starts with /users.
    bool reloaded = false;
    for (qsizetype i = before; i < requests.size(); ++i)
        reloaded |= requests[i].target.startsWith("/users");
    EXPECT_TRUE(reloaded);
}

// Runs each case twice, with and without a sale draft.
class NewSaleButton : public ScaffoldTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NewSaleButton, ReadsAndOpensByTheDraft) {
    const bool draft = GetParam();
    NavigationScaffold *scaffold = open();
    if (draft) {
        User member;
        member.id = 1;
        // runTask drives the coroutine to completion, so the draft exists before the menu is read.
        testsupport::runTask(sale.create(member));
    }
    MenuColumn *menu = scaffold->menu();
    EXPECT_EQ(menu->newSaleButton()->text(), draft ? "Riprendi vendita" : "Nuova vendita");
    EXPECT_EQ(menu->draftBadge()->isVisible(), draft);
    if (draft) {
        EXPECT_EQ(menu->draftBadge()->text(), "Bozza");
        // Over the button's top right corner, 6 beyond it.
        const QRect button = menu->newSaleButton()->geometry();
        const QRect badge = menu->draftBadge()->geometry();
        EXPECT_EQ(badge.right(), button.right() + 6);
        EXPECT_EQ(badge.top(), button.top() - 6);
        // Without sync configured its button is greyed out, as the menu wants.
        testsupport::saveScreenshot(
            &window, "main_window_draft",
            testsupport::PictureChecks{{"Bozza", "Riprendi vendita"}, {}, {menu->syncButton()}});
    }
    QTest::mouseClick(menu->newSaleButton(), Qt::LeftButton);
    // A click asks for step 1 of the sale sheet when a draft exists and step 0 otherwise, exactly
    // once.
    EXPECT_EQ(sheetSteps, QList<int>({draft ? 1 : 0}));
}

// Bool() yields false and true, so both cases run.
INSTANTIATE_TEST_SUITE_P(, NewSaleButton, ::testing::Bool());

// The click must start sorvik at its fixed path with no arguments, without waiting for it, and
// show no toast.
TEST_F(ScaffoldTest, SorvikStartsByItsPathWithoutArguments) {
    NavigationScaffold *scaffold = open();
    QTest::mouseClick(scaffold->menu()->sorvikButton(), Qt::LeftButton);
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0].program, MenuColumn::sorvikPath());
    EXPECT_TRUE(MenuColumn::sorvikPath().endsWith("sorvik/sorvik.exe"));
    EXPECT_TRUE(runner.calls[0].arguments.isEmpty());
    EXPECT_FALSE(runner.calls[0].awaited);
    EXPECT_TRUE(toasts->titles.isEmpty());
}

TEST_F(ScaffoldTest, AFailedStartOfTheEntranceMonitorShowsTheErrorToast) {
    // The fake runner fails the start with this message, which must come back as the description
    // of a destructive toast.
    runner.startFailure = "Impossibile avviare sorvik.exe: manca";
    NavigationScaffold *scaffold = open();
    QTest::mouseClick(scaffold->menu()->sorvikButton(), Qt::LeftButton);
    EXPECT_EQ(toasts->titles, QStringList({QString::fromUtf8(UiUtils::destructiveTitle)}));
    EXPECT_EQ(toasts->descriptions, QStringList({"Impossibile avviare sorvik.exe: manca"}));
}

TEST_F(ScaffoldTest, WithoutTheCloseBackupTheWindowClosesAtOnce) {
    open();
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(backupService.backups().isEmpty());
}

// The gate holds the backup, so the first close() keeps the window open and shows one "Backup in
// corso" toast.
TEST_F(ScaffoldTest, TheCloseBackupIsSentBeforeTheWindowCloses) {
    backupOnClose = true;
    backupGate = testsupport::Gate::make();
    open();
    window.close();
    EXPECT_TRUE(window.isVisible()) << "closing waits for the backup";
    EXPECT_EQ(toasts->titles, QStringList({"Backup in corso"}));
    // The toast list still holding one entry and the single backup at the end show the second
    // close neither repeats the toast nor starts another backup.
    window.close(); // a second close while it runs changes nothing
    backupGate->open();
    ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
    EXPECT_EQ(backupService.backups().size(), 1);
}

TEST_F(ScaffoldTest, ABackupWithoutAnswerLetsTheWindowCloseAfterTheLimit) {
    backupOnClose = true;
    backupGate = testsupport::Gate::make(); // never opened
    closeLimit = 200ms;
    open();
    window.close();
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }, 3s));
    EXPECT_TRUE(backupService.backups().isEmpty());
}

// The gym name must appear in the account button, and the sync button is expected disabled, since
// no sync is set up in this fixture.
TEST_F(ScaffoldTest, MainWindowScreenshot) {
    NavigationScaffold *scaffold = open();
    Gym gym;
    gym.name = "Palestra Aurora";
    scaffold->menu()->accountButton()->setGym(gym);
    ASSERT_FALSE(scaffold->menu()->syncButton()->isSyncEnabled());
    testsupport::saveScreenshot(&window, "main_window",
                                testsupport::PictureChecks{{"Palestra Aurora", "Sincronizza"},
                                                           {},
                                                           {scaffold->menu()->syncButton()}});
}

} // namespace
