#pragma once

#include "velmaro_core/util/enum_names.h"

namespace velmaro {

// Whether the gate admitted a passage.
VELMARO_ENUM(EntryResponse, valid, notValid)

} // namespace velmaro
