/*
 * Tests the sliding digital clock: the two-digit formatting, which digit groups slide on a tick,
 * the colon's blink, and what each part tells accessibility. The clock takes its time from a
 * function, so the fixture changes a captured time and calls tick() by hand instead of waiting for
 * a real second. Each slide shows the old text, the incoming text and a progress until it ends.
 */
#include "sorvik/slide_digital_clock_fork/clock_model.h"
#include "sorvik/slide_digital_clock_fork/colon_widget.h"
#include "sorvik/slide_digital_clock_fork/digital_clock.h"
#include "sorvik/slide_digital_clock_fork/spinner_text.h"

#include "tests/support/async.h"
#include "tests/support/widgets/widget_test.h"

#include <gtest/gtest.h>

#include <QAccessible>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

// Single digits gain a leading zero, while 10 and 23 stay as they are.
TEST(ClockModelTest, TwoDigits) {
    const std::pair<int, const char *> table[] = {
        {0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {23, "23"}};
    for (const auto &[n, text] : table)
        EXPECT_EQ(hTOhh_24hTrue(n), QString::fromLatin1(text)) << n;
}

class DigitalClockTest : public ::testing::Test {
protected:
    // One second before midnight, so the next tick changes every group.
    QDateTime now = QDateTime(QDate(2024, 5, 15), QTime(23, 59, 59));
    // The lambda reads the member now at each call, so assigning now and then calling tick() moves
    // the clock.
    DigitalClock clock{DigitalClock::Style{}, AmPmPosition::left, [this] { return now; }};
};

TEST_F(DigitalClockTest, MidnightSlidesAllThreeGroups) {
    EXPECT_EQ(clock.hours()->shownText(), u"23");
    EXPECT_EQ(clock.minutes()->shownText(), u"59");
    EXPECT_EQ(clock.seconds()->shownText(), u"59");

    now = QDateTime(QDate(2024, 5, 16), QTime(0, 0, 0));
    clock.tick();
    // All three groups slide toward 00 at once.
    for (SpinnerText *group : {clock.hours(), clock.minutes(), clock.seconds()}) {
        EXPECT_TRUE(group->isSpinning());
        EXPECT_EQ(group->incomingText(), u"00");
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return !clock.hours()->isSpinning(); }, 2s));
    for (SpinnerText *group : {clock.hours(), clock.minutes(), clock.seconds()}) {
        EXPECT_EQ(group->shownText(), u"00");
        // When a slide ends the incoming text has become the shown one, and the incoming text and
        // progress are cleared.
        EXPECT_TRUE(group->incomingText().isEmpty());
        EXPECT_EQ(group->progress(), 0);
    }
}

TEST_F(DigitalClockTest, OnlyTheGroupsThatChangedSlide) {
    now = QDateTime(QDate(2024, 5, 15), QTime(9, 5, 7));
    // This first tick, from 23:59:59 to 09:05:07, slides every group; the wait lets it end before
    // the one-second step.
    clock.tick();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !clock.seconds()->isSpinning(); }, 2s));
    // One second later only the seconds differ, from 07 to 08.
    now = now.addSecs(1);
    clock.tick();
    EXPECT_FALSE(clock.hours()->isSpinning());
    EXPECT_FALSE(clock.minutes()->isSpinning());
    EXPECT_TRUE(clock.seconds()->isSpinning());
    EXPECT_EQ(clock.hours()->shownText(), u"09");
    EXPECT_EQ(clock.minutes()->shownText(), u"05");
    EXPECT_EQ(clock.seconds()->incomingText(), u"08");
}

TEST(ColonWidgetTest, VisibleAtStartThenFadesOut) {
    ColonWidget colon(QStringLiteral(":"), QFont(), Qt::black);
    EXPECT_TRUE(colon.isColonVisible());
    EXPECT_EQ(colon.opacity(), 1.0);
    // The colon hides within two seconds, and its opacity then falls below half.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !colon.isColonVisible(); }, 2s));
    ASSERT_TRUE(testsupport::waitUntil([&] { return colon.opacity() < 0.5; }, 2s));
}

// A screen reader and the pictures' check are told what the clock paints:
// each group's digits, and the colon only while it shows. Without
// animations the colon is whole or gone at any moment, never half faded.
TEST(ClockTexts, TheClockTellsTheDigitsAndTheColonAsPainted) {
    testsupport::useKit();
    const QDateTime now(QDate(2024, 5, 15), QTime(9, 5, 7));
    // Here the time function returns a fixed copy, so the digits never change and only the colon
    // blinks.
    DigitalClock clock{DigitalClock::Style{}, AmPmPosition::left, [now] { return now; }};
    auto told = [](QWidget *w) {
        // The name the accessible interface reports for the widget.
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    };
    EXPECT_EQ(told(clock.hours()), u"09");
    EXPECT_EQ(told(clock.minutes()), u"05");
    EXPECT_EQ(told(clock.seconds()), u"07");
    EXPECT_EQ(told(clock.colon()), u":");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !clock.colon()->isColonVisible(); }, 2s));
    EXPECT_EQ(clock.colon()->opacity(), 0.0);
    // A hidden colon reports an empty name, and a whole one reports the colon again.
    EXPECT_EQ(told(clock.colon()), u"");
    ASSERT_TRUE(testsupport::waitUntil([&] { return clock.colon()->isColonVisible(); }, 2s));
    EXPECT_EQ(clock.colon()->opacity(), 1.0);
    EXPECT_EQ(told(clock.colon()), u":");
}

TEST(AmPmPositionTest, TextForm) {
    // The text form carries the enum's type name before the value.
    EXPECT_EQ(amPmPositionText(AmPmPosition::left), u"AmPmPosition.left");
}

} // namespace
