#pragma once

#include "ui_kit/fields/input_formatter.h"

namespace velmaro {

// The "gg/mm/aaaa" mask of the date field: keeps at most eight digits, writes
// "/" after the second and the fourth, and a backspace over a "/" also
// deletes the digit before it.
uikit::EditValue dateMask(const uikit::EditValue &oldValue, const uikit::EditValue &newValue);

} // namespace velmaro
