#include "velmaro_core/util/date_time.h"

#include "velmaro_core/util/errors.h"

#include <QRegularExpression>
#include <QTimeZone>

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
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)"
        R"( ?(Z|z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const auto m = re.match(text.toString());
    if (!m.hasMatch()) return std::nullopt;
    const int y = m.capturedView(1).toInt(), mo = m.capturedView(2).toInt(),
              d = m.capturedView(3).toInt();
    if (!QDate::isValid(y, mo, d)) return std::nullopt;
    const int h = m.capturedView(4).toInt(), mi = m.capturedView(5).toInt(),
              s = m.capturedView(6).toInt();
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    const QString fraction = (m.captured(7) + QStringLiteral("000000")).left(6);
    const int usecTotal = fraction.toInt();
    const QStringView zone = m.capturedView(8);
    if (zone.isEmpty()) return build(y, mo, d, h, mi, s, usecTotal / 1000, usecTotal % 1000, false);

    DateTime r = build(y, mo, d, h, mi, s, usecTotal / 1000, usecTotal % 1000, true);
    if (zone != u"Z" && zone != u"z") {
        const int sign = zone[0] == u'-' ? -1 : 1;
        QString digits = zone.mid(1).toString().remove(u':');
        const int oh = digits.left(2).toInt();
        const int om = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        if (oh > 23 || om > 59) return std::nullopt;
        r = r.addSecs(-sign * (oh * 3600 + om * 60));
    }
    return r;
}

DateTime DateTime::parse(QStringView text) {
    if (auto r = tryParse(text)) return *r;
    throw JsonError(QStringLiteral("Invalid date format ") + text.toString());
}

QString DateTime::toIso8601() const {
    QString s = toQDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    if (const int us = microsecond()) s += QStringLiteral("%1").arg(us, 3, 10, QLatin1Char('0'));
    if (_utc) s += u'Z';
    return s;
}

} // namespace velmaro
