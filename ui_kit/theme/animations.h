#pragma once

namespace uikit {

// Animations (slide-ins, cross-fades, toasts). Tests and screenshots turn
// them off so that every change is complete when the call returns.
bool animationsEnabled();
void setAnimationsEnabled(bool on);
// The given duration, or 0 while animations are off.
int animationMs(int ms);

} // namespace uikit
