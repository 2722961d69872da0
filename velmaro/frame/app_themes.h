#pragma once

#include "ui_kit/theme/theme_data.h"

namespace velmaro {

// The program's two themes: the kit's slate schemes with the light one in
// the program's primary colour.
uikit::ThemeData lightTheme();
uikit::ThemeData darkTheme();

} // namespace velmaro
