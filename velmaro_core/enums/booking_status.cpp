#include "velmaro_core/enums/booking_status.h"

#include "velmaro_core/util/enum_from_name_or_fail.h"

namespace velmaro {

BookingStatus bookingStatusFromString(const QString &text) {
    return enumFromNameOrFail<BookingStatus>(text, "BookingStatus");
}

} // namespace velmaro
