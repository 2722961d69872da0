#include "velmaro_core/models/course.h"

#include "tests/records/record_test_helpers.h"

#include <gtest/gtest.h>

using namespace velmaro;

namespace {

struct OccurrenceCase {
    const char *what;
    DateTime now;
    int dayOfWeek;
    TimeOfDay start;
    std::optional<int> offsetMinutes;
    const char *occurrence;
    const char *bookableFrom; // nullptr: none
};

void PrintTo(const OccurrenceCase &c, std::ostream *os) { *os << c.what; }

class ShiftOccurrence : public ::testing::TestWithParam<OccurrenceCase> {};

// Europe/Rome moves to summer time on Sunday 31 March 2024 at 02:00.
TEST_P(ShiftOccurrence, FollowsTheLocalCalendar) {
    const auto &c = GetParam();
    const FixedClock clock(c.now);
    Shift shift{.dayOfWeek = c.dayOfWeek, .start = c.start};
    shift.bookableOffsetMinutes = c.offsetMinutes;

    const DateTime next = shift.nextBookableOccurrence(clock);
    EXPECT_FALSE(next.isUtc());
    EXPECT_EQ(next.toIso8601().toStdString(), c.occurrence);
    const auto from = shift.bookableFromDate(clock);
    if (c.bookableFrom) {
        ASSERT_TRUE(from.has_value());
        EXPECT_EQ(from->toIso8601().toStdString(), c.bookableFrom);
    } else {
        EXPECT_FALSE(from.has_value());
    }
}

const DateTime wednesdayEvening = DateTime::fromLocal(2024, 3, 27, 21, 0);

INSTANTIATE_TEST_SUITE_P(
    Days, ShiftOccurrence,
    ::testing::Values(
        OccurrenceCase{"today_even_though_started", wednesdayEvening, 3, TimeOfDay(8, 0),
                       std::nullopt, "2024-03-27T08:00:00.000", nullptr},
        OccurrenceCase{"next_tuesday_after_clock_change", wednesdayEvening, 2, TimeOfDay(8, 0), 90,
                       "2024-04-02T08:00:00.000", "2024-04-02T06:30:00.000"},
        OccurrenceCase{"zero_is_sunday", wednesdayEvening, 0, TimeOfDay(10, 0), std::nullopt,
                       "2024-03-31T10:00:00.000", nullptr},
        OccurrenceCase{"seven_is_sunday", wednesdayEvening, 7, TimeOfDay(10, 0), std::nullopt,
                       "2024-03-31T10:00:00.000", nullptr},
        // The offset is elapsed time: 24 hours before 10:00 summer time is
        // 09:00 winter time the day before.
        OccurrenceCase{"day_offset_across_clock_change", wednesdayEvening, 7, TimeOfDay(10, 0),
                       1440, "2024-03-31T10:00:00.000", "2024-03-30T09:00:00.000"},
        OccurrenceCase{"day_offset_in_a_plain_week", DateTime::fromLocal(2024, 5, 6, 12, 0), 5,
                       TimeOfDay(18, 30), 1440, "2024-05-10T18:30:00.000",
                       "2024-05-09T18:30:00.000"},
        // 23:30 UTC on Tuesday is already Wednesday in Rome.
        OccurrenceCase{"clock_in_utc_uses_local_date", DateTime::fromUtc(2024, 3, 26, 23, 30), 3,
                       TimeOfDay(7, 15), std::nullopt, "2024-03-27T07:15:00.000", nullptr},
        OccurrenceCase{"saturday_to_monday", DateTime::fromLocal(2024, 10, 26, 23, 59), 1,
                       TimeOfDay(9, 0), std::nullopt, "2024-10-28T09:00:00.000", nullptr}));

TEST(CourseJson, RoundTripsWithShifts) {
    const char *in = R"({"id":4,"name":"Pilates","description":"Base","encodedImage":"aGk=",
        "difficulty":"Facile","trainer":"Sara","kcal":300,"meanDuration":50,"dailyAccesses":1,
        "shifts":[{"id":9,"courseId":4,"dayOfWeek":2,"start":"08:30:00","end":"9:5","maxSeats":12,
                   "name":"Mattina","trainer":"Sara","bookable":1,"gymId":"g1",
                   "bookableOffsetMinutes":1440}]})";
    const char *out = R"({"name":"Pilates","shifts":[{"id":9,"courseId":4,"dayOfWeek":2,
        "start":"08:30","end":"09:05","maxSeats":12,"trainer":"Sara","name":"Mattina",
        "bookable":1,"gymId":"g1","bookableOffsetMinutes":1440}],"id":4,"description":"Base",
        "encodedImage":"aGk=","difficulty":"Facile","trainer":"Sara","kcal":300,"meanDuration":50,
        "dailyAccesses":1})";
    EXPECT_EQ(testsupport::roundTrip<Course>(testsupport::parseJson(in)),
              testsupport::compact(out));
}

TEST(CourseJson, OnlyNameWritesNullsAndNoShifts) {
    const Course c = Course::fromJson(testsupport::parseJson(R"({"name":"Yoga","shifts":null})"));
    EXPECT_TRUE(c.shifts.empty());
    EXPECT_EQ(c.toString().toStdString(),
              "{name: Yoga, shifts: [], id: null, description: null, encodedImage: null, "
              "difficulty: null, trainer: null, kcal: null, meanDuration: null, "
              "dailyAccesses: null}");
}

TEST(CourseJson, MalformedShiftFailsTheWholeCourse) {
    struct Case {
        const char *shift;
        const char *message;
    } cases[] = {
        {R"({"courseId":1,"dayOfWeek":1,"start":"8.30","end":"09:30","bookable":0})",
         "Formato orario non valido. Utilizzare HH:mm"},
        {R"({"courseId":1,"dayOfWeek":1,"start":"08:30","end":"24:00","bookable":0})",
         "L'ora deve essere tra 0 e 23"},
        {R"({"courseId":1,"dayOfWeek":1,"start":"08:30","end":"09:30"})",
         "Missing required key \"bookable\""},
        {R"(3)", "Key \"shifts\": expected Map, found int"},
    };
    for (const auto &c : cases) {
        const std::string course = std::string(R"({"name":"Yoga","shifts":[)") + c.shift + "]}";
        EXPECT_EQ(testsupport::failureOf(
                      [&] { Course::fromJson(testsupport::parseJson(course.c_str())); }),
                  c.message)
            << c.shift;
    }
}

} // namespace
