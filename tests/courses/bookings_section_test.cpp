/*
 * Drives a course's bookings section against the local and hosted test backends, with the clock
 * fixed at Wednesday 5 March 2025 10:00 unless a test moves it. Each test opens a section through
 * open(), which waits for the first load. It then selects days or clicks cards, timeline buttons
 * and dialog buttons, and checks cards, counts and labels against the hosted rows. Hosted requests
 * are counted or read back to show which changes reach the service and that a mark or delete does
 * not reload. Failures are injected on the hosted backend and checked through the toast log and
 * the error view.
 */
#include "tests/courses/booking_fixtures.h"
#include "ui_kit/controls/button.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/overlays/dialog.h"
#include "velmaro/courses/booking_card.h"
#include "velmaro/courses/bookings_section.h"
#include "velmaro/courses/timeline_bar.h"
#include "velmaro/courses/week_day_selector.h"
#include "velmaro/frame/ui_utils.h"

#include <QTest>

using namespace velmaro;
using courses_test::BookingsTest;
using testsupport::waitUntil;

namespace {

// Adds helpers that wait for the section's asynchronous work: open() for the first load, changed()
// for one mark or delete to finish.
class BookingsSectionTest : public BookingsTest {
protected:
    // Builds the section over a fresh copy of the local course, gives it a fixed size and shows it
    // in the test window, then returns only once its load has ended, so every test starts from
    // loaded lists.
    std::unique_ptr<BookingsSection> open(int courseId = 1) {
        auto section = std::make_unique<BookingsSection>(course(courseId), services(), &window);
        section->setGeometry(0, 0, 1000, 560);
        section->show();
        loaded(*section);
        return section;
    }
    static void loaded(BookingsSection &s) {
        ASSERT_TRUE(waitUntil([&] { return !s.isLoading(); }));
    }
    // Counts changeDone signals while the action runs and waits for at least one. The connection
    // is dropped before returning because the lambda holds a reference to the local counter n,
    // which goes out of scope.
    static void changed(BookingsSection &s, const std::function<void()> &action) {
        int n = 0;
        auto c = QObject::connect(&s, &BookingsSection::changeDone, [&] { ++n; });
        action();
        EXPECT_TRUE(waitUntil([&] { return n > 0; }));
        QObject::disconnect(c);
    }
    // Reads each card's name line in display order; tests compare whole lists, so the order
    // matters.
    static QStringList names(BookingsSection &s) {
        QStringList out;
        for (auto *c : s.cards())
            out << c->nameText();
        return out;
    }
    // Clicks the button with the given text on the topmost dialog over the test window and returns
    // at once; a missing dialog or button fails the test instead.
    void answerDialog(const QString &button) {
        auto *dialog = topmost<uikit::Dialog>();
        ASSERT_NE(dialog, nullptr);
        for (auto *b : dialog->findChildren<uikit::Button *>())
            if (b->text() == button) return QTest::mouseClick(b, Qt::LeftButton);
        ADD_FAILURE() << "no button " << button.toStdString();
    }
};

// At 10:00 on Wednesday 5 March the section selects that day and the week of Monday 3 March.
// Hosted booking 5 is on shift 30 of course 2, so course 1 keeps four bookings, and booking 4
// (Friday 00:30 at the desk) is the newest.
TEST_F(BookingsSectionTest, TodaysWeekOpensWithTodaysBookingsAndTheWeeksCounts) {
    auto section = open();
    EXPECT_EQ(section->selectedDate(), QDate(2025, 3, 5));
    EXPECT_EQ(section->weekStart(), QDate(2025, 3, 3));
    EXPECT_EQ(section->timeline()->label()->text(), QStringLiteral("Marzo 2025"));
    EXPECT_TRUE(section->timeline()->todayButton()->isHidden());
    EXPECT_EQ(section->dayLabelText(), QStringLiteral("Mer 5 Marzo 2025"));
    // The course's bookings only, newest first; Wednesday's one is used.
    ASSERT_EQ(section->bookings().size(), 4);
    EXPECT_EQ(section->bookings().first().id, 4);
    // The badge counts confirmed bookings of the selected day only; Anna's Wednesday booking is
    // used, so it shows zero.
    EXPECT_EQ(section->countBadgeText(), QStringLiteral("0 confermate"));
    ASSERT_EQ(section->cards().size(), 1);
    const BookingCard *card = section->cards()[0];
    EXPECT_EQ(card->nameText(), QStringLiteral("Anna De Luca"));
    EXPECT_EQ(card->shiftText(), QStringLiteral("Mer 12:00"));
    EXPECT_EQ(card->dateText(), QStringLiteral("05/03/2025"));
    EXPECT_EQ(card->statusText(), QStringLiteral("Usata"));
    // A used booking offers no mark-as-used button.
    EXPECT_EQ(card->markUsedButton(), nullptr);

    const QStringList labels{"LUN", "MAR", "MER", "GIO", "VEN", "SAB", "DOM"};
    // Day counts follow confirmed bookings in desk time. Monday has booking 1 confirmed and
    // booking 2 used, giving 1. Friday has booking 4, stored Thursday 23:30 UTC, giving 1.
    // Wednesday's used booking gives 0.
    const int counts[] = {1, 0, 0, 0, 1, 0, 0};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(section->days()->cellLabel(c), labels[c]);
        EXPECT_EQ(section->days()->dayAt(c), QDate(2025, 3, 3 + c));
        EXPECT_EQ(section->days()->cellCount(c), counts[c]) << c;
    }
}

TEST_F(BookingsSectionTest, CardsNameWhatTheDeskKnowsAndTheIdsOfWhatItDoesNot) {
    auto section = open();
    section->selectDay(QDate(2025, 3, 3));
    // Monday holds bookings 1 and 2 and only the first is confirmed, hence the singular badge.
    EXPECT_EQ(section->countBadgeText(), QStringLiteral("1 confermata"));
    // Member 99 is among the hosted users but not in the members list, so that card names the id.
    EXPECT_EQ(names(*section),
              (QStringList{QStringLiteral("Mario Rossi"), QStringLiteral("Utente #99")}));
    // Stored at 17:00 UTC: 18:00 at the desk.
    EXPECT_EQ(section->cards()[0]->shiftText(), QStringLiteral("Lun 18:00 – Serale"));
    EXPECT_EQ(section->cards()[0]->statusText(), QStringLiteral("Confermata"));
    // Confirmed and used bookings get distinct status colours, and only the confirmed one keeps
    // its mark button.
    EXPECT_EQ(section->cards()[0]->statusColor(), QColor::fromRgba(0xFF43A047));
    EXPECT_NE(section->cards()[0]->markUsedButton(), nullptr);
    EXPECT_EQ(section->cards()[1]->statusColor(), QColor::fromRgba(0xFF1E88E5));

    // Friday 7 March at the desk shows booking 4, whose UTC date is still the 6th; its shift
    // appears by id.
    section->selectDay(QDate(2025, 3, 7));
    ASSERT_EQ(section->cards().size(), 1);
    EXPECT_EQ(section->cards()[0]->nameText(), QStringLiteral("Luca Bianchi"));
    EXPECT_EQ(section->cards()[0]->shiftText(), QStringLiteral("Turno #9"));
    EXPECT_EQ(section->cards()[0]->dateText(), QStringLiteral("07/03/2025"));

    // A change of the members list renames the cards at once.
    section->selectDay(QDate(2025, 3, 3));
    // The member is edited in place through the list's entries; emitting changed alone must rename
    // the card without a new load.
    for (const auto &u : users.users())
        if (u->id == 1) u->name = QStringLiteral("Marco");
    emit users.changed();
    EXPECT_EQ(names(*section).value(0), QStringLiteral("Marco Rossi"));

    // Tuesday has no bookings, so it shows no cards and an empty badge rather than a zero count.
    section->selectDay(QDate(2025, 3, 4));
    EXPECT_TRUE(section->cards().isEmpty());
    EXPECT_EQ(section->countBadgeText(), QString());
}

// Each case fixes today at 09:00 local time, opens a fresh section and steps with the timeline
// arrows, checking the week start, the month label and the today button.
TEST_F(BookingsSectionTest, WeeksStepByMondaysAcrossClockChangesAndOggiComesBack) {
    const struct {
        QDate today;
        int steps; // weeks, negative back
        QDate weekStart;
        const char *label;
    } cases[] = {
        {QDate(2025, 3, 26), 1, QDate(2025, 3, 31),
         "Marzo – Aprile 2025"}, // summer time on 30 March
        {QDate(2025, 3, 31), -1, QDate(2025, 3, 24), "Marzo 2025"},
        {QDate(2025, 10, 22), 1, QDate(2025, 10, 27), "Ottobre – Novembre 2025"},
        {QDate(2025, 5, 1), 0, QDate(2025, 4, 28), "Aprile – Maggio 2025"},
        {QDate(2025, 12, 24), 1, QDate(2025, 12, 29), "Dicembre – Gennaio 2026"},
        {QDate(2026, 1, 4), 0, QDate(2025, 12, 29), "Dicembre – Gennaio 2026"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Moving bookingClock also moves the clock that services() hands to the section, so each
        // open() sees the case's today.
        bookingClock.set(DateTime::fromLocal(c.today.year(), c.today.month(), c.today.day(), 9, 0));
        auto section = open();
        // A negative step count clicks previous and a positive one clicks next, abs(steps) times.
        for (int i = 0; i < std::abs(c.steps); ++i)
            QTest::mouseClick(c.steps < 0 ? section->timeline()->previousButton()
                                          : section->timeline()->nextButton(),
                              Qt::LeftButton);
        EXPECT_EQ(section->weekStart(), c.weekStart);
        // The 26 March and 22 October cases step over the 30 March and 26 October clock changes,
        // and the week must still start on a Monday.
        EXPECT_EQ(section->weekStart().dayOfWeek(), 1);
        EXPECT_EQ(section->timeline()->label()->text(), QString::fromUtf8(c.label));
        for (int cell = 0; cell < 7; ++cell)
            EXPECT_EQ(section->days()->dayAt(cell).dayOfWeek(), cell + 1);
        // Stepping moves the selection to the new week's Monday; with no step it stays on today.
        // The today button shows only while the selection is off today.
        EXPECT_EQ(section->selectedDate(), c.steps ? c.weekStart : c.today);
        EXPECT_EQ(section->timeline()->todayButton()->isHidden(), c.steps == 0);
        if (c.steps) {
            // Oggi brings back today and today's week: today 26 March returns the week of Monday
            // 24 March.
            QTest::mouseClick(section->timeline()->todayButton(), Qt::LeftButton);
            EXPECT_EQ(section->selectedDate(), c.today);
            EXPECT_EQ(section->weekStart(), BookingsSection::_mondayOf(c.today));
            EXPECT_TRUE(section->timeline()->todayButton()->isHidden());
        }
    }
}

TEST_F(BookingsSectionTest, ATappedDayIsSelected) {
    auto section = open();
    WeekDaySelector *days = section->days();
    // Clicks the centre of the first cell, Monday 3 March. Any day other than today shows the
    // today button, even within today's week.
    QTest::mouseClick(days, Qt::LeftButton, {}, days->cellRect(0).center());
    EXPECT_EQ(section->selectedDate(), QDate(2025, 3, 3));
    EXPECT_EQ(section->dayLabelText(), QStringLiteral("Lun 3 Marzo 2025"));
    EXPECT_FALSE(section->timeline()->todayButton()->isHidden());
}

TEST_F(BookingsSectionTest, SegnaUsataMarksItInPlaceWithoutALoad) {
    auto section = open();
    section->selectDay(QDate(2025, 3, 3));
    // Clearing here leaves only the mark's own requests: exactly one PATCH and no reloading GET.
    backend.clearRequests();
    changed(*section,
            [&] { QTest::mouseClick(section->cards()[0]->markUsedButton(), Qt::LeftButton); });
    EXPECT_EQ(backend.requests().size(), 1u);
    EXPECT_EQ(backend.requests()[0].method, "PATCH");
    // Status, button, badge and Monday's cell count all change in place on the section's own copy.
    EXPECT_EQ(section->cards()[0]->statusText(), QStringLiteral("Usata"));
    EXPECT_EQ(section->cards()[0]->markUsedButton(), nullptr);
    EXPECT_EQ(section->countBadgeText(), QStringLiteral("0 confermate"));
    EXPECT_EQ(section->days()->cellCount(0), 0);
}

TEST_F(BookingsSectionTest, EliminaAsksFirstAndRemovesTheBookingWithoutALoad) {
    auto section = open();
    section->selectDay(QDate(2025, 3, 3));
    // The second Monday card is member 99's booking 2.
    QTest::mouseClick(section->cards()[1]->deleteButton(), Qt::LeftButton);
    auto *ask = topmost<uikit::Dialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->descriptionLabel()->text(),
              QStringLiteral("La prenotazione verrà eliminata definitivamente. Continuare?"));
    // Indietro closes the dialog without a request; settle() lets queued work run before the count
    // is taken.
    answerDialog(QStringLiteral("Indietro"));
    testsupport::settle();
    EXPECT_EQ(hostedCount(QStringLiteral("/rest/v1/rpc/cancelBooking")), 0);

    QTest::mouseClick(section->cards()[1]->deleteButton(), Qt::LeftButton);
    // Cleared after the click, so only the confirmed deletion's requests are counted.
    backend.clearRequests();
    changed(*section, [&] { answerDialog(QStringLiteral("Elimina")); });
    EXPECT_EQ(backend.requests().size(), 1u);
    // Deletion goes through the cancelBooking procedure with the booking id, and the card is
    // dropped without a reload.
    EXPECT_EQ(lastHostedBody(QStringLiteral("/rest/v1/rpc/cancelBooking")),
              (Json{{"bookingId", 2}}));
    EXPECT_EQ(names(*section), QStringList{QStringLiteral("Mario Rossi")});
}

TEST_F(BookingsSectionTest, ACancelThatIsNotOkShowsTheErrorAndKeepsTheBooking) {
    auto section = open();
    section->selectDay(QDate(2025, 3, 3));
    // The procedure's answer is set to "error". The call completes, yet the section must report
    // failure and keep both cards and all four bookings.
    backend.setProcedureAnswer(QStringLiteral("cancelBooking"), "error");
    QTest::mouseClick(section->cards()[0]->deleteButton(), Qt::LeftButton);
    changed(*section, [&] { answerDialog(QStringLiteral("Elimina")); });
    EXPECT_EQ(lastToastTitle(), QString::fromUtf8(UiUtils::destructiveTitle));
    EXPECT_EQ(lastToastDescription(), QStringLiteral("La prenotazione non è stata eliminata"));
    EXPECT_EQ(section->cards().size(), 2);
    EXPECT_EQ(section->bookings().size(), 4);
}

TEST_F(BookingsSectionTest, FailedRequestsShowTheErrorAndLeaveTheList) {
    auto section = open();
    section->selectDay(QDate(2025, 3, 3));
    ASSERT_EQ(section->cards().size(), 2);
    // A 500 on the PATCH leaves booking 1 confirmed, so status, button, badge and Monday's count
    // stay as they were.
    backend.failRequests("PATCH", QStringLiteral("/rest/v1/bookings"), 500);
    changed(*section,
            [&] { QTest::mouseClick(section->cards()[0]->markUsedButton(), Qt::LeftButton); });
    EXPECT_EQ(lastToastTitle(), QString::fromUtf8(UiUtils::destructiveTitle));
    EXPECT_EQ(section->cards()[0]->statusText(), QStringLiteral("Confermata"));
    EXPECT_NE(section->cards()[0]->markUsedButton(), nullptr);
    EXPECT_EQ(section->countBadgeText(), QStringLiteral("1 confermata"));
    EXPECT_EQ(section->days()->cellCount(0), 1);

    // Titles are cleared so that the check below covers only the failed cancel, which must add
    // exactly one toast.
    toasts->titles.clear();
    backend.failRequests("POST", QStringLiteral("/rest/v1/rpc/cancelBooking"), 500);
    QTest::mouseClick(section->cards()[0]->deleteButton(), Qt::LeftButton);
    changed(*section, [&] { answerDialog(QStringLiteral("Elimina")); });
    EXPECT_EQ(toasts->titles.size(), 1);
    EXPECT_EQ(names(*section),
              (QStringList{QStringLiteral("Mario Rossi"), QStringLiteral("Utente #99")}));
}

TEST_F(BookingsSectionTest, AFailedLoadShowsTheErrorWithRiprovaAndKeepsTheLastLists) {
    auto section = open();
    // _loadData() is called directly to reload while the bookings GET fails.
    backend.failRequests("GET", QStringLiteral("/rest/v1/bookings"), 500);
    int loads = 0;
    QObject::connect(section.get(), &BookingsSection::loaded, [&] { ++loads; });
    section->_loadData();
    ASSERT_TRUE(waitUntil([&] { return loads == 1; }));
    ASSERT_TRUE(section->error());
    ASSERT_NE(section->errorView(), nullptr);
    // The last bookings stay in memory while the error view takes the cards' place.
    EXPECT_EQ(section->bookings().size(), 4);
    EXPECT_TRUE(section->cards().isEmpty());
    uikit::Button *retry = nullptr;
    for (auto *b : section->errorView()->findChildren<uikit::Button *>())
        if (b->text() == QStringLiteral("Riprova")) retry = b;
    ASSERT_NE(retry, nullptr);
    // Riprova starts a new load; the second loaded signal comes with no error and brings back
    // Wednesday's one card.
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return loads == 2; }));
    EXPECT_FALSE(section->error());
    EXPECT_EQ(section->cards().size(), 1);
}

// The clerk reads the reason as it is, without the error's class name.
TEST_F(BookingsSectionTest, ACourseWithoutIdOrHostedBackendShowsTheErrorAtOnce) {
    const struct {
        const char *what;
        bool withId, withHosted;
        const char *shown;
    } cases[] = {
        {"no id", false, true, "Il corso non è ancora stato salvato"},
        {"no hosted backend", true, false, "Il servizio delle prenotazioni non è disponibile"}};
    // Each case builds a course that fails one precondition: either no id, or no hosted client in
    // the services.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto course = std::make_shared<Course>();
        if (c.withId) course->id = 1;
        CourseServices s = services();
        if (!c.withHosted) s.hosted = nullptr;
        BookingsSection section(course, s, &window);
        // The error is set without any request, and loading still ends, so loaded() returns.
        loaded(section);
        EXPECT_TRUE(section.error());
        ASSERT_NE(section.errorView(), nullptr);
        QStringList texts;
        for (auto *t : section.errorView()->findChildren<uikit::Text *>())
            texts << t->text();
        EXPECT_EQ(texts, QStringList({QStringLiteral("Errore di caricamento"),
                                      QString::fromUtf8(c.shown)}));
    }
    // Neither case sent a request to the hosted backend.
    EXPECT_EQ(backend.requests().size(), 0u);
}

TEST_F(BookingsSectionTest, OnlyTheLatestLoadIsShown) {
    auto section = open();
    // The first load's answer is held back until a second load has failed and
    // is on screen; the older answer, a good one, comes after it.
    int bookingQueries = 0, loads = 0;
    QObject::connect(section.get(), &BookingsSection::loaded, [&] { ++loads; });
    // Runs while the first load's bookings query is delivered. It arms the failure, starts a
    // second load and blocks in a nested wait until that load's failure is shown, so the older,
    // good answer arrives after it.
    auto hold = QObject::connect(&backend, &standin::HostedBackend::requestReceived, [&] {
        // Only the first bookings query is held; the second load's query re-enters this handler
        // and is only counted.
        if (backend.requests().back().path != QStringLiteral("/rest/v1/bookings") ||
            ++bookingQueries != 1)
            return;
        backend.failRequests("GET", QStringLiteral("/rest/v1/bookings"), 500);
        section->_loadData();
        waitUntil([&] { return loads == 1; }, std::chrono::seconds(5));
    });
    section->_loadData();
    // Two bookings queries and one finished load, which is the failed second one.
    ASSERT_TRUE(waitUntil([&] { return bookingQueries == 2 && loads == 1; }));
    // Gives the stale good answer time to arrive; it must neither emit loaded nor clear the error.
    testsupport::spin(std::chrono::milliseconds(150));
    QObject::disconnect(hold);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(section->error());
    EXPECT_NE(section->errorView(), nullptr);
}

} // namespace
