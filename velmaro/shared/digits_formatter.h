#pragma once

#include "ui_kit/fields/input_formatter.h"

namespace velmaro {

// Number fields: every character but the digits is dropped; with maxDigits
// above 0 the digits beyond it are cut off. The caret stays after the digit it
// followed.
uikit::InputFormatter digitsFormatter(int maxDigits = 0);

} // namespace velmaro
