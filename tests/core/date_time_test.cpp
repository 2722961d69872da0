#include "velmaro_core/util/date_time.h"
#include "velmaro_core/util/errors.h"

#include <gtest/gtest.h>

#include <vector>

using velmaro::DateTime;

namespace {

struct ParseCase {
    const char *text;
    const char *written; // nullptr: must be refused
};

void PrintTo(const ParseCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class DateTimeParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DateTimeParse, ReadsAndWritesBack) {
    const auto &c = GetParam();
    const auto parsed = DateTime::tryParse(QString::fromUtf8(c.text));
    if (!c.written) {
        EXPECT_FALSE(parsed.has_value()) << c.text;
        EXPECT_THROW(DateTime::parse(QString::fromUtf8(c.text)), velmaro::JsonError);
        return;
    }
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed->toIso8601().toStdString(), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DateTimeParse,
    ::testing::Values(ParseCase{"2024-05-01", "2024-05-01T00:00:00.000"},
                      ParseCase{"2024-05-01T09:30", "2024-05-01T09:30:00.000"},
                      ParseCase{"2024-05-01T09:30:00", "2024-05-01T09:30:00.000"},
                      ParseCase{"2024-05-01 09:30:00", "2024-05-01T09:30:00.000"},
                      ParseCase{"2024-05-01T09:30:00.5", "2024-05-01T09:30:00.500"},
                      ParseCase{"2024-05-01T09:30:00.123456", "2024-05-01T09:30:00.123456"},
                      ParseCase{"2024-05-01T09:30:00.1234567", "2024-05-01T09:30:00.123456"},
                      ParseCase{"2024-05-01T09:30:00.000Z", "2024-05-01T09:30:00.000Z"},
                      ParseCase{"2024-05-01T09:30:00+02:00", "2024-05-01T07:30:00.000Z"},
                      ParseCase{"2024-05-01T09:30:00-0130", "2024-05-01T11:00:00.000Z"},
                      ParseCase{"2024-05-01T09:30:00+02", "2024-05-01T07:30:00.000Z"},
                      ParseCase{"2024-02-29", "2024-02-29T00:00:00.000"},
                      ParseCase{"2023-02-29", nullptr}, ParseCase{"2024-13-01", nullptr},
                      ParseCase{"2024-05-01T25:00", nullptr}, ParseCase{"01/05/2024", nullptr},
                      ParseCase{"", nullptr}, ParseCase{"2024-05-01T", nullptr},
                      ParseCase{"yesterday", nullptr}));

TEST(DateTime, WrittenWithItsOffsetItIsOneInstant) {
    const struct {
        DateTime value;
        const char *written;
    } cases[] = {
        {DateTime::fromLocal(2030, 1, 7, 18), "2030-01-07T18:00:00.000+01:00"},
        {DateTime::fromLocal(2030, 7, 1, 18, 0, 0, 0, 250), "2030-07-01T18:00:00.000250+02:00"},
        {DateTime::fromUtc(2030, 7, 1, 16), "2030-07-01T18:00:00.000+02:00"},
        // The hour that happens twice when the clocks go back.
        {DateTime::fromUtc(2024, 10, 27, 0, 30), "2024-10-27T02:30:00.000+02:00"},
        {DateTime::fromUtc(2024, 10, 27, 1, 30), "2024-10-27T02:30:00.000+01:00"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.value.toIso8601WithOffset().toStdString(), c.written);
        EXPECT_TRUE(DateTime::parse(c.value.toIso8601WithOffset()).isAtSameMomentAs(c.value));
    }
}

TEST(DateTime, UtcInstantComparesWithLocalTime) {
    // 07:30Z is 09:30 in Rome in May (UTC+2).
    const auto utc = DateTime::parse(u"2024-05-01T07:30:00Z");
    const auto local = DateTime::fromLocal(2024, 5, 1, 9, 30);
    EXPECT_TRUE(utc.isUtc());
    EXPECT_FALSE(local.isUtc());
    EXPECT_TRUE(utc.isAtSameMomentAs(local));
    EXPECT_FALSE(utc == local); // the written forms differ
    EXPECT_TRUE(local.addSecs(1) > utc);
    EXPECT_EQ(utc.toLocal(), local);
}

TEST(DateTime, AddDaysKeepsWallClockAcrossClockChange) {
    // 27 October 2024 has 25 hours in Rome.
    const auto before = DateTime::fromLocal(2024, 10, 15, 9, 0);
    const auto after = before.addDays(30);
    EXPECT_EQ(after.toIso8601(), QStringLiteral("2024-11-14T09:00:00.000"));
    EXPECT_EQ(after.usecsSinceEpoch() - before.usecsSinceEpoch(), (30LL * 24 + 1) * 3600 * 1000000);
}

TEST(DateTime, NegativeEpochKeepsMicroseconds) {
    const auto d = DateTime::fromUtc(1969, 12, 31, 23, 59, 59, 999, 5);
    EXPECT_EQ(d.toIso8601(), QStringLiteral("1969-12-31T23:59:59.999005Z"));
    EXPECT_EQ(DateTime::parse(d.toIso8601()), d);
}

// Local times read through the cached offsets of the zone's periods land on
// the instant the system's own local-time conversion gives, the clock changes
// (the missing and the repeated hour) and long-past and far-off years
// included; UTC times on Qt's own calendar arithmetic.
TEST(DateTime, LocalTimeIsTheSystemsConversion) {
    std::vector<QDateTime> walls;
    for (QDateTime t(QDate(2023, 1, 1), QTime(0, 0)); t.date().year() < 2026; t = t.addSecs(8221))
        walls.push_back(t);
    for (QDateTime t(QDate(1960, 1, 1), QTime(3, 7)); t.date().year() < 2045;
         t = t.addSecs(7 * 86400 + 3601))
        walls.push_back(t);
    for (const QDate day : {QDate(2024, 3, 31), QDate(2024, 10, 27), QDate(1980, 4, 6),
                            QDate(1980, 9, 28), QDate(2037, 3, 29), QDate(2037, 10, 25)})
        for (int minutes = 0; minutes < 6 * 60; minutes += 10)
            walls.push_back(QDateTime(day, QTime(0, 0).addSecs(minutes * 60)));
    int checked = 0;
    for (int pass = 0; pass < 2; ++pass) { // the second pass reads from what the first learnt
        for (const QDateTime &wall : walls) {
            const QDate d = wall.date();
            const QTime t = wall.time();
            const DateTime read =
                DateTime::fromLocal(d.year(), d.month(), d.day(), t.hour(), t.minute(), 17, 250);
            const qint64 expected =
                QDateTime(d, QTime(t.hour(), t.minute(), 17, 250), Qt::LocalTime)
                    .toMSecsSinceEpoch();
            ASSERT_EQ(read.msecsSinceEpoch(), expected) << wall.toString(Qt::ISODate).toStdString();
            const DateTime utc =
                DateTime::fromUtc(d.year(), d.month(), d.day(), t.hour(), t.minute(), 17, 250);
            ASSERT_EQ(
                utc.msecsSinceEpoch(),
                QDateTime(d, QTime(t.hour(), t.minute(), 17, 250), Qt::UTC).toMSecsSinceEpoch())
                << wall.toString(Qt::ISODate).toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// Written texts come from the same cached periods: every instant, the clock
// changes and long-past and far-off years included, reads as the system's
// own local time (and UTC as Qt's calendar) would write it.
TEST(DateTime, WrittenLocalTimeIsTheSystemsConversion) {
    std::vector<qint64> instants;
    const qint64 hour = 3600 * 1000;
    for (qint64 ms = QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
         ms < QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
         ms += 8221 * 1000)
        instants.push_back(ms + 250);
    for (qint64 ms = QDateTime(QDate(1960, 1, 1), QTime(3, 7), Qt::UTC).toMSecsSinceEpoch();
         ms < QDateTime(QDate(2045, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
         ms += 7 * 24 * hour + hour + 1017)
        instants.push_back(ms);
    for (const QDate day : {QDate(2024, 3, 31), QDate(2024, 10, 27), QDate(1980, 4, 6),
                            QDate(1980, 9, 28), QDate(2037, 3, 29), QDate(2037, 10, 25)}) {
        const qint64 start = QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        for (int minutes = 0; minutes < 6 * 60; minutes += 10)
            instants.push_back(start + minutes * 60 * 1000);
    }
    const QString pattern = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz");
    for (int pass = 0; pass < 2; ++pass) { // the second pass writes from what the first learnt
        for (const qint64 ms : instants) {
            const DateTime local = DateTime::fromUsecsSinceEpoch(ms * 1000, false);
            ASSERT_EQ(local.toIso8601(),
                      QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).toString(pattern))
                << ms;
            const DateTime utc = DateTime::fromUsecsSinceEpoch(ms * 1000 + 7, true);
            ASSERT_EQ(utc.toIso8601(),
                      QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(pattern) +
                          QStringLiteral("007Z"))
                << ms;
        }
    }
}

} // namespace
