#pragma once

#include "velmaro_core/util/enum_names.h"

#include <QString>

namespace velmaro {

// A booking of a shift occurrence: "confirmed", then "used" once attended.
VELMARO_ENUM(BookingStatus, confirmed, used)

// Throws Exception "BookingStatus sconosciuto: <text>" for any other text.
BookingStatus bookingStatusFromString(const QString &text);

} // namespace velmaro
