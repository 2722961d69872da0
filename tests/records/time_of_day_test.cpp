#include "velmaro_core/models/time_of_day.h"

#include "tests/records/record_test_helpers.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace velmaro;
using testsupport::failureOf;

namespace {

constexpr const char *hourMessage = "L'ora deve essere tra 0 e 23";
constexpr const char *minuteMessage = "I minuti devono essere tra 0 e 59";
constexpr const char *shapeMessage = "Formato orario non valido. Utilizzare HH:mm";
constexpr const char *numbersMessage =
    "Formato orario non valido. Utilizzare numeri per ore e minuti";

struct ParseCase {
    const char *text;
    const char *formatted; // nullptr when the text is refused
    const char *error;
};

void PrintTo(const ParseCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class TimeOfDayParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TimeOfDayParse, ReadsOrRefuses) {
    const auto &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    if (c.formatted) {
        EXPECT_EQ(TimeOfDay::fromString(text).format24Hour().toStdString(), c.formatted);
    } else {
        EXPECT_EQ(failureOf([&] { TimeOfDay::fromString(text); }), c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TimeOfDayParse,
    ::testing::Values(
        ParseCase{"9:5", "09:05", nullptr}, ParseCase{"08:30", "08:30", nullptr},
        ParseCase{"08:30:00", "08:30", nullptr}, // cut to five characters
        ParseCase{"00:00", "00:00", nullptr}, ParseCase{"23:59", "23:59", nullptr},
        ParseCase{"24:00", nullptr, hourMessage}, ParseCase{"-1:00", nullptr, hourMessage},
        ParseCase{"12:60", nullptr, minuteMessage}, ParseCase{"12", nullptr, shapeMessage},
        ParseCase{"", nullptr, shapeMessage}, ParseCase{"1:2:3", nullptr, shapeMessage},
        ParseCase{"ab:cd", nullptr, numbersMessage}, ParseCase{"12:", nullptr, numbersMessage},
        ParseCase{"8.30", nullptr, shapeMessage}));

TEST(TimeOfDay, ConstructorChecksTheHourFirst) {
    EXPECT_EQ(failureOf([] { TimeOfDay(24, 60); }), hourMessage);
    EXPECT_EQ(failureOf([] { TimeOfDay(23, 60); }), minuteMessage);
    EXPECT_EQ(failureOf([] { TimeOfDay(0, -1); }), minuteMessage);
}

TEST(TimeOfDay, AddMinutesWrapsAroundMidnight) {
    struct Case {
        int hour, minute, add;
        const char *expected;
    } cases[] = {
        {23, 30, 60, "00:30"},  {8, 0, 0, "08:00"},    {8, 0, 1440, "08:00"},
        {22, 45, 135, "01:00"}, {0, 10, -20, "23:50"}, {1, 0, -3 * 1440, "01:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TimeOfDay(c.hour, c.minute).addMinutes(c.add).format24Hour().toStdString(),
                  c.expected)
            << c.hour << ":" << c.minute << " + " << c.add;
}

TEST(TimeOfDay, EqualValuesHashAlike) {
    const TimeOfDay a = TimeOfDay::fromString(QStringLiteral("9:5"));
    EXPECT_EQ(a, TimeOfDay(9, 5));
    EXPECT_NE(a, TimeOfDay(5, 9));
    const std::unordered_set<TimeOfDay> set{a, TimeOfDay(9, 5), TimeOfDay(5, 9)};
    EXPECT_EQ(set.size(), 2u);
}

} // namespace
