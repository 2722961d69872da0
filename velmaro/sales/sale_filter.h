#pragma once

#include "velmaro_core/util/enum_names.h"

#include <QString>

#include <optional>

namespace velmaro {

// The payment state the sales page shows.
VELMARO_ENUM(SaleFilter, all, completed, incomplete, partial)

// "Tutte", "Saldate", "In sospeso", "Saldate in parte".
QString saleFilterLabel(SaleFilter filter);
// The `completed` value the sales list is asked for; none for all.
std::optional<int> saleFilterCompleted(SaleFilter filter);
// "SaleFilter.partial".
QString toString(SaleFilter filter);

} // namespace velmaro
