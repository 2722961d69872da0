#include "tests/courses/fixtures.h"
#include "ui_kit/controls/button.h"
#include "velmaro/courses/shift_card.h"
#include "velmaro/courses/shift_dialog.h"
#include "velmaro/courses/shifts_table.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro/shared/shift_day_column.h"
#include "velmaro/shared/shift_menu.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QTest>

using namespace velmaro;
using courses_test::CoursesTest;
using testsupport::waitUntil;

namespace {

class ShiftsBoardTest : public CoursesTest {
protected:
    std::unique_ptr<ShiftsTable> open() {
        auto table = std::make_unique<ShiftsTable>(
            std::make_shared<Course>(*backend.courses.find(1)), services(), &window);
        table->setGeometry(0, 0, 1100, 600);
        table->show();
        loaded(*table);
        return table;
    }
    static void loaded(ShiftsTable &t) {
        ASSERT_TRUE(waitUntil([&] { return !t.isLoading(); }));
        testsupport::settle();
    }
    // Waits for the fetch that follows an action.
    static void reloaded(ShiftsTable &t, const std::function<void()> &action) {
        int n = 0;
        auto c = QObject::connect(&t, &ShiftsTable::reloaded, [&] { ++n; });
        action();
        EXPECT_TRUE(waitUntil([&] { return n > 0; }));
        QObject::disconnect(c);
        testsupport::settle();
    }
    static QStringList times(ShiftsTable &t, int day) {
        QStringList out;
        for (auto *c : t.cards(day))
            out << c->timesText();
        return out;
    }
    static QPoint centre(QWidget *w) { return w->rect().center(); }
    // Drags a card with the mouse onto a point of another widget.
    static void drag(ShiftCard *card, QWidget *onto, bool release = true) {
        const QPoint start = centre(card);
        QTest::mousePress(card, Qt::LeftButton, {}, start);
        QTest::mouseMove(card, start + QPoint(4, 12));
        const QPoint target = card->mapFromGlobal(onto->mapToGlobal(centre(onto)));
        QTest::mouseMove(card, target);
        if (release) QTest::mouseRelease(card, Qt::LeftButton, {}, target);
    }
    static void choose(ShiftMenu *menu, const QString &label) {
        ASSERT_NE(menu, nullptr);
        for (auto *e : menu->entries())
            if (e->text() == label) return QTest::mouseClick(e, Qt::LeftButton);
        ADD_FAILURE() << "no entry " << label.toStdString();
    }
    int weekdayOf(int shiftId) { return backend.shifts.find(shiftId)->dayOfWeek; }
};

TEST_F(ShiftsBoardTest, ColumnsHoldTheirWeekdaysShiftsInTheBackendsOrder) {
    auto table = open();
    EXPECT_EQ(takeRequests(),
              QStringList{QStringLiteral("GET /shifts?courseId=1&publishable=null")});
    const QStringList labels{"LUN", "MAR", "MER", "GIO", "VEN", "SAB", "DOM"};
    for (int day = 1; day <= 7; ++day)
        EXPECT_EQ(table->headerLabel(day)->text(), labels[day - 1]);
    const struct {
        int day;
        QStringList times;
    } columns[] = {
        {1, {QStringLiteral("18:00 – 19:00"), QStringLiteral("09:00 – 10:00")}},
        {2, {}},
        {3, {QStringLiteral("12:00 – 13:00")}},
        {7, {QStringLiteral("10:30 – 11:30")}}, // stored as 0
    };
    for (const auto &c : columns) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(times(*table, c.day), c.times);
        // The add button comes after the cards.
        ASSERT_NE(table->column(c.day)->addButton(), nullptr);
    }
    const QList<ShiftCard *> monday = table->cards(1);
    EXPECT_TRUE(monday[0]->showsBookableMarker());
    EXPECT_FALSE(monday[1]->showsBookableMarker());
    EXPECT_LT(monday[0]->geometry().top(), monday[1]->geometry().top());
    EXPECT_LT(monday[1]->geometry().bottom(), table->column(1)->addButton()->geometry().top());
}

TEST_F(ShiftsBoardTest, TodaysColumnAndLabelStandOut) {
    const struct {
        DateTime now;
        int today;
    } cases[] = {
        {DateTime::fromLocal(2024, 5, 15, 10, 0), 3},
        {DateTime::fromLocal(2024, 5, 19, 23, 59), 7}, // a Sunday
        {DateTime::fromLocal(2024, 5, 20, 0, 0), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.today);
        local.clock.set(c.now);
        auto table = open();
        for (int day = 1; day <= 7; ++day) {
            EXPECT_EQ(table->headerIsToday(day), day == c.today);
            EXPECT_EQ(table->column(day)->isToday(), day == c.today);
        }
    }
}

TEST_F(ShiftsBoardTest, DraggingAShiftOntoAnotherDayStoresTheNewWeekday) {
    auto table = open();
    ShiftCard *card = table->cards(1)[0];
    drag(card, table->column(4), false);
    ASSERT_TRUE(table->isDragging());
    EXPECT_TRUE(card->isDragging());
    ASSERT_NE(table->dragGhost(), nullptr);
    // The picture under the pointer tells what is painted on it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(table->dragGhost())->text(QAccessible::Name),
              QStringLiteral("18:00 – 19:00"));
    EXPECT_TRUE(table->column(4)->isDropHighlighted());
    EXPECT_FALSE(table->column(1)->isDropHighlighted());
    takeRequests();
    reloaded(*table, [&] {
        QTest::mouseRelease(
            card, Qt::LeftButton, {},
            card->mapFromGlobal(table->column(4)->mapToGlobal(centre(table->column(4)))));
    });
    EXPECT_EQ(weekdayOf(1), 4);
    EXPECT_EQ(takeRequests(),
              (QStringList{QStringLiteral("PUT /shifts"),
                           QStringLiteral("GET /shifts?courseId=1&publishable=null")}));
    EXPECT_EQ(times(*table, 4), QStringList{QStringLiteral("18:00 – 19:00")});
    EXPECT_EQ(times(*table, 1), QStringList{QStringLiteral("09:00 – 10:00")});
    EXPECT_FALSE(table->isDragging());
}

TEST_F(ShiftsBoardTest, ADropOnItsOwnDayOrOutsideTheColumnsDoesNothing) {
    auto table = open();
    ShiftCard *card = table->cards(1)[1];
    const QPoint own = card->mapFromGlobal(table->column(1)->mapToGlobal(QPoint(10, 5)));
    QTest::mousePress(card, Qt::LeftButton, {}, centre(card));
    QTest::mouseMove(card, centre(card) + QPoint(0, 15));
    QTest::mouseMove(card, own);
    EXPECT_FALSE(table->column(1)->isDropHighlighted());
    QTest::mouseRelease(card, Qt::LeftButton, {}, own);
    testsupport::spin(std::chrono::milliseconds(50));
    EXPECT_FALSE(table->isDragging());
    EXPECT_EQ(count("PUT", "/shifts"), 0);
    EXPECT_FALSE(table->isLoading());
    EXPECT_EQ(weekdayOf(2), 1);
}

TEST_F(ShiftsBoardTest, AFailedMoveShowsTheErrorAndTheBoardShowsTheShiftWhereItIs) {
    auto table = open();
    backend.failRequests("PUT", QStringLiteral("/shifts"));
    takeRequests();
    reloaded(*table, [&] { drag(table->cards(1)[0], table->column(4)); });
    EXPECT_EQ(lastToastTitle(), QString::fromUtf8(UiUtils::destructiveTitle));
    EXPECT_TRUE(lastToastDescription().endsWith(QStringLiteral("Errore interno del servizio")));
    EXPECT_EQ(takeRequests(),
              (QStringList{QStringLiteral("PUT /shifts"),
                           QStringLiteral("GET /shifts?courseId=1&publishable=null")}));
    EXPECT_EQ(weekdayOf(1), 1);
    EXPECT_EQ(times(*table, 1).size(), 2);
    EXPECT_TRUE(times(*table, 4).isEmpty());
}

TEST_F(ShiftsBoardTest, ACopiedShiftIsPastedAsANewShiftIntoEachDayChosen) {
    auto table = open();
    // Nothing to paste yet: no menu.
    table->openAddMenu(table->column(2));
    EXPECT_EQ(table->openMenu(), nullptr);

    ShiftCard *card = table->cards(1)[0];
    QContextMenuEvent right(QContextMenuEvent::Mouse, centre(card),
                            card->mapToGlobal(centre(card)));
    QApplication::sendEvent(card, &right);
    ASSERT_NE(table->openMenu(), nullptr);
    EXPECT_EQ(table->openMenu()->labels(),
              (QStringList{QStringLiteral("Modifica"), QStringLiteral("Copia"),
                           QStringLiteral("Elimina")}));
    choose(table->openMenu(), QStringLiteral("Copia"));
    EXPECT_EQ(table->openMenu(), nullptr);
    ASSERT_TRUE(table->copiedShift());
    EXPECT_FALSE(table->copiedShift()->id);

    for (int day : {2, 5}) {
        SCOPED_TRACE(day);
        emit table->column(day)->addButton()->customContextMenuRequested({4, 4});
        ASSERT_NE(table->openMenu(), nullptr);
        EXPECT_EQ(table->openMenu()->labels(), QStringList{QStringLiteral("Incolla")});
        reloaded(*table, [&] { choose(table->openMenu(), QStringLiteral("Incolla")); });
        EXPECT_EQ(times(*table, day), QStringList{QStringLiteral("18:00 – 19:00")});
    }
    EXPECT_EQ(backend.shifts.rows.size(), 6u);
    EXPECT_EQ(weekdayOf(1), 1); // the original stays, with its id
    EXPECT_EQ(backend.shifts.find(5)->dayOfWeek, 2);
    EXPECT_EQ(backend.shifts.find(6)->dayOfWeek, 5);
    EXPECT_EQ(backend.shifts.find(6)->name, QStringLiteral("Serale"));
    EXPECT_EQ(backend.shifts.find(6)->maxSeats, 12);
    EXPECT_EQ(table->copiedShift()->dayOfWeek, 5);
    EXPECT_FALSE(table->copiedShift()->id);
}

TEST_F(ShiftsBoardTest, AFailedPasteShowsTheErrorAndKeepsTheMenu) {
    auto table = open();
    table->copyShift(*table->cards(3)[0]->shift());
    backend.failRequests("POST", QStringLiteral("/shifts"));
    table->openAddMenu(table->column(6));
    choose(table->openMenu(), QStringLiteral("Incolla"));
    ASSERT_TRUE(waitUntil([&] { return !toasts->titles.isEmpty(); }));
    EXPECT_EQ(lastToastTitle(), QString::fromUtf8(UiUtils::destructiveTitle));
    EXPECT_NE(table->openMenu(), nullptr);
    EXPECT_EQ(backend.shifts.rows.size(), 4u);
    EXPECT_FALSE(table->isLoading());
}

TEST_F(ShiftsBoardTest, EliminaDeletesWithoutAskingAndAFailureKeepsTheShift) {
    auto table = open();
    backend.failRequests("DELETE", QStringLiteral("/shifts/4"));
    table->openCardMenu(table->cards(3)[0]);
    choose(table->openMenu(), QStringLiteral("Elimina"));
    ASSERT_TRUE(waitUntil([&] { return !toasts->titles.isEmpty(); }));
    EXPECT_EQ(lastToastTitle(), QString::fromUtf8(UiUtils::destructiveTitle));
    EXPECT_EQ(times(*table, 3).size(), 1);
    EXPECT_NE(backend.shifts.find(4), nullptr);

    table->openCardMenu(table->cards(3)[0]);
    reloaded(*table, [&] { choose(table->openMenu(), QStringLiteral("Elimina")); });
    EXPECT_EQ(backend.shifts.find(4), nullptr);
    EXPECT_TRUE(times(*table, 3).isEmpty());
    EXPECT_EQ(uikit::Overlay::topmost(&window), nullptr);
}

TEST_F(ShiftsBoardTest, ATapOrAnAddButtonOpensTheDialogAndItsClosingFetchesTheShifts) {
    auto table = open();
    QTest::mouseClick(table->cards(7)[0], Qt::LeftButton);
    auto *edit = topmost<ShiftDialog>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->titleText(), QStringLiteral("Modifica turno"));
    EXPECT_EQ(edit->shift()->id, 3);
    reloaded(*table, [&] { edit->dismiss(); });

    QTest::mouseClick(table->column(2)->addButton(), Qt::LeftButton);
    auto *add = topmost<ShiftDialog>();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->titleText(), QStringLiteral("Nuovo turno"));
    EXPECT_EQ(add->shift()->dayOfWeek, 2);
    EXPECT_EQ(add->shift()->courseId, 1);
    reloaded(*table, [&] { QTest::mouseClick(add->saveButton(), Qt::LeftButton); });
    EXPECT_EQ(times(*table, 2), QStringList{QStringLiteral("10:00 – 11:00")});
}

TEST_F(ShiftsBoardTest, AFailedFetchShowsTheErrorInsteadOfWaitingForever) {
    backend.failRequests("GET", QStringLiteral("/shifts"));
    auto table = open();
    ASSERT_TRUE(table->loadError());
    EXPECT_TRUE(table->loadError()->endsWith(QStringLiteral("Errore interno del servizio")));
    EXPECT_EQ(table->column(1), nullptr);
    // The next fetch that works shows the board.
    reloaded(*table, [&] { table->_reload(); });
    EXPECT_FALSE(table->loadError());
    EXPECT_EQ(times(*table, 1).size(), 2);
}

TEST_F(ShiftsBoardTest, OnlyTheLatestOfOverlappingFetchesIsShown) {
    auto table = open();
    backend.shifts.find(2)->dayOfWeek = 6;
    int reloads = 0;
    QObject::connect(table.get(), &ShiftsTable::reloaded, [&] { ++reloads; });
    table->_reload();
    table->_reload();
    ASSERT_TRUE(waitUntil([&] { return !table->isLoading(); }));
    testsupport::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(times(*table, 6), QStringList{QStringLiteral("09:00 – 10:00")});
}

} // namespace
