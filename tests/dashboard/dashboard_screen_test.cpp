/*
 * Drives the dashboard screen against a seeded local backend and checks what each card shows and
 * which requests it sends. The fixture loads the members list once and clears the recorded
 * requests. Each test then builds a screen, through open() or by hand, waits until the querying
 * cards stop being busy, and reads figures, chart series and request targets. Cards over the
 * members list follow UsersListProvider, while the week, idle-members, per-course and expiring
 * cards query the backend themselves. Holding or failing requests on the backend lets tests
 * observe ordering, concurrency and failure handling, and the last test saves a checked screenshot
 * over the demo data.
 */
#include "tests/support/async.h"
#include "tests/support/qt_print.h"
#include "tests/support/standins/local_backend_standin.h"
#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/screenshot.h"
#include "tests/support/widgets/widget_test.h"
#include "ui_kit/controls/button.h"
#include "ui_kit/controls/select.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/layout/lazy_list_view.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/dashboard/dashboard_chart_view.h"
#include "velmaro/dashboard/dashboard_screen.h"
#include "velmaro/dashboard/gender_pie_chart.h"
#include "velmaro/dashboard/in_expiring_users_list.h"
#include "velmaro/dashboard/last_month_users.h"
#include "velmaro/dashboard/last_week_entries.h"
#include "velmaro/dashboard/last_years_new_users.h"
#include "velmaro/dashboard/less_active_users_widget.h"
#include "velmaro/dashboard/new_subscribers_per_course_bar_chart.h"
#include "velmaro/frame/app_progress_indicator.h"
#include "velmaro/frame/app_themes.h"
#include "velmaro/frame/navigation_provider.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro/frame/no_items_widget.h"
#include "velmaro/shared/reload_members.h"
#include "velmaro/shared/user_list_tile.h"
#include "velmaro/shared/users_filter_provider.h"
#include "velmaro/shared/users_list_provider.h"
#include "velmaro_core/local/api_service.h"
#include "velmaro_core/preferences/secure_storage.h"

#include <QAbstractItemModelTester>
#include <QBarSet>
#include <QCategoryAxis>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmaro;
using testsupport::waitUntil;

namespace {

// On 15 May 2024 at 10:00: four members, entries in both weeks and one more
// in the fifteenth day back, three courses, and two members whose papers or
// subscription expire within the validator's ten days.
Json seed() {
    // Relative to the clock: Mario was created five days back, Anna more than a year back, Luca
    // exactly thirty days back and Giulia twenty-nine. Anna's subscription and Mario's certificate
    // expire within ten days. Giulia's gender is lower case, and course three has no subscription.
    return testsupport::parse(R"({
      "users": [
        {"id": 1, "name": "Mario", "surname": "Rossi", "gender": "Maschio",
         "creation": "2024-05-10T09:00:00.000", "medicalCertificateExpiration": "2024-05-20",
         "affiliationExpiration": "2024-12-31", "subscriptionExpiration": "2024-12-31"},
        {"id": 2, "name": "Anna", "surname": "De Luca", "gender": "Femmina",
         "creation": "2023-01-01T09:00:00.000", "medicalCertificateExpiration": "2024-12-31",
         "affiliationExpiration": "2024-12-31", "subscriptionExpiration": "2024-12-31"},
        {"id": 3, "name": "Luca", "surname": "Bianchi", "gender": "Maschio",
         "creation": "2024-04-15T10:00:00.000", "medicalCertificateExpiration": "2024-12-31",
         "affiliationExpiration": "2024-12-31", "subscriptionExpiration": "2024-12-31"},
        {"id": 4, "name": "Giulia", "surname": "Neri", "gender": "femmina",
         "creation": "2024-04-16T10:00:00.000", "medicalCertificateExpiration": "2024-12-31",
         "affiliationExpiration": "2024-12-31", "subscriptionExpiration": "2024-12-31"}
      ],
      "subscriptions": [
        {"id": 1, "userId": 1, "courseId": 1, "expiration": "2024-12-31"},
        {"id": 2, "userId": 2, "courseId": 1, "expiration": "2024-05-18"},
        {"id": 3, "userId": 3, "courseId": 2, "expiration": "2024-12-31"},
        {"id": 4, "userId": 4, "courseId": 2, "expiration": "2024-12-31"}
      ],
      "entries": [
        {"id": 1, "userId": 1, "subscriptionId": 1, "date": "2024-05-14T08:00:00.000", "response": "valid"},
        {"id": 2, "userId": 2, "subscriptionId": 2, "date": "2024-05-12T18:00:00.000", "response": "valid"},
        {"id": 3, "userId": 1, "subscriptionId": 1, "date": "2024-05-09T08:00:00.000", "response": "valid"},
        {"id": 4, "userId": 1, "subscriptionId": 1, "date": "2024-05-07T08:00:00.000", "response": "valid"},
        {"id": 5, "userId": 2, "subscriptionId": 2, "date": "2024-05-02T18:00:00.000", "response": "valid"},
        {"id": 6, "userId": 2, "subscriptionId": 2, "date": "2024-04-30T20:00:00.000", "response": "valid"}
      ],
      "courses": [{"id": 1, "name": "Pilates"}, {"id": 2, "name": "Yoga"}, {"id": 3, "name": "Zumba"}]
    })");
}

// A slice's label as it reads (its name on a line of its own).
QString shown(QPieSlice *slice) {
    // Only `<br>` is replaced, with a space, so a two-line label compares as one string such as "2
    // utenti Maschio".
    return slice->label().replace(QStringLiteral("<br>"), QStringLiteral(" "));
}

// True when any QLabel below w, at any depth since findChildren is recursive by default, has
// exactly this text; a null widget shows nothing.
bool shows(QWidget *w, const QString &text) {
    if (!w) return false;
    for (const auto *label : w->findChildren<QLabel *>())
        if (label->text() == text) return true;
    return false;
}

// Members are built in declaration order, so dir exists before storage takes a path inside it and
// storage exists before filters is given it; local comes first so the backend is up before any
// provider asks.
class DashboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::useDeskKit();
        navigatorKey().install(&window);
        // The members list is loaded once here so cards built over it have data at once; clearing
        // the requests afterwards leaves each test only what its screens ask.
        testsupport::runTask(users.list());
        local.backend.clearRequests();
    }

    // Builds a screen at the size used throughout and waits for its querying cards to settle;
    // EXPECT rather than ASSERT because a fatal gtest assertion cannot be used in a function that
    // returns a value.
    std::unique_ptr<DashboardScreen> open() {
        auto screen = std::make_unique<DashboardScreen>(context());
        screen->resize(1066, 1040);
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return settled(*screen); }));
        return screen;
    }
    // The screen gets the fixture's providers, storage, clock and navigation by pointer, so they
    // outlive every screen a test builds as a local.
    DashboardScreen::Context context() {
        return {&users, &filters, &storage, &local.clock, &navigation};
    }
    // lastMonthUsers is waited on here although it reads the members list; lastYearsNewUsers and
    // the pie are not checked.
    static bool settled(const DashboardScreen &s) {
        return !s.lastWeekEntries()->isBusy() && !s.lessActiveUsers()->isBusy() &&
               !s.subscribersPerCourse()->isBusy() && !s.inExpiringUsers()->isBusy() &&
               !s.lastMonthUsers()->isBusy();
    }
    // Returns what the backend recorded since the last take, so a later check sees only the
    // requests after it.
    QStringList takeRequests() { return local.takeRequests(); }
    // A member without a name contributes an empty string, keeping the result as long as the
    // member list.
    static QStringList names(const QList<std::shared_ptr<User>> &members) {
        QStringList out;
        for (const auto &m : members)
            out << m->name.value_or(QString());
        return out;
    }

    testsupport::LocalBackendStandIn local{seed()};
    QTemporaryDir dir;
    // Kept in the per-test temporary folder, so values such as the expiring list's stored days
    // last for one test only.
    SecureStorage storage{dir.filePath(QStringLiteral("prefs.json")), QStringLiteral("pass")};
    UsersListProvider users;
    UsersFilterProvider filters{storage};
    testsupport::TestWindow window;
    // The main window's labels, in its order.
    NavigationProvider navigation{[] {
        // Invoked at once so the list is ready when NavigationProvider is constructed, before any
        // test changes its index.
        QList<ShadNavigationBarDestination> list;
        for (const char *label : {"Dashboard", "Accessi", "Utenti", "Corsi", "Vendite",
                                  "Comunicazioni", "Impostazioni"})
            list.push_back({QString::fromLatin1(label), {}, {}, true});
        return list;
    }()};
};

TEST_F(DashboardTest, TheWeekCardComparesTwoWeeksOfEqualLength) {
    // The figure is the change from the earlier week to the later: (3 - 2) / 2 = +50.00%, with two
    // decimals.
    auto screen = open();
    // Three entries in the last seven days, two in the seven before; the one
    // of the fifteenth day back belongs to neither.
    EXPECT_EQ(screen->lastWeekEntries()->figure(), QStringLiteral("+50.00%"));
    // Both are asked at once: they may come in either order.
    QStringList entries = takeRequests().filter(QStringLiteral("/entries"));
    // Sorting fixes the order; the earlier window ends one millisecond before the later one
    // starts, so an entry exactly on the boundary is counted once.
    entries.sort();
    // Colons are percent-encoded as %3A, and absent filters are sent as the literal text null.
    EXPECT_EQ(entries,
              (QStringList{"GET /entries?startDate=2024-05-01T10%3A00%3A00.000&endDate=2024-05-"
                           "08T09%3A59%3A59.999&userId=null&limit=null",
                           "GET /entries?startDate=2024-05-08T10%3A00%3A00.000&endDate=2024-05-"
                           "15T10%3A00%3A00.000&userId=null&limit=null"}));
}

TEST_F(DashboardTest, CountersOverTheListAndTheBackend) {
    auto screen = open();
    // Mario is recent; Luca was created exactly 30 days ago and does not count.
    EXPECT_EQ(screen->lastMonthUsers()->figure(), QStringLiteral("2"));
    // Luca and Giulia have no entry in 30 days.
    EXPECT_EQ(screen->lessActiveUsers()->figure(), QStringLiteral("2"));
    // The expected target is built by the same toQueryParameters from a UsersFilter with only
    // idleDays set, after an empty search, so the parameter order matches what the card sends.
    EXPECT_TRUE(takeRequests().contains(QStringLiteral("GET /users?q=null&") + [] {
        UsersFilter f;
        f.idleDays = 30;
        return f.toQueryParameters();
    }()));
}

TEST_F(DashboardTest, ACardThatCannotAskShowsADash) {
    // Points the shared ApiService at a port where nothing listens, so every request the cards
    // send fails.
    ApiService::instance().setPort(testsupport::closedPort());
    auto screen = open();
    // A failed query shows "-" instead of a count; the chart shows no bars and the expiring list
    // shows its empty message.
    EXPECT_EQ(screen->lastWeekEntries()->figure(), QStringLiteral("-"));
    EXPECT_EQ(screen->lessActiveUsers()->figure(), QStringLiteral("-"));
    EXPECT_TRUE(screen->subscribersPerCourse()->shownBars().isEmpty());
    EXPECT_EQ(screen->subscribersPerCourse()->barSet()->count(), 0);
    EXPECT_TRUE(screen->inExpiringUsers()->shownMembers().isEmpty());
    EXPECT_TRUE(
        shows(screen->inExpiringUsers()->content(), QStringLiteral("Nessun utente trovato")));
    // The members list was loaded before: its cards still count.
    EXPECT_EQ(screen->lastMonthUsers()->figure(), QStringLiteral("2"));
}

TEST_F(DashboardTest, ACardWhoseSecondRequestFailsShowsItsFailure) {
    // The week card's first window answered, its second refused.
    local.backend.holdRequests("GET", QStringLiteral("/entries"));
    // The courses answered, the subscriptions refused.
    local.backend.failRequests("GET", QStringLiteral("/subscriptions/all"));
    // Built by hand rather than through open(), which would wait for the cards to settle while an
    // entries request is still held.
    auto screen = std::make_unique<DashboardScreen>(context());
    screen->resize(1066, 1040);
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return local.backend.heldCount() == 1; }));
    // Failing is switched on only after the release, so the held request answers normally and only
    // the later entries request is refused; both are counted below.
    local.backend.releaseHeld();
    // The second window is asked only once the first answer is read, on a
    // later turn of the event loop.
    local.backend.failRequests("GET", QStringLiteral("/entries"));
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));

    EXPECT_EQ(screen->lastWeekEntries()->figure(), QStringLiteral("-"));
    // With the subscriptions refused, the courses alone draw no bars, not even zero-height ones.
    EXPECT_TRUE(screen->subscribersPerCourse()->shownBars().isEmpty());
    EXPECT_EQ(screen->subscribersPerCourse()->barSet()->count(), 0);
    const QStringList seen = takeRequests();
    EXPECT_EQ(seen.filter(QStringLiteral("GET /entries")).size(), 2);
    EXPECT_EQ(seen.filter(QStringLiteral("GET /courses")).size(), 1);
}

TEST_F(DashboardTest, CardsOverTheMembersListWaitWhileItLoads) {
    auto screen = open();
    const QList<DashboardCard *> cards = {screen->lastMonthUsers(), screen->lastYearsNewUsers(),
                                          screen->genderPieChart()};
    // A card counts as loading only while one of its AppProgressIndicators is visible, not merely
    // present.
    const auto spinning = [](DashboardCard *card) {
        for (auto *p : card->findChildren<AppProgressIndicator *>())
            if (p->isVisible()) return true;
        return false;
    };
    // Holding /users keeps the provider loading, so all three cards must show an indicator while
    // the reload is pending.
    local.backend.holdRequests("GET", QStringLiteral("/users"));
    reloadMembers(users, std::nullopt, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return local.backend.heldCount() == 1; }));
    for (DashboardCard *card : cards)
        EXPECT_TRUE(spinning(card)) << card->title()->text().toStdString();

    local.backend.releaseHeld();
    // Once answered, the cards leave the loading state and show the same data as before: two
    // recent members, a pie and two monthly points.
    ASSERT_TRUE(waitUntil([&] { return !users.isLoading(); }));
    for (DashboardCard *card : cards)
        EXPECT_FALSE(spinning(card)) << card->title()->text().toStdString();
    EXPECT_EQ(screen->lastMonthUsers()->figure(), QStringLiteral("2"));
    ASSERT_NE(screen->genderPieChart()->series(), nullptr);
    EXPECT_EQ(screen->lastYearsNewUsers()->series()->count(), 2);
}

TEST_F(DashboardTest, CardsOverTheMembersListFollowItsChanges) {
    auto screen = open();
    // Mario and Luca count as male and Anna as female; Giulia's lower-case gender is not counted,
    // giving {2, 1}.
    EXPECT_EQ(GenderPieChart::count(users.users()), (GenderPieChart::Counts{2, 1}));
    QPieSeries *pie = screen->genderPieChart()->series();
    ASSERT_NE(pie, nullptr);
    ASSERT_EQ(pie->count(), 2);
    // A count of one reads "utente" and any other count, zero included, reads "utenti".
    EXPECT_EQ(shown(pie->slices()[0]), QStringLiteral("2 utenti Maschio"));
    EXPECT_EQ(shown(pie->slices()[1]), QStringLiteral("1 utente Femmina"));
    // The male slice takes the theme's primary colour and the female slice
    // GenderPieChart::femaleColor().
    EXPECT_EQ(pie->slices()[0]->color(), uikit::themeColors().primary);
    EXPECT_EQ(pie->slices()[1]->color(), GenderPieChart::femaleColor());

    // The members screen narrows the list: the cards count what it holds.
    UsersFilter men;
    men.gender = QStringLiteral("Maschio");
    // The male filter leaves Mario and Luca; only Mario is within thirty days, so the counter
    // drops to 1, the female slice stays with 0, and the line keeps two points.
    testsupport::runTask(users.list(men));
    EXPECT_EQ(screen->lastMonthUsers()->figure(), QStringLiteral("1"));
    EXPECT_EQ(shown(screen->genderPieChart()->series()->slices()[1]),
              QStringLiteral("0 utenti Femmina"));
    EXPECT_EQ(screen->lastYearsNewUsers()->series()->count(), 2);

    // Only genders the pie does not count: no data.
    UsersFilter giulia;
    // Creation 30 with the lower-case gender narrows the list to Giulia alone, who matches no
    // slice, so the pie has no series and its content becomes a NoItemsWidget.
    giulia.creation = 30;
    giulia.gender = QStringLiteral("femmina");
    testsupport::runTask(users.list(giulia));
    EXPECT_EQ(screen->genderPieChart()->series(), nullptr);
    auto *none = qobject_cast<NoItemsWidget *>(screen->genderPieChart()->content());
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(shows(none, QStringLiteral("Nessun dato disponibile")));
}

TEST_F(DashboardTest, ChartsShowTheirFigures) {
    auto screen = open();
    using Bar = NewSubscribersPerCourseBarChart::Bar;
    // Pilates holds Mario's and Anna's subscriptions and Yoga holds Luca's and Giulia's; Zumba has
    // none yet still gets a bar of 0.
    EXPECT_EQ(screen->subscribersPerCourse()->shownBars(),
              (QList<Bar>{{"Pilates", 2}, {"Yoga", 2}, {"Zumba", 0}}));
    QLineSeries *line = screen->lastYearsNewUsers()->series();
    ASSERT_NE(line, nullptr);
    // Luca (15 April, exactly 30 days back, yet within the year), Giulia and Mario.
    ASSERT_EQ(line->count(), 2);
    // One point per month with new members: two in the previous month (Luca, Giulia) and one in
    // the current month (Mario); Anna is older than a year.
    EXPECT_EQ(line->at(0).y(), 2);
    EXPECT_EQ(line->at(1).y(), 1);
    auto *months = qobject_cast<QCategoryAxis *>(
        screen->lastYearsNewUsers()->chartView()->chart()->axes(Qt::Horizontal).first());
    ASSERT_NE(months, nullptr);
    // Every month from May a year ago to this May, in Italian.
    const QStringList labels = months->categoriesLabels();
    // Thirteen labels run from the same month a year ago to this one inclusive, so index 8 falls
    // eight months on, on January.
    ASSERT_EQ(labels.size(), 13);
    EXPECT_EQ(labels.first(), QStringLiteral("mag"));
    EXPECT_EQ(labels[8], QStringLiteral("gen"));
    // The last month repeats the first month's name, and QCategoryAxis ignores a label equal to
    // one it already holds, so the last label is padded; spaces and zero-width spaces are stripped
    // before comparing.
    EXPECT_EQ(labels.last().trimmed().remove(QChar(0x200B)), QStringLiteral("mag"));
}

TEST_F(DashboardTest, TheExpiringListNarrowsByReasonAndKeepsTheDays) {
    auto screen = open();
    InExpiringUsersList *list = screen->inExpiringUsers();
    // With no reason chosen, one request lists all four reasons, comma-joined and encoded as %2C.
    const QStringList first = takeRequests().filter(QStringLiteral("InScadenza"));
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(
        first[0].contains(QStringLiteral("abbonamentoInScadenza%2CiscrizioneInScadenza%"
                                         "2CaffiliazioneInScadenza%2CcertificatoMedicoInScadenza")))
        << first[0].toStdString();
    EXPECT_EQ(names(list->shownMembers()), (QStringList{"Anna", "Mario"}));
    // From here on the tester checks the list model's consistency on every change and aborts the
    // test on a violation.
    QAbstractItemModelTester tester(list->listView()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(list->daysSelect()->currentText(), QStringLiteral("10"));

    list->warningSelect()->choose(3); // certificatoMedicoInScadenza
    ASSERT_TRUE(waitUntil([&] { return !list->isBusy(); }));
    EXPECT_EQ(names(list->shownMembers()), QStringList{"Mario"});

    // The days are written to storage under inExpiringFiltersDays; the certificate reason still
    // applies, so Mario remains the only member.
    list->daysSelect()->choose(5); // 180
    ASSERT_TRUE(waitUntil([&] { return !list->isBusy(); }));
    EXPECT_EQ(storage.read<int>(QStringLiteral("inExpiringFiltersDays")), 180);
    EXPECT_EQ(names(list->shownMembers()), QStringList{"Mario"});
    // Each choice sends exactly one new query, two in all.
    EXPECT_EQ(takeRequests().filter(QStringLiteral("InScadenza")).size(), 2);

    // A new page starts without a reason, with the stored days.
    auto again = open();
    // A second screen reads the stored 180 days but starts with no reason selected (index -1), so
    // both members are listed again.
    EXPECT_EQ(again->inExpiringUsers()->daysSelect()->currentText(), QStringLiteral("180"));
    EXPECT_EQ(again->inExpiringUsers()->warningSelect()->currentIndex(), -1);
    EXPECT_EQ(names(again->inExpiringUsers()->shownMembers()), (QStringList{"Anna", "Mario"}));
}

TEST_F(DashboardTest, ViewOpensTheMembersPageWithTheFilter) {
    const struct {
        std::optional<int> creation, idleDays;
        QStringList listed;
    } cases[] = {
        {30, std::nullopt, {"Giulia", "Luca", "Mario"}},
        {std::nullopt, 30, {"Giulia", "Luca"}},
    };
    // Each case opens its own screen and first sets navigation to the dashboard, so a move to the
    // users page shows in selectedIndex.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto &c = cases[i];
        auto screen = open();
        navigation.changeIndex(NavigationProvider::dashboard);
        CounterCard *card = i == 0 ? static_cast<CounterCard *>(screen->lastMonthUsers())
                                   : static_cast<CounterCard *>(screen->lessActiveUsers());
        // The View button moves navigation to the users page and selects a filter holding only the
        // card's setting: creation for the month card, idleDays for the idle card.
        QTest::mouseClick(card->viewButton(), Qt::LeftButton);
        EXPECT_EQ(navigation.selectedIndex(), NavigationProvider::users);
        UsersFilter expected;
        expected.creation = c.creation;
        expected.idleDays = c.idleDays;
        EXPECT_EQ(*filters.selectedFilter(), expected);
        EXPECT_FALSE(filters.selectedFilter()->isClear());
        ASSERT_TRUE(waitUntil([&] { return !users.isLoading(); }));
        QStringList listed = names(users.users());
        // Sorted so the check ignores the order the reloaded list comes in.
        listed.sort();
        EXPECT_EQ(listed, c.listed);
        // Reloading unfiltered and clearing the filters restores the shared providers before the
        // next case.
        testsupport::runTask(users.list());
        filters.clear();
    }
}

TEST_F(DashboardTest, DeletingFromTheExpiringListGoesThroughTheMembersList) {
    auto screen = open();
    InExpiringUsersList *list = screen->inExpiringUsers();
    auto *anna = qobject_cast<UserListTile *>(list->listView()->rowWidget(0));
    ASSERT_NE(anna, nullptr);
    ASSERT_EQ(anna->member()->name, QStringLiteral("Anna"));
    // The rows' own subscription reads answered first, so that only the deletion follows.
    ASSERT_TRUE(waitUntil([&] {
        for (int row : list->listView()->builtRows()) {
            auto *tile = qobject_cast<UserListTile *>(list->listView()->rowWidget(row));
            // A tile whose validation is still empty has its subscription read pending, so the
            // wait goes on.
            if (tile && !tile->validation()) return false;
        }
        return true;
    }));
    // Drops everything recorded so far, so the later check sees only the deletion.
    takeRequests();
    // The trailing button opens a confirmation; its visible "Elimina" button is found among all
    // buttons below the screen, keeping the last match.
    QTest::mouseClick(anna->trailingButton(), Qt::LeftButton);
    uikit::Button *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto *b : screen->findChildren<uikit::Button *>())
            if (b->text() == QStringLiteral("Elimina") && b->isVisible()) confirm = b;
        return confirm != nullptr;
    }));
    QTest::mouseClick(confirm, Qt::LeftButton);
    // The deletion is confirmed by user 2 leaving the backend's store; the provider then lists the
    // remaining three in its own order.
    ASSERT_TRUE(waitUntil([&] { return !local.backend.users.find(2); }));
    EXPECT_EQ(names(users.users()), (QStringList{"Luca", "Giulia", "Mario"}));
    // The card keeps what it listed until it is built again.
    EXPECT_EQ(takeRequests(), QStringList{QStringLiteral("DELETE /users/2")});
    EXPECT_EQ(names(list->shownMembers()), (QStringList{"Anna", "Mario"}));
}

// A card's two questions do not wait for each other: the first is held
// unanswered at the stand-in while the second arrives.
TEST_F(DashboardTest, ACardAsksItsTwoQuestionsAtOnce) {
    // The path held, the path of the second question, how many requests of
    // that path mean it arrived, and how many are then held at once.
    const struct {
        const char *held;
        const char *second;
        int secondSeen;
        int heldAtOnce;
    } cases[] = {{"/entries", "/entries", 2, 2}, {"/courses", "/subscriptions/all", 1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.held);
        // Only requests with this method and path are held; the other path passes, so
        // subscriptions can arrive while courses are unanswered.
        local.backend.holdRequests("GET", QString::fromLatin1(c.held));
        auto screen = std::make_unique<DashboardScreen>(context());
        screen->resize(1066, 1040);
        screen->show();
        const auto asked = [&](const char *path) {
            int n = 0;
            for (const auto &r : local.backend.requests())
                if (r.target.startsWith(path)) ++n;
            return n;
        };
        // In the entries case both requests arrive and both are held; in the courses case one
        // subscriptions request arrives while the single held request is the courses one.
        EXPECT_TRUE(waitUntil([&] { return asked(c.second) >= c.secondSeen; }));
        EXPECT_EQ(local.backend.heldCount(), c.heldAtOnce);
        local.backend.releaseHeld();
        EXPECT_TRUE(waitUntil([&] { return settled(*screen); }));
        // Clearing after each case keeps the next case's counts free of this one's requests.
        local.backend.clearRequests();
    }
}

TEST_F(DashboardTest, APageThatIsGoneAsksNothingMore) {
    auto screen = std::make_unique<DashboardScreen>(context());
    // The screen is destroyed right after construction, without ever being shown.
    screen.reset();
    // What the cards asked while the page was built is answered...
    ASSERT_TRUE(waitUntil([&] { return local.backend.requests().size() >= 6; }));
    // The extra 300 ms gives any follow-up, such as an expiring row's subscription read, time to
    // arrive before the count is taken.
    testsupport::spin(std::chrono::milliseconds(300));
    // ...and nothing follows: no rows of the expiring list ask their members'
    // subscriptions.
    const QStringList seen = takeRequests();
    EXPECT_EQ(seen.size(), 6) << seen.join('\n').toStdString();
    EXPECT_EQ(seen.filter(QStringLiteral("/entries")).size(), 2);
    // The question mark excludes /subscriptions/all, which is among the six requests.
    EXPECT_TRUE(seen.filter(QStringLiteral("/subscriptions?")).isEmpty());
}

// A fixture of its own, since this test builds the demo data at a fixed time rather than from
// seed().
class DashboardPictures : public ::testing::Test {};

TEST_F(DashboardPictures, WithTheDemoData) {
    testsupport::useDeskKit();
    // A fixed clock keeps the demo data and the picture the same from run to run.
    const DateTime now = DateTime::fromLocal(2024, 5, 15, 19, 30);
    testsupport::LocalBackendStandIn local(testsupport::demoSeed(now), now);
    QTemporaryDir dir;
    SecureStorage storage(dir.filePath(QStringLiteral("prefs.json")), QStringLiteral("pass"));
    UsersListProvider users;
    UsersFilterProvider filters(storage);
    testsupport::runTask(users.list());
    testsupport::TestWindow window({1066, 1040});
    navigatorKey().install(&window);
    NavigationProvider navigation;
    // Parented to the window, which deletes it under Qt ownership; the screenshot is taken of the
    // whole window.
    auto *screen =
        new DashboardScreen({&users, &filters, &storage, &local.clock, &navigation}, &window);
    screen->resize(window.size());
    screen->show();
    // Unlike settled(), lastMonthUsers is not waited on; the members list was loaded before the
    // screen was built.
    ASSERT_TRUE(waitUntil([&] {
        return !screen->lastWeekEntries()->isBusy() && !screen->lessActiveUsers()->isBusy() &&
               !screen->subscribersPerCourse()->isBusy() && !screen->inExpiringUsers()->isBusy();
    }));
    // Extra time for pending painting before the picture is taken.
    testsupport::spin(std::chrono::milliseconds(300));
    // The tallest bar's count (35) and the pie's slices among them.
    testsupport::saveScreenshot(
        &window, QStringLiteral("dashboard_screen"),
        testsupport::PictureChecks{
            {QStringLiteral("Numero iscritti per corso"), QStringLiteral("35"),
             QStringLiteral("122 utenti"), QStringLiteral("Utenti in scadenza"),
             QStringLiteral("Leonardo Barbieri"), QStringLiteral("Visualizza")}});
}

} // namespace
