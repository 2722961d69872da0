#include "velmaro_core/util/date_time.h"

#include "velmaro_core/util/errors.h"

#include <QTimeZone>

#include <cstdlib>

namespace velmaro {

namespace {

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

DateTime build(int y, int mo, int d, int h, int mi, int s, int ms, int us, bool utc) {
    const QDateTime dt(QDate(y, mo, d), QTime(h, mi, s, ms), utc ? Qt::UTC : Qt::LocalTime);
    return DateTime::fromUsecsSinceEpoch(dt.toMSecsSinceEpoch() * 1000 + us, utc);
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

std::optional<DateTime> DateTime::tryParse(QStringView text) {
    // Hand-written rather than a regular expression: members lists read
    // tens of thousands of dates at a time.
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digits = [&](int count, int &out) {
        if (i + count > n) return false;
        int v = 0;
        for (int k = 0; k < count; ++k) {
            const char16_t c = text[i + k].unicode();
            if (c < u'0' || c > u'9') return false;
            v = v * 10 + (c - u'0');
        }
        out = v;
        i += count;
        return true;
    };
    auto expect = [&](char16_t c) {
        if (i < n && text[i] == c) {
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
            while (i < n && text[i] >= u'0' && text[i] <= u'9') {
                if (count < 6) usec = usec * 10 + (text[i].unicode() - u'0');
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
    const bool minus = text[i] == u'-';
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

DateTime DateTime::parse(QStringView text) {
    if (auto r = tryParse(text)) return *r;
    throw JsonError(QStringLiteral("Invalid date format ") + text.left(40).toString());
}

QString DateTime::toIso8601() const {
    QString s = toQDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    if (const int us = microsecond()) s += QStringLiteral("%1").arg(us, 3, 10, QLatin1Char('0'));
    if (_utc) s += u'Z';
    return s;
}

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
