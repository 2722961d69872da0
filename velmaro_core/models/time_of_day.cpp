#include "velmaro_core/models/time_of_day.h"

#include "velmaro_core/models/record_hash.h"
#include "velmaro_core/util/errors.h"

#include <QStringList>

namespace velmaro {

TimeOfDay::TimeOfDay(int hour, int minute) : _hour(hour), _minute(minute) {
    if (hour < 0 || hour > 23) throw Exception(QStringLiteral("L'ora deve essere tra 0 e 23"));
    if (minute < 0 || minute > 59)
        throw Exception(QStringLiteral("I minuti devono essere tra 0 e 59"));
}

TimeOfDay TimeOfDay::fromString(const QString &text) {
    const QStringList parts = text.left(5).split(u':');
    if (parts.size() != 2)
        throw Exception(QStringLiteral("Formato orario non valido. Utilizzare HH:mm"));
    bool hourOk = false, minuteOk = false;
    const int hour = parts[0].toInt(&hourOk, 10);
    const int minute = parts[1].toInt(&minuteOk, 10);
    if (!hourOk || !minuteOk)
        throw Exception(
            QStringLiteral("Formato orario non valido. Utilizzare numeri per ore e minuti"));
    return TimeOfDay(hour, minute);
}

QString TimeOfDay::format24Hour() const {
    return QStringLiteral("%1:%2")
        .arg(_hour, 2, 10, QLatin1Char('0'))
        .arg(_minute, 2, 10, QLatin1Char('0'));
}

TimeOfDay TimeOfDay::addMinutes(int minutes) const {
    constexpr qint64 day = 24 * 60;
    // Reduce into one day first so that going back past midnight lands on
    // the previous evening (00:10 minus 20 minutes is 23:50).
    const qint64 total = ((qint64(_hour) * 60 + _minute + minutes) % day + day) % day;
    return TimeOfDay(int(total / 60), int(total % 60));
}

size_t TimeOfDay::hash() const { return hashing::combine(_hour, _minute); }

} // namespace velmaro
