#include "velmaro_core/services/plan_line.h"

namespace velmaro {

Product planLine(const Plan &plan) {
    return Product{
        .id = 0,
        .name = plan.name.isEmpty() ? QStringLiteral("Abbonamento") : plan.name,
        .description = QStringLiteral("Pacchetto da %1 giorni").arg(plan.validityDays),
        .price = plan.price,
    };
}

} // namespace velmaro
