#pragma once

#include "ui_kit/theme.h"

namespace uikit {

// Call once after the QApplication exists: registers the bundled Ubuntu font,
// sets the Fusion style underneath the kit and installs the theme.
void initialize(const ThemeData &theme = lightSlate());

// The family the bundled font registered under ("Ubuntu").
QString bundledFontFamily();

// Animations (slide-ins, cross-fades, toasts). Tests and screenshots turn
// them off so that every change is complete when the call returns.
bool animationsEnabled();
void setAnimationsEnabled(bool on);
// The given duration, or 0 while animations are off.
int animationMs(int ms);

} // namespace uikit
