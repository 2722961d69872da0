#pragma once

#include "ui_kit/fields/input_formatter.h"

namespace velmaro {

// The "HH:mm" fields: a ":" after the first two characters, typed or pasted.
// It filters nothing else and limits no length.
struct TimeFormatter {
    static uikit::EditValue format(const uikit::EditValue &oldValue,
                                   const uikit::EditValue &newValue);
};

} // namespace velmaro
