#pragma once

#include "ui_kit/theme/theme_data.h"

namespace uikit {

// Call once after the QApplication exists: registers the bundled Ubuntu font,
// sets the Fusion style underneath the kit, names the widgets that paint
// their texts for screen readers and installs the theme.
void initialize(const ThemeData &theme = lightSlate());

// The family the bundled font registered under ("Ubuntu").
QString bundledFontFamily();

} // namespace uikit
