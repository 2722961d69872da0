#pragma once

#include <QColor>

namespace uikit {

// Colour with its alpha replaced (0..1).
QColor withAlpha(QColor c, qreal alpha);
// a blended over b by t (0 = b, 1 = a).
QColor mix(const QColor &a, const QColor &b, qreal t);

} // namespace uikit
