#pragma once

#include <QtGlobal>

class QVariantAnimation;
class QWidget;

namespace uikit {

// The endless 0..1 animation of the waiting indicators: it repaints its
// owner on every frame and on theme changes.
QVariantAnimation *loop(QWidget *owner, int ms);
// Runs the animation while shown (and animations are on), else stops it.
void runWhileShown(QVariantAnimation *a, bool shown);
// Where the animation stands; a fixed pleasant frame when animations are off.
qreal phase(const QVariantAnimation *a, qreal still);

} // namespace uikit
