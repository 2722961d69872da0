#include "tests/support/qt_print.h"
#include "velmaro/dashboard/gender_pie_chart.h"
#include "velmaro/dashboard/last_month_users.h"
#include "velmaro/dashboard/last_week_entries.h"
#include "velmaro/dashboard/last_years_new_users.h"
#include "velmaro/dashboard/new_subscribers_per_course_bar_chart.h"
#include "velmaro/dashboard/whole_number_axis.h"

#include <gtest/gtest.h>

using namespace velmaro;

namespace {

const DateTime now = DateTime::fromLocal(2024, 5, 15, 10, 0);

std::shared_ptr<User> created(std::optional<DateTime> when,
                              std::optional<QString> gender = std::nullopt) {
    auto u = std::make_shared<User>();
    u->creation = when;
    u->gender = gender;
    return u;
}

TEST(WeekChange, ComparesTheTwoWeeksInPercent) {
    const struct {
        qsizetype earlier, recent;
        const char *text;
    } cases[] = {
        {0, 0, "-"},        {0, 12, "-"},       {10, 10, "+0.00%"},
        {8, 10, "+25.00%"}, {10, 8, "-20.00%"}, {3, 1, "-66.67%"},
        {3, 4, "+33.33%"},  {1, 0, "-100.00%"}, {4, 9, "+125.00%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LastWeekEntries::changeText(c.earlier, c.recent), QString::fromLatin1(c.text))
            << c.earlier << " " << c.recent;
}

TEST(WeekChange, BothWindowsAreSevenDaysAndDoNotOverlap) {
    const auto recent = LastWeekEntries::recentWindow(now);
    const auto earlier = LastWeekEntries::earlierWindow(now);
    EXPECT_EQ(recent.end, now);
    EXPECT_EQ(recent.start, now.addSecs(-604800));
    EXPECT_EQ(earlier.start, now.addSecs(-2 * 604800));
    EXPECT_TRUE(earlier.end.isBefore(recent.start));
    const qint64 recentLength = recent.end.usecsSinceEpoch() - recent.start.usecsSinceEpoch();
    const qint64 earlierLength = earlier.end.usecsSinceEpoch() - earlier.start.usecsSinceEpoch();
    EXPECT_LE(recentLength - earlierLength, 1000); // a millisecond apart at most
}

TEST(NewMembers, CountOnlyThoseCreatedAfterTheLimit) {
    const DateTime month = now.addSecs(-2592000), year = now.addSecs(-31536000);
    const QList<std::shared_ptr<User>> users = {
        created(month),               // exactly at the 30-day limit
        created(month.addSecs(1)),    // just inside
        created(std::nullopt),        // no creation date
        created(now.addSecs(-86400)), // yesterday
        created(year),                // exactly at the 365-day limit
        created(year.addSecs(1)),     // just inside the year
        created(year.addSecs(-1)),    // outside
    };
    EXPECT_EQ(LastMonthUsers::count(users, now), 2);
    const auto points = LastYearsNewUsers::newUsersPerMonth(users, now);
    EXPECT_EQ(points, (QList<LastYearsNewUsers::Point>{
                          {QDate(2023, 5, 1), 1}, {QDate(2024, 4, 1), 2}, {QDate(2024, 5, 1), 1}}));
}

TEST(NewMembers, MonthsInOrderWithTheirCountsAndNoEmptyMonths) {
    const QList<std::shared_ptr<User>> users = {
        created(DateTime::fromLocal(2024, 3, 31, 23, 59)),
        created(DateTime::fromLocal(2024, 1, 1)),
        created(DateTime::fromLocal(2024, 3, 1, 0, 0)),
        created(DateTime::fromLocal(2023, 12, 31, 23, 0)),
        // An instant in UTC counts in the local month it falls in: 1 April at 00:30 in Rome.
        created(DateTime::fromUtc(2024, 3, 31, 22, 30)),
    };
    EXPECT_EQ(LastYearsNewUsers::newUsersPerMonth(users, now),
              (QList<LastYearsNewUsers::Point>{{QDate(2023, 12, 1), 1},
                                               {QDate(2024, 1, 1), 1},
                                               {QDate(2024, 3, 1), 2},
                                               {QDate(2024, 4, 1), 1}}));
}

TEST(Genders, OnlyTheTwoExactValuesCount) {
    const QList<std::shared_ptr<User>> users = {created(now, QStringLiteral("Maschio")),
                                                created(now, QStringLiteral("Femmina")),
                                                created(now, QStringLiteral("Maschio")),
                                                created(now, QStringLiteral("maschio")),
                                                created(now, QStringLiteral("Femmina ")),
                                                created(now, QStringLiteral("Altro")),
                                                created(now, std::nullopt)};
    EXPECT_EQ(GenderPieChart::count(users), (GenderPieChart::Counts{2, 1}));
    EXPECT_EQ(GenderPieChart::sliceLabel(12, QStringLiteral("Maschio")),
              QStringLiteral("12 utenti Maschio"));
}

TEST(CoursesBars, EveryCourseInOrderWithItsSubscriptions) {
    const auto course = [](int id, const char *name) {
        Course c;
        c.id = id;
        c.name = QString::fromLatin1(name);
        return c;
    };
    const auto subscription = [](std::optional<int> courseId) {
        Subscription s;
        s.courseId = courseId;
        return s;
    };
    const QList<Course> courses = {course(3, "Yoga"), course(1, "Pilates"), course(7, "Zumba")};
    const QList<Subscription> subs = {subscription(1), subscription(3), subscription(1),
                                      subscription(std::nullopt), subscription(9)};
    using Bar = NewSubscribersPerCourseBarChart::Bar;
    EXPECT_EQ(NewSubscribersPerCourseBarChart::bars(courses, subs),
              (QList<Bar>{{"Yoga", 1}, {"Pilates", 2}, {"Zumba", 0}}));
}

TEST(CountAxis, WholeStepsForAboutTenTicks) {
    const struct {
        int highest, step;
    } cases[] = {{0, 1},  {1, 1},   {9, 1},   {10, 2},  {18, 2},    {19, 5},
                 {45, 5}, {46, 10}, {90, 10}, {91, 20}, {1000, 200}};
    for (const auto &c : cases)
        EXPECT_EQ(WholeNumberAxis::step(c.highest, 10), c.step) << c.highest;
}

} // namespace
