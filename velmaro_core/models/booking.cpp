#include "velmaro_core/models/booking.h"

namespace velmaro {

namespace {

int joinedCourseId(const Json &j, int bookingId) {
    const auto it = j.find("shifts");
    if (it != j.end() && it->is_object()) {
        if (auto courseId = json::optional<int>(*it, "courseId")) return *courseId;
    }
    throw Exception(QStringLiteral("Missing shifts.courseId in booking %1").arg(bookingId));
}

} // namespace

Booking Booking::fromJson(const Json &j) {
    const int id = json::required<int>(j, "id");
    return Booking{
        .id = id,
        .gymId = json::required<QString>(j, "gymId"),
        .shiftId = json::required<int>(j, "shiftId"),
        .userId = json::required<int>(j, "userId"),
        .courseId = joinedCourseId(j, id),
        .shiftDateTime = json::required<DateTime>(j, "shiftDateTime"),
        .bookedAt = json::required<DateTime>(j, "bookedAt"),
        .status = bookingStatusFromString(json::required<QString>(j, "status")),
    };
}

} // namespace velmaro
