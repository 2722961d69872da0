#include "velmaro_core/enums/booking_status.h"

#include "velmaro_core/enums/strict_enum_text.h"

namespace velmaro {

BookingStatus bookingStatusFromString(const QString &text) {
    return enumFromNameOrFail<BookingStatus>(text, "BookingStatus");
}

} // namespace velmaro
