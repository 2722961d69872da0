#pragma once

#include "velmaro_core/models/plan.h"
#include "velmaro_core/models/product.h"

namespace velmaro {

// The product line a checkout adds to the posted sale for its plan: id 0,
// the plan's name ("Abbonamento" for a plan without one), "Pacchetto da N
// giorni" and the plan's price. Readers of a saved sale find the plan's line
// by the same name.
Product planLine(const Plan &plan);

} // namespace velmaro
