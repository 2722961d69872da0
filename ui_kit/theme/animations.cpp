#include "ui_kit/theme/animations.h"

namespace uikit {

namespace {
bool g_animations = true;
}

bool animationsEnabled() { return g_animations; }
void setAnimationsEnabled(bool on) { g_animations = on; }
int animationMs(int ms) { return g_animations ? ms : 0; }

} // namespace uikit
