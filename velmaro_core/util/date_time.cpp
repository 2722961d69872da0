#include "velmaro_core/util/date_time.h"

#include "velmaro_core/util/errors.h"

#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace velmaro {

namespace {

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

constexpr qint64 msecsPerDay = 86400000;

// Days from 1970-01-01 to a valid date of the proleptic Gregorian calendar.
qint64 daysFromEpoch(qint64 y, int mo, int d) {
    y -= mo <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yearOfEra = y - era * 400;
    const qint64 dayOfYear = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The wall-clock time read as if it were UTC, in milliseconds since the epoch.
qint64 wallMsecs(int y, int mo, int d, int h, int mi, int s, int ms) {
    return daysFromEpoch(y, mo, d) * msecsPerDay + ((h * 60 + mi) * 60 + s) * 1000 + ms;
}

// Local wall-clock time to the instant. A QDateTime local-time conversion
// costs more than all the rest of reading a date, and a members list holds a
// hundred thousand dates, so the UTC offset of each period between two of the zone's transitions is
// kept once learnt. A wall time that is not a day or more inside a known
// period (a clock change near, the gap and the repeated hour included) goes
// through QDateTime, which then teaches its period. The zone is the one in
// force when a thread first converts; the programs do not change it.
class LocalOffsets {
public:
    qint64 toUtc(int y, int mo, int d, int h, int mi, int s, int ms) {
        const qint64 wall = wallMsecs(y, mo, d, h, mi, s, ms);
        if (_last < _periods.size()) { // dates of a list often share their period
            const qint64 utc = wall - _periods[_last].offset;
            if (_periods[_last].serves(utc)) return utc;
        }
        auto it = std::upper_bound(_periods.begin(), _periods.end(), wall,
                                   [](qint64 w, const Period &p) { return w < p.from; });
        if (it != _periods.begin()) {
            const Period &p = *std::prev(it);
            const qint64 utc = wall - p.offset;
            if (p.serves(utc)) {
                _last = size_t(std::prev(it) - _periods.begin());
                return utc;
            }
        }
        const qint64 utc =
            QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime).toMSecsSinceEpoch();
        _learn(utc, wall - utc);
        return utc;
    }

    // The instant to its local offset (local minus UTC, milliseconds). An
    // instant has one local time, so no margin is needed on this side.
    qint64 offsetAt(qint64 utc) {
        if (_last < _periods.size() && _periods[_last].holds(utc)) return _periods[_last].offset;
        auto it = std::upper_bound(_periods.begin(), _periods.end(), utc,
                                   [](qint64 u, const Period &p) { return u < p.from; });
        if (it != _periods.begin() && std::prev(it)->holds(utc)) {
            _last = size_t(std::prev(it) - _periods.begin());
            return std::prev(it)->offset;
        }
        const qint64 offset =
            qint64(QDateTime::fromMSecsSinceEpoch(utc, Qt::LocalTime).offsetFromUtc()) * 1000;
        _learn(utc, offset);
        return offset;
    }

private:
    // More than any change of offset, so that one solution is the only one.
    static constexpr qint64 margin = msecsPerDay;
    struct Period {
        qint64 from, to; // [from, to) in UTC milliseconds
        qint64 offset;   // local minus UTC, milliseconds
        bool serves(qint64 utc) const { return utc >= from + margin && utc < to - margin; }
        bool holds(qint64 utc) const { return utc >= from && utc < to; }
    };

    void _learn(qint64 utc, qint64 offset) {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        if (!zone.isValid() || !zone.hasTransitions()) return;
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC);
        // The two conversions must agree at the instant before the period serves.
        if (qint64(zone.offsetFromUtc(at)) * 1000 != offset) return;
        const auto before = zone.previousTransition(at.addMSecs(1));
        const auto after = zone.nextTransition(at);
        const Period p{before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch()
                                              : std::numeric_limits<qint64>::min() / 2,
                       after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch()
                                             : std::numeric_limits<qint64>::max() / 2,
                       offset};
        auto it = std::lower_bound(_periods.begin(), _periods.end(), p.from,
                                   [](const Period &q, qint64 from) { return q.from < from; });
        if (it != _periods.end() && it->from == p.from) return;
        _periods.insert(it, p);
        _last = _periods.size();
    }

    std::vector<Period> _periods; // by start; they do not overlap
    size_t _last = 0;             // the period that served last
};

LocalOffsets &localOffsets() {
    thread_local LocalOffsets offsets;
    return offsets;
}

// Days since 1970-01-01 to the proleptic Gregorian date (the inverse of
// daysFromEpoch).
void civilFromDays(qint64 z, qint64 &y, int &m, int &d) {
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

DateTime build(int y, int mo, int d, int h, int mi, int s, int ms, int us, bool utc) {
    // QDate has no year 0, so the years before 1 stay with it.
    if (y < 1 || !QDate::isValid(y, mo, d) || !QTime::isValid(h, mi, s, ms)) {
        const QDateTime dt(QDate(y, mo, d), QTime(h, mi, s, ms), utc ? Qt::UTC : Qt::LocalTime);
        return DateTime::fromUsecsSinceEpoch(dt.toMSecsSinceEpoch() * 1000 + us, utc);
    }
    if (utc)
        return DateTime::fromUsecsSinceEpoch(wallMsecs(y, mo, d, h, mi, s, ms) * 1000 + us, true);
    return DateTime::fromUsecsSinceEpoch(localOffsets().toUtc(y, mo, d, h, mi, s, ms) * 1000 + us,
                                         false);
}

char16_t unit(QStringView text, qsizetype i) { return text[i].unicode(); }
char16_t unit(std::string_view text, qsizetype i) {
    return static_cast<unsigned char>(text[size_t(i)]);
}

// One reader for UTF-16 and for the UTF-8 bytes of JSON texts: a text that
// is a date is ASCII, so a byte and a code unit compare alike.
template <typename Text> std::optional<DateTime> parseIso(Text text) {
    // Hand-written rather than a regular expression: members lists read
    // tens of thousands of dates at a time.
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digits = [&](int count, int &out) {
        if (i + count > n) return false;
        int v = 0;
        for (int k = 0; k < count; ++k) {
            const char16_t c = unit(text, i + k);
            if (c < u'0' || c > u'9') return false;
            v = v * 10 + (c - u'0');
        }
        out = v;
        i += count;
        return true;
    };
    auto expect = [&](char16_t c) {
        if (i < n && unit(text, i) == c) {
            ++i;
            return true;
        }
        return false;
    };

    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, usec = 0;
    if (!digits(4, y) || !expect(u'-') || !digits(2, mo) || !expect(u'-') || !digits(2, d))
        return std::nullopt;
    if (!QDate::isValid(y, mo, d)) return std::nullopt;
    if (i == n) return build(y, mo, d, 0, 0, 0, 0, 0, false);

    if (!expect(u'T') && !expect(u' ')) return std::nullopt;
    if (!digits(2, h) || !expect(u':') || !digits(2, mi)) return std::nullopt;
    if (expect(u':')) {
        if (!digits(2, s)) return std::nullopt;
        if (expect(u'.') || expect(u',')) {
            int count = 0;
            while (i < n && unit(text, i) >= u'0' && unit(text, i) <= u'9') {
                if (count < 6) usec = usec * 10 + (unit(text, i) - u'0');
                ++count;
                ++i;
            }
            if (count == 0) return std::nullopt;
            for (int k = count; k < 6; ++k)
                usec *= 10;
        }
    }
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    expect(u' ');
    if (i == n) return build(y, mo, d, h, mi, s, usec / 1000, usec % 1000, false);

    DateTime r = build(y, mo, d, h, mi, s, usec / 1000, usec % 1000, true);
    if (expect(u'Z') || expect(u'z')) return i == n ? std::optional(r) : std::nullopt;
    const bool minus = unit(text, i) == u'-';
    if (!expect(u'+') && !expect(u'-')) return std::nullopt;
    int oh = 0, om = 0;
    if (!digits(2, oh)) return std::nullopt;
    if (i < n) {
        expect(u':');
        if (!digits(2, om)) return std::nullopt;
    }
    if (i != n || oh > 23 || om > 59) return std::nullopt;
    // Written back in UTC, the instant must still have a four-digit year:
    // 9999-12-31T23:59:59-01:00 would come back as year 10000.
    const DateTime utc = r.addSecs((minus ? 1 : -1) * (oh * 3600 + om * 60));
    const int year = utc.toQDateTime().date().year();
    if (year < 1 || year > 9999) return std::nullopt;
    return utc;
}

} // namespace

DateTime DateTime::now() {
    const auto n = std::chrono::system_clock::now().time_since_epoch();
    return fromUsecsSinceEpoch(std::chrono::duration_cast<std::chrono::microseconds>(n).count());
}

DateTime DateTime::fromLocal(int y, int mo, int d, int h, int mi, int s, int ms, int us) {
    return build(y, mo, d, h, mi, s, ms, us, false);
}

DateTime DateTime::fromUtc(int y, int mo, int d, int h, int mi, int s, int ms, int us) {
    return build(y, mo, d, h, mi, s, ms, us, true);
}

DateTime DateTime::fromDate(QDate date) { return fromLocal(date.year(), date.month(), date.day()); }

DateTime DateTime::fromQDateTime(const QDateTime &dt) {
    const bool utc = dt.timeSpec() == Qt::UTC || dt.timeSpec() == Qt::OffsetFromUTC;
    return fromUsecsSinceEpoch(dt.toMSecsSinceEpoch() * 1000, utc);
}

DateTime DateTime::fromUsecsSinceEpoch(qint64 usecs, bool utc) {
    DateTime r;
    r._usecs = usecs;
    r._utc = utc;
    return r;
}

qint64 DateTime::msecsSinceEpoch() const { return floorDiv(_usecs, 1000); }

int DateTime::microsecond() const { return int(_usecs - msecsSinceEpoch() * 1000); }

QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch(), _utc ? Qt::UTC : Qt::LocalTime);
}

DateTime DateTime::addDays(qint64 days) const {
    const QDateTime moved = toQDateTime().addDays(days);
    return fromUsecsSinceEpoch(moved.toMSecsSinceEpoch() * 1000 + microsecond(), _utc);
}

std::optional<DateTime> DateTime::tryParse(QStringView text) { return parseIso(text); }

std::optional<DateTime> DateTime::tryParse(std::string_view utf8) { return parseIso(utf8); }

DateTime DateTime::parse(QStringView text) {
    if (auto r = tryParse(text)) return *r;
    throw JsonError(QStringLiteral("Invalid date format ") + text.left(40).toString());
}

DateTime DateTime::parse(std::string_view utf8) {
    if (auto r = tryParse(utf8)) return *r;
    throw JsonError(QStringLiteral("Invalid date format ") +
                    QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).left(40));
}

std::size_t DateTime::writeIso8601Utf8(char *out) const {
    // Written by hand: a members list writes a hundred thousand dates, and a
    // QDateTime local-time conversion and pattern cost more than the rest.
    const qint64 ms = msecsSinceEpoch();
    const qint64 wall = _utc ? ms : ms + localOffsets().offsetAt(ms);
    const qint64 days = floorDiv(wall, msecsPerDay);
    const qint64 inDay = wall - days * msecsPerDay;
    qint64 year = 0;
    int month = 0, day = 0;
    civilFromDays(days, year, month, day);
    if (year < 1 || year > 9999) { // outside what the readers take: as Qt writes it
        QString s = toQDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
        if (const int us = microsecond())
            s += QStringLiteral("%1").arg(us, 3, 10, QLatin1Char('0'));
        if (_utc) s += u'Z';
        const QByteArray utf8 = s.toUtf8().left(iso8601Capacity);
        std::memcpy(out, utf8.constData(), size_t(utf8.size()));
        return size_t(utf8.size());
    }
    char *p = out;
    auto put = [&p](qint64 v, int width) {
        for (int i = width - 1; i >= 0; --i) {
            p[i] = char('0' + v % 10);
            v /= 10;
        }
        p += width;
    };
    put(year, 4);
    *p++ = '-';
    put(month, 2);
    *p++ = '-';
    put(day, 2);
    *p++ = 'T';
    put(inDay / 3600000, 2);
    *p++ = ':';
    put(inDay / 60000 % 60, 2);
    *p++ = ':';
    put(inDay / 1000 % 60, 2);
    *p++ = '.';
    put(inDay % 1000, 3);
    if (const int us = microsecond()) put(us, 3);
    if (_utc) *p++ = 'Z';
    return size_t(p - out);
}

std::string DateTime::toIso8601Utf8() const {
    char text[iso8601Capacity];
    return std::string(text, writeIso8601Utf8(text));
}

QString DateTime::toIso8601() const { return QString::fromStdString(toIso8601Utf8()); }

QString DateTime::toIso8601WithOffset() const {
    const DateTime local = toLocal();
    const int offset = local.toQDateTime().offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return local.toIso8601() + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace velmaro
