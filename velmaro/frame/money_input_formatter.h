#pragma once

#include "ui_kit/fields/input_formatter.h"

namespace velmaro {

// Money fields: digits entered from the right, two decimals, "," between
// groups of three ("123450" typed reads 1,234.50); a leading "-" makes the
// amount negative.
uikit::EditValue moneyInputFormatter(const uikit::EditValue &oldValue,
                                     const uikit::EditValue &newValue);

} // namespace velmaro
