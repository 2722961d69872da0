#pragma once

#include "velmaro_core/models/time_of_day.h"
#include "velmaro_core/util/clock.h"
#include "velmaro_core/util/json.h"

#include <optional>

namespace velmaro {

// A weekly time slot of a course. Compares by identity only.
struct Shift {
    std::optional<int> id;
    int courseId = 0;
    int dayOfWeek = 1; // 1 Monday .. 7 Sunday (0 is read as Sunday)
    TimeOfDay start;
    TimeOfDay end;
    std::optional<int> maxSeats;
    std::optional<QString> name;
    std::optional<QString> trainer;
    int bookable = 0; // 1: bookable from the members' app
    std::optional<QString> gymId;
    std::optional<int> bookableOffsetMinutes; // bookings open this long before

    static Shift fromJson(const Json &json);
    static Shift fromJson(const json::View &json);
    Json toJson() const;
    QString toString() const;

    // The coming occurrence on the shift's weekday at its start time, local
    // time; today when the weekday is today's, even once the start has passed.
    DateTime nextBookableOccurrence(const Clock &clock = Clock::system()) const;
    // When bookings of the next occurrence open; none without an offset.
    std::optional<DateTime> bookableFromDate(const Clock &clock = Clock::system()) const;
};

} // namespace velmaro
