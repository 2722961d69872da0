#pragma once

#include "ui_kit/fields/input_formatter.h"

namespace velmaro {

// The "gg/mm/aaaa" mask of the date field: keeps at most eight digits, writes
// "/" after the second and the fourth, and a backspace over a "/" also
// deletes the digit before it.
uikit::EditValue dateMask(const uikit::EditValue &oldValue, const uikit::EditValue &newValue);

// The "HH:mm" fields: a ":" after the first two characters, typed or pasted.
// It filters nothing else and limits no length.
struct TimeFormatter {
    static uikit::EditValue format(const uikit::EditValue &oldValue,
                                   const uikit::EditValue &newValue);
};

// Money fields: digits entered from the right, two decimals, "," between
// groups of three ("123450" typed reads 1,234.50).
uikit::EditValue moneyInputFormatter(const uikit::EditValue &oldValue,
                                     const uikit::EditValue &newValue);

} // namespace velmaro
