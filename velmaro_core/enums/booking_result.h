#pragma once

#include "velmaro_core/util/enum_names.h"

namespace velmaro {

// Outcome of booking or cancelling a shift occurrence (no wire form).
VELMARO_ENUM(BookingResult, ok, full, alreadyBooked, invalidDate, unauthorized, userNotFound)

} // namespace velmaro
