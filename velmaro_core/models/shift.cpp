#include "velmaro_core/models/shift.h"

namespace velmaro {

namespace {
// 1 Monday to 7 Sunday; 0 is an older form of Sunday.
template <typename J> int weekdayAt(const J &j) {
    const int day = json::required<int>(j, "dayOfWeek");
    if (day < 0 || day > 7)
        throw JsonError(QStringLiteral("Key \"dayOfWeek\": %1 is not a weekday").arg(day));
    return day;
}

// One reader for both forms: a Json value, or a View of the fast reader.
template <typename J> Shift read(const J &j) {
    return Shift{
        .id = json::optional<int>(j, "id"),
        .courseId = json::required<int>(j, "courseId"),
        .dayOfWeek = weekdayAt(j),
        .start = TimeOfDay::fromString(json::required<QString>(j, "start")),
        .end = TimeOfDay::fromString(json::required<QString>(j, "end")),
        .maxSeats = json::optional<int>(j, "maxSeats"),
        .name = json::optional<QString>(j, "name"),
        .trainer = json::optional<QString>(j, "trainer"),
        .bookable = json::required<int>(j, "bookable"),
        .gymId = json::optional<QString>(j, "gymId"),
        .bookableOffsetMinutes = json::optional<int>(j, "bookableOffsetMinutes"),
    };
}
} // namespace

Shift Shift::fromJson(const Json &j) { return read(j); }
Shift Shift::fromJson(const json::View &j) { return read(j); }

Json Shift::toJson() const {
    Json j = Json::object();
    j["id"] = json::value(id);
    j["courseId"] = courseId;
    j["dayOfWeek"] = dayOfWeek;
    j["start"] = json::value(start.format24Hour());
    j["end"] = json::value(end.format24Hour());
    j["maxSeats"] = json::value(maxSeats);
    j["trainer"] = json::value(trainer);
    j["name"] = json::value(name);
    j["bookable"] = bookable;
    j["gymId"] = json::value(gymId);
    j["bookableOffsetMinutes"] = json::value(bookableOffsetMinutes);
    return j;
}

QString Shift::toString() const { return json::textForm(toJson()); }

DateTime Shift::nextBookableOccurrence(const Clock &clock) const {
    const QDate today = clock.now().toLocal().date();
    const int target = dayOfWeek == 0 ? 7 : dayOfWeek;
    const int ahead = ((target - today.dayOfWeek()) % 7 + 7) % 7;
    // Calendar days, so the start time holds across a clock change.
    const QDate day = today.addDays(ahead);
    return DateTime::fromLocal(day.year(), day.month(), day.day(), start.hour(), start.minute());
}

std::optional<DateTime> Shift::bookableFromDate(const Clock &clock) const {
    if (!bookableOffsetMinutes) return std::nullopt;
    // The offset is elapsed time before the occurrence.
    return nextBookableOccurrence(clock).addSecs(-qint64(*bookableOffsetMinutes) * 60);
}

} // namespace velmaro
