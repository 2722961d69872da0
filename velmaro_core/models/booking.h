#pragma once

#include "velmaro_core/enums/booking_status.h"
#include "velmaro_core/util/json.h"

namespace velmaro {

// A member's booking of one occurrence of a shift, read from the hosted
// bookings joined with their shift.
struct Booking {
    int id = 0;
    QString gymId;
    int shiftId = 0;
    int userId = 0;
    int courseId = 0;       // from the joined shift
    DateTime shiftDateTime; // the booked occurrence
    DateTime bookedAt;
    BookingStatus status = BookingStatus::confirmed;

    // Throws Exception when the joined shift or its courseId is missing, or
    // for a status this program does not know.
    static Booking fromJson(const Json &json);
};

} // namespace velmaro
