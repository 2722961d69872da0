#pragma once

#include "velmaro_core/util/enum_names.h"

namespace velmaro {

// Sex as the tax code knows it.
VELMARO_ENUM(Gender, m, f)

} // namespace velmaro
