#pragma once

#include "velmaro_core/util/enum_names.h"

namespace velmaro {

VELMARO_ENUM(PaymentMethod, cash, card, bankTransfer)

} // namespace velmaro
