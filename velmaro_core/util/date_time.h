#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace velmaro {

// A point in time with microsecond precision that remembers whether it was
// given as local time or as a UTC instant. Its ISO-8601 text is the wire form
// of every date of the records: local values are written without a zone
// letter, UTC values with "Z". Ordering compares instants; equality also
// requires the same kind (local or UTC), as the written text differs.
class DateTime {
public:
    DateTime() = default; // the epoch, local

    static DateTime now();
    static DateTime fromLocal(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0, int msec = 0, int usec = 0);
    static DateTime fromUtc(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0, int msec = 0, int usec = 0);
    // Local midnight of the day.
    static DateTime fromDate(QDate date);
    // UTC when the QDateTime is in UTC or carries an offset, local otherwise.
    static DateTime fromQDateTime(const QDateTime &dt);
    static DateTime fromUsecsSinceEpoch(qint64 usecs, bool utc = false);

    // Reads "YYYY-MM-DD" (local midnight) or a date and time joined by "T" or a
    // blank: "HH:mm[:ss[.fraction]]", optionally followed by "Z" or a numeric
    // offset (+HH, +HHmm, +HH:mm), which makes a UTC instant.
    static std::optional<DateTime> tryParse(QStringView text);
    static std::optional<DateTime> tryParse(std::string_view utf8);
    // As tryParse, but throws JsonError on text that is not ISO-8601.
    static DateTime parse(QStringView text);
    static DateTime parse(std::string_view utf8);

    // 2024-05-01T09:30:00.000, microseconds only when not zero, "Z" when UTC.
    QString toIso8601() const;
    std::string toIso8601Utf8() const; // the same text, for JSON
    // The same text into `out`, which holds iso8601Capacity bytes; its length.
    static constexpr std::size_t iso8601Capacity = 40;
    std::size_t writeIso8601Utf8(char *out) const;
    // The local wall time with its UTC offset at that instant,
    // 2024-05-01T09:30:00.000+02:00: one instant whatever zone reads it.
    QString toIso8601WithOffset() const;

    bool isUtc() const { return _utc; }
    qint64 usecsSinceEpoch() const { return _usecs; }
    qint64 msecsSinceEpoch() const;
    int microsecond() const; // 0..999, beyond the milliseconds

    // In the value's own kind of time (local or UTC), like its written text.
    QDateTime toQDateTime() const;
    QDate date() const { return toQDateTime().date(); }
    QTime time() const { return toQDateTime().time(); }

    DateTime toLocal() const { return fromUsecsSinceEpoch(_usecs, false); }
    DateTime toUtc() const { return fromUsecsSinceEpoch(_usecs, true); }

    // Calendar days: the wall-clock time stays, whatever the clock changes do.
    DateTime addDays(qint64 days) const;
    // Elapsed time.
    DateTime addSecs(qint64 secs) const {
        return fromUsecsSinceEpoch(_usecs + secs * 1000000, _utc);
    }
    DateTime addUsecs(qint64 usecs) const { return fromUsecsSinceEpoch(_usecs + usecs, _utc); }

    bool isBefore(const DateTime &o) const { return _usecs < o._usecs; }
    bool isAfter(const DateTime &o) const { return _usecs > o._usecs; }
    bool isAtSameMomentAs(const DateTime &o) const { return _usecs == o._usecs; }

    std::strong_ordering operator<=>(const DateTime &o) const { return _usecs <=> o._usecs; }
    bool operator==(const DateTime &o) const { return _usecs == o._usecs && _utc == o._utc; }

private:
    qint64 _usecs = 0;
    bool _utc = false;
};

} // namespace velmaro
