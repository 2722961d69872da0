#include "tests/campaigns/screens/campaigns_fixture.h"
#include "tests/support/standins/local_services.h"
#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/screenshot.h"
#include "ui_kit/controls/button.h"
#include "ui_kit/controls/select.h"
#include "ui_kit/fields/text_field.h"
#include "ui_kit/layout/lazy_list_view.h"
#include "velmaro/campaigns/comunication_sheet.h"
#include "velmaro/campaigns/comunication_stats_row.h"
#include "velmaro/campaigns/header.h"
#include "velmaro/campaigns/recipients_picker.h"
#include "velmaro_core/local/api_service.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace velmaro;
using namespace campaigns_test;
using namespace std::chrono_literals;

namespace {

QStringList ids(const QList<User> &users) {
    QStringList out;
    for (const auto &u : users)
        out << QString::number(u.id.value_or(0));
    return out;
}

class SheetTest : public CampaignsTest {
protected:
    ComunicationSheet *openSheet() {
        auto *sheet = new ComunicationSheet(&window, repository(), *deliveries, filters);
        sheet->open();
        testsupport::settle();
        EXPECT_TRUE(pickerReady(sheet));
        return sheet;
    }
    static bool pickerReady(ComunicationSheet *sheet) {
        return testsupport::waitUntil([sheet] {
            return sheet->picker() && sheet->picker()->state() != RecipientsPicker::State::loading;
        });
    }
    // Ticks the members with these ids, in this order, as their boxes would.
    static void pick(ComunicationSheet *sheet, std::initializer_list<int> memberIds) {
        for (int id : memberIds)
            for (const User &u : sheet->picker()->visibleMembers())
                if (u.id == id) sheet->picker()->setChecked(u, true);
    }
    static void search(RecipientsPicker *picker, const QString &text) {
        picker->searchField()->lineEdit()->clear();
        QTest::keyClicks(picker->searchField()->lineEdit(), text);
        testsupport::settle();
    }
    void giveTokens(int members) {
        for (int i = 0; i < members; ++i)
            backend.table(QStringLiteral("notificationTokens"))
                .push_back({{"token", "tok-" + std::to_string(i)},
                            {"email", membersSeed()["users"][std::size_t(i)]["email"]},
                            {"gymId", gym.toStdString()}});
    }
    // The stored campaigns, as the store holds them now.
    QList<Comunication> stored() { return testsupport::runTask(repository().list({}, {})); }
    bool waitCompleted(int campaigns = 1) {
        return testsupport::waitUntil(
            [&] {
                if (deliveries->running() > 0) return false;
                const auto list = stored();
                return list.size() == campaigns &&
                       std::all_of(list.begin(), list.end(), [](const Comunication &c) {
                           return c.status == ComunicationStatus::completed;
                       });
            },
            30s);
    }
};

struct RefusalCase {
    const char *name;
    const char *campaignName;
    bool withRecipient;
    const char *message;
};
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class Refusals : public SheetTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, SayWhatIsMissingAndStoreNothing) {
    const RefusalCase &c = GetParam();
    auto *sheet = openSheet();
    QPointer<ComunicationSheet> alive(sheet);
    QTest::keyClicks(sheet->nameField()->lineEdit(), QString::fromUtf8(c.campaignName));
    if (c.withRecipient) pick(sheet, {1});
    click(sheet->createButton());
    testsupport::spin(100ms);

    // A hint, not a failure: no "Ops! Qualcosa è andato storto" over it.
    EXPECT_EQ(toastTexts(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_TRUE(alive && alive->isOpen());
    EXPECT_EQ(campaignRows(), 0);
}

TEST_F(SheetTest, AMissingNameIsAHintPicture) {
    testsupport::useDeskKit();
    auto *sheet = openSheet();
    pick(sheet, {1});
    click(sheet->createButton());
    testsupport::spin(400ms); // the toast has slid in
    ASSERT_EQ(toastTexts(), QStringList{"Inserisci il nome della campagna"});
    testsupport::saveScreenshot(&window, "comunication_sheet_hint",
                                testsupport::PictureChecks{{"Inserisci il nome della campagna"}});
}

INSTANTIATE_TEST_SUITE_P(Cases, Refusals,
                         ::testing::Values(RefusalCase{"blank_name", "   ", true,
                                                       "Inserisci il nome della campagna"},
                                           RefusalCase{"no_recipient", "Promo", false,
                                                       "Seleziona almeno un destinatario"}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST_F(SheetTest, BuildsTheCampaignFromWhatIsTyped) {
    auto *sheet = openSheet();
    EXPECT_EQ(sheet->channel(), ComunicationChannel::email) << "a new sheet starts on Email";
    QTest::keyClicks(sheet->nameField()->lineEdit(), "  Promo estate ");
    sheet->descriptionEdit()->setPlainText("  \n  ");
    click(sheet->channelTile(ComunicationChannel::app));
    pick(sheet, {11, 1});

    const Comunication c = sheet->campaign();
    EXPECT_EQ(c.name, "Promo estate");
    EXPECT_EQ(c.description, std::nullopt) << "blanks only: no description";
    EXPECT_EQ(c.type, ComunicationChannel::app);
    EXPECT_EQ(c.status, ComunicationStatus::active);
    EXPECT_FALSE(c.id || c.scheduledAt || c.createdAt || c.success || c.attachmentUrl);
    ASSERT_EQ(c.users.size(), 2u);
    EXPECT_EQ(c.users[0].name, "Franco");
    EXPECT_EQ(c.users[0].surname, "Testa");
    EXPECT_EQ(c.users[0].email, std::nullopt);
    EXPECT_EQ(c.users[0].phone, "3470000010");
    EXPECT_EQ(c.users[1].email, "giulia.ferri@example.it");
    EXPECT_EQ(c.users[1].delivered, std::nullopt);
}

TEST_F(SheetTest, WhatsAppCannotBeChosen) {
    auto *sheet = openSheet();
    click(sheet->channelTile(ComunicationChannel::app));
    click(sheet->channelTile(ComunicationChannel::whatsapp));
    EXPECT_EQ(sheet->channel(), ComunicationChannel::app);
    EXPECT_FALSE(sheet->channelTile(ComunicationChannel::whatsapp)->isChecked());
    EXPECT_TRUE(sheet->channelTile(ComunicationChannel::app)->isChecked());
}

TEST_F(SheetTest, ASavedFilterAddsItsMembersAfterThoseChosen) {
    saveFilter(QStringLiteral("Con email"), [](UsersFilter &f) { f.hasEmail = true; });
    auto *sheet = openSheet();
    ASSERT_NE(sheet->savedFilterSelect(), nullptr);
    pick(sheet, {12, 3});
    search(sheet->picker(), "gre");

    sheet->savedFilterSelect()->openList();
    sheet->savedFilterSelect()->choose(0);
    EXPECT_TRUE(sheet->isApplyingFilter());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet->isApplyingFilter(); }));
    ASSERT_TRUE(pickerReady(sheet));

    // The one chosen by hand keeps its place; the filter's others follow in
    // the order of the answer (by surname).
    EXPECT_EQ(ids(sheet->recipients()),
              (QStringList{"12", "3", "10", "2", "1", "7", "6", "9", "8", "4", "5"}));
    EXPECT_EQ(sheet->pickerGeneration(), 1);
    EXPECT_EQ(sheet->picker()->searchField()->text(), "") << "the picker starts afresh";
    EXPECT_EQ(sheet->picker()->countLabel()->text(), "11 destinatari selezionati");
    EXPECT_TRUE(sheet->clearFilterButton()->isVisible());

    // Clearing the choice keeps who it added.
    click(sheet->clearFilterButton());
    EXPECT_EQ(sheet->savedFilterSelect()->currentIndex(), -1);
    EXPECT_EQ(sheet->recipients().size(), 11);
}

TEST_F(SheetTest, TheFilterChoiceFollowsTheSavedFilters) {
    auto *sheet = openSheet();
    EXPECT_EQ(sheet->savedFilterSelect(), nullptr) << "no saved filter, no choice";
    saveFilter(QString(), [](UsersFilter &f) { f.hasPhone = true; });
    ASSERT_NE(sheet->savedFilterSelect(), nullptr);
    ASSERT_EQ(sheet->savedFilterSelect()->options().size(), 1);
    EXPECT_EQ(sheet->savedFilterSelect()->options()[0].label, "Filtro") << "a filter without name";
}

TEST_F(SheetTest, AFilterThatCannotBeLoadedLeavesTheSelection) {
    saveFilter(QStringLiteral("Con email"), [](UsersFilter &f) { f.hasEmail = true; });
    auto *sheet = openSheet();
    pick(sheet, {12});
    ApiService::instance().setPort(testsupport::closedPort());
    sheet->savedFilterSelect()->openList();
    sheet->savedFilterSelect()->choose(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet->isApplyingFilter(); }));
    ApiService::instance().setPort(local.port());

    EXPECT_EQ(ids(sheet->recipients()), QStringList{"12"});
    EXPECT_EQ(sheet->pickerGeneration(), 0);
    EXPECT_EQ(toastTexts().value(0), UiUtils::destructiveTitle);
}

TEST_F(SheetTest, AFilterThatFailsAfterTheSheetClosedShowsNothing) {
    saveFilter(QStringLiteral("Con email"), [](UsersFilter &f) { f.hasEmail = true; });
    QPointer<ComunicationSheet> sheet = openSheet();
    local.backend.holdRequests("GET", QStringLiteral("/users"));
    sheet->savedFilterSelect()->openList();
    sheet->savedFilterSelect()->choose(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return local.backend.heldCount() == 1; }));
    sheet->dismiss();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !sheet;
    }));
    local.backend.failRequests("GET", QStringLiteral("/users"));
    local.backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return local.backend.heldCount() == 0; }));
    testsupport::spin(200ms);
    EXPECT_EQ(toastTexts(), QStringList());
}

TEST_F(SheetTest, MembersThatCannotBeLoadedShowTheErrorInPlaceOfThePicker) {
    ApiService::instance().setPort(testsupport::closedPort());
    auto *sheet = openSheet();
    ApiService::instance().setPort(local.port());
    EXPECT_EQ(sheet->picker()->state(), RecipientsPicker::State::failed);
    bool shown = false;
    for (auto *t : sheet->picker()->findChildren<uikit::Text *>())
        shown |= t->text() == "Errore nel caricamento degli utenti";
    EXPECT_TRUE(shown);
}

TEST_F(SheetTest, SelectAllActsOnTheMembersShown) {
    auto *sheet = openSheet();
    RecipientsPicker *picker = sheet->picker();
    pick(sheet, {2});
    search(picker, "ri"); // Barbieri, Ferri, Rinaldi
    ASSERT_EQ(ids(picker->visibleMembers()), (QStringList{"10", "1", "5"}));
    EXPECT_EQ(picker->selectAllButton()->text(), "Seleziona tutti");

    click(picker->selectAllButton());
    EXPECT_EQ(ids(sheet->recipients()), (QStringList{"2", "10", "1", "5"}));
    EXPECT_EQ(picker->selectAllButton()->text(), "Deseleziona tutti");
    EXPECT_EQ(picker->countLabel()->text(), "4 destinatari selezionati");
    // The boxes in view show it.
    auto *row = picker->listView()->rowWidget(0);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->findChild<QAbstractButton *>()->isChecked());

    click(picker->selectAllButton());
    EXPECT_EQ(ids(sheet->recipients()), QStringList{"2"}) << "just the three shown go";

    search(picker, "zzz");
    EXPECT_FALSE(picker->selectAllButton()->isEnabled());
    bool empty = false;
    for (auto *t : picker->findChildren<uikit::Text *>())
        empty |= t->text() == "Nessun utente trovato" && t->isVisible();
    EXPECT_TRUE(empty);
}

TEST_F(SheetTest, ARowsBoxTicksAndUnticksItsMember) {
    auto *sheet = openSheet();
    RecipientsPicker *picker = sheet->picker();
    auto *row = picker->listView()->rowWidget(2);
    ASSERT_NE(row, nullptr);
    click(row);
    EXPECT_EQ(sheet->recipients().value(0).id, picker->visibleMembers()[2].id);
    EXPECT_EQ(sheet->recipients().size(), 1);
    click(row->findChild<QAbstractButton *>());
    EXPECT_TRUE(sheet->recipients().isEmpty());
}

// The send is the program's: closing the sheet or leaving the page stops
// neither the store nor the send, and the end still reaches a page.
struct OutlivingCase {
    const char *name;
    bool closeSheetWhileStoring;
    bool leavePage;
    bool mailConfigured;
    QStringList toast; // at the end
};
void PrintTo(const OutlivingCase &c, std::ostream *os) { *os << c.name; }

class SendOutlives : public SheetTest, public ::testing::WithParamInterface<OutlivingCase> {};

TEST_P(SendOutlives, TheSheetAndThePage) {
    const OutlivingCase &c = GetParam();
    startMailServer(150);
    if (!c.mailConfigured) mail->setPassword(QString());
    openScreen();
    click(screen->header()->newCampaignButton());
    auto *sheet = qobject_cast<ComunicationSheet *>(uikit::Overlay::topmost(&window));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(pickerReady(sheet));
    QTest::keyClicks(sheet->nameField()->lineEdit(), "Orari di agosto");
    pick(sheet, {1, 2, 3});

    click(sheet->createButton());
    if (c.closeSheetWhileStoring) {
        ASSERT_TRUE(sheet->isSubmitting());
        sheet->dismiss();
    }
    if (c.leavePage) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return deliveries->running() == 1; }));
        screen.reset();
        testsupport::settle();
        // Back to the page while the send runs (a failing one may be over).
        openScreen();
        if (c.mailConfigured) {
            ASSERT_TRUE(waitFor(
                [](const Comunication &x) { return x.status == ComunicationStatus::active; }));
        }
    }

    // The page shows the end by itself.
    ASSERT_TRUE(waitFor(
        [](const Comunication &x) { return x.status == ComunicationStatus::completed; }, 30s));
    const Comunication done = screen->campaigns().value(0);
    EXPECT_EQ(done.success, c.mailConfigured ? 3 : 0);
    EXPECT_EQ(smtp.mails(c.mailConfigured ? 3 : 0).size(), c.mailConfigured ? 3 : 0);
    EXPECT_EQ(campaignRows(), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return deliveries->running() == 0; }));
    EXPECT_EQ(toastTexts(), c.toast);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SendOutlives,
    ::testing::Values(
        OutlivingCase{"sheet_closed_while_storing",
                      true,
                      false,
                      true,
                      {"Campagna creata, invio in corso..."}},
        OutlivingCase{
            "page_left_while_sending", false, true, true, {"Campagna creata, invio in corso..."}},
        // Its failure is told wherever the user is by then.
        OutlivingCase{"failed_send_after_leaving",
                      false,
                      true,
                      false,
                      {UiUtils::destructiveTitle, "Server mail non configurato"}}),
    [](const auto &p) { return std::string(p.param.name); });

// A create that fails after the campaign reached the store: a second press
// completes that campaign instead of storing another.
struct RetryCase {
    const char *name;
    std::vector<std::pair<QByteArray, QString>> failing; // once each
};
void PrintTo(const RetryCase &c, std::ostream *os) { *os << c.name; }

class Retry : public SheetTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(Retry, StoresTheCampaignOnce) {
    giveTokens(3);
    auto *sheet = openSheet();
    sheet->nameField()->setText("Novità di settembre");
    sheet->descriptionEdit()->setPlainText("Nuovi corsi");
    click(sheet->channelTile(ComunicationChannel::app));
    pick(sheet, {1, 2, 3});
    for (const auto &[method, path] : GetParam().failing)
        backend.failRequests(method, path, 500);

    click(sheet->createButton());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet->isSubmitting(); }));
    EXPECT_EQ(toastTexts().value(0), UiUtils::destructiveTitle);
    ASSERT_TRUE(sheet->isOpen()) << "the sheet stays with what was typed";
    EXPECT_EQ(sheet->nameField()->text(), "Novità di settembre");
    EXPECT_TRUE(sheet->createButton()->isEnabled());
    EXPECT_FALSE(sheet->createButton()->isLoading());
    EXPECT_EQ(deliveries->running(), 0) << "nothing is sent after a failure";

    QPointer<ComunicationSheet> alive(sheet);
    click(sheet->createButton());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !alive; }));
    ASSERT_TRUE(waitCompleted());

    const QList<Comunication> list = stored();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].users.size(), 3u);
    EXPECT_EQ(list[0].success, 3);
    EXPECT_EQ(backend.table(QStringLiteral("comunicationUsers")).size(), 3u);
    EXPECT_EQ(backend.functionCalls().size(), 3u) << "each member notified once";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Retry,
    ::testing::Values(
        RetryCase{"read_back_failed", {{"GET", "/rest/v1/comunicationUsers"}}},
        RetryCase{"recipients_failed_and_kept",
                  {{"POST", "/rest/v1/comunicationUsers"}, {"DELETE", "/rest/v1/comunications"}}},
        RetryCase{"recipients_failed_and_taken_back", {{"POST", "/rest/v1/comunicationUsers"}}},
        RetryCase{"nothing_stored", {{"POST", "/rest/v1/comunications"}}}),
    [](const auto &p) { return std::string(p.param.name); });

// What the desk does: a campaign by e-mail to the ten members of a saved
// filter, watched on the page from waiting to delivered. Another desk, which
// sent nothing, hears the end from the channel alone.
TEST_F(SheetTest, ACampaignByEmailToTenMembersOfASavedFilter) {
    startMailServer(200);
    saveFilter(QStringLiteral("Con email"), [](UsersFilter &f) { f.hasEmail = true; });
    auto otherClient = makeClient();
    testsupport::runTask(
        otherClient->auth().signInWithPassword(QString::fromLatin1(testsupport::hostedEmail),
                                               QString::fromLatin1(testsupport::hostedPassword)));
    ComunicationDeliveries otherSends;
    CommunicationsScreen otherDesk(*otherClient, otherSends, filters);
    otherDesk.show();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return otherDesk.channel()->state() == HostedChannel::State::joined; }));
    openScreen();
    click(screen->header()->newCampaignButton());
    auto *sheet = qobject_cast<ComunicationSheet *>(uikit::Overlay::topmost(&window));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(pickerReady(sheet));
    QTest::keyClicks(sheet->nameField()->lineEdit(), "Nuovi orari");
    sheet->descriptionEdit()->setPlainText("Da lunedì apriamo alle 7.");
    sheet->savedFilterSelect()->openList();
    sheet->savedFilterSelect()->choose(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet->isApplyingFilter(); }));
    ASSERT_EQ(sheet->recipients().size(), 10);
    QStringList expected;
    for (const User &u : sheet->recipients())
        expected << u.email.value_or(QString());
    testsupport::holdToasts(velmaro::navigatorKey().toastHost()); // looked at below
    click(sheet->createButton());

    // Waiting while the mails go out, one after the other.
    ASSERT_TRUE(waitFor([](const Comunication &c) {
        return c.status == ComunicationStatus::active && c.users.size() == 10;
    }));
    auto *row = rowNamed("Nuovi orari");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->cellText(6), "Attiva");
    EXPECT_EQ(row->cellText(7), "-");
    row->toggle();
    EXPECT_EQ(chips(row), QStringList(10, "In attesa"));
    EXPECT_TRUE(testsupport::waitUntil(
        [] { return toastTexts() == QStringList{"Campagna creata, invio in corso..."}; }));
    // The channel's events read the list again while the mails go out: the
    // rows may be between two reads, so the picture is sure only of the toast.
    testsupport::saveScreenshot(&window, "communications_sending",
                                testsupport::PictureChecks{{"Campagna creata, invio in corso..."}});

    // Delivered: the channel's event brings the outcome.
    ASSERT_TRUE(waitFor(
        [](const Comunication &c) { return c.status == ComunicationStatus::completed; }, 30s));
    row = rowNamed("Nuovi orari");
    EXPECT_EQ(row->cellText(7), "10/10");
    row->toggle();
    EXPECT_EQ(chips(row), QStringList(10, "Consegnato"));
    EXPECT_EQ(screen->statsRow()->values().value(4), "10");
    // The channel's late events may read the list once more: the picture waits
    // for the list to show the opened row again.
    const testsupport::PictureChecks delivered{{"Nuovi orari", "10/10", "Consegnato"}};
    ASSERT_TRUE(testsupport::waitUntil([&] {
        if (!waitListed()) return false;
        auto *shown = rowNamed("Nuovi orari");
        if (!shown) return false;
        if (chips(shown).isEmpty()) shown->toggle();
        testsupport::settle();
        return testsupport::layoutFaults(&window, delivered).isEmpty();
    }));
    testsupport::saveScreenshot(&window, "communications_delivered", delivered);

    QStringList mailedTo;
    for (const auto &m : smtp.mails(10)) {
        mailedTo += m.to;
        EXPECT_EQ(m.subject, "Nuovi orari");
        EXPECT_EQ(m.body.trimmed(), "Da lunedì apriamo alle 7.");
    }
    EXPECT_EQ(mailedTo, expected) << "one after the other, in the order chosen";

    ASSERT_TRUE(testsupport::waitUntil([&] {
        const auto listed = otherDesk.campaigns();
        return otherDesk.body() == CommunicationsScreen::Body::list && !listed.isEmpty() &&
               listed.front().status == ComunicationStatus::completed;
    }));
    const Comunication heard = otherDesk.campaigns().front();
    EXPECT_EQ(heard.success, 10);
    ASSERT_EQ(heard.users.size(), 10u) << "the recipients were in place when the channel spoke";
    for (const auto &u : heard.users)
        EXPECT_EQ(u.delivered, true);
    EXPECT_EQ(otherSends.running(), 0);
}

TEST_F(SheetTest, AnAppCampaignWithoutTokensCompletesWithNone) {
    openScreen();
    click(screen->header()->newCampaignButton());
    auto *sheet = qobject_cast<ComunicationSheet *>(uikit::Overlay::topmost(&window));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(pickerReady(sheet));
    QTest::keyClicks(sheet->nameField()->lineEdit(), "Notifica di prova");
    click(sheet->channelTile(ComunicationChannel::app));
    pick(sheet, {1, 2, 11});
    click(sheet->createButton());

    ASSERT_TRUE(waitFor(
        [](const Comunication &c) { return c.status == ComunicationStatus::completed; }, 30s));
    auto *row = rowNamed("Notifica di prova");
    EXPECT_EQ(row->cellText(2), "Notifica app");
    EXPECT_EQ(row->cellText(7), "0/3");
    row->toggle();
    EXPECT_EQ(chips(row), QStringList(3, "Non consegnato"));
    EXPECT_TRUE(backend.functionCalls().empty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return deliveries->running() == 0; }));
    EXPECT_EQ(toastTexts(), QStringList{"Campagna creata, invio in corso..."}) << "no error";
}

TEST_F(SheetTest, TheEditorPictures) {
    testsupport::useDeskKit();
    saveFilter(QStringLiteral("Con email"), [](UsersFilter &f) { f.hasEmail = true; });
    saveFilter(QStringLiteral("Nuovi iscritti"), [](UsersFilter &f) { f.creation = 30; });
    auto *sheet = openSheet();
    QTest::keyClicks(sheet->nameField()->lineEdit(), "Promozione estiva");
    sheet->descriptionEdit()->setPlainText("Sconto del 20% sugli abbonamenti trimestrali fino al "
                                           "31 luglio.");
    pick(sheet, {1, 3, 4});
    testsupport::saveScreenshot(&window, "comunication_sheet",
                                testsupport::PictureChecks{{"Promozione estiva"}});
    auto *scroll = sheet->findChild<QScrollArea *>();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    testsupport::settle();
    testsupport::saveScreenshot(
        &window, "comunication_sheet_recipients",
        testsupport::PictureChecks{
            {"Destinatari", "3 destinatari selezionati", "Giulia Ferri", "Crea campagna"}});
}

} // namespace
