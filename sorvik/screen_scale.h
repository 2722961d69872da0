#pragma once

#include "ui_kit/theme/typography.h"

#include <QFont>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace sorvik {

// The monitor's sizes are those of a 1280 x 720 screen. A larger entrance
// screen scales them, so that the result still reads from the door; a smaller
// window keeps them.
inline qreal screenScale(QSize size) {
    return std::max(1.0, std::min(size.width() / 1280.0, size.height() / 720.0));
}

inline int scaled(int px, qreal scale) { return int(std::lround(px * scale)); }

inline QFont scaledFont(uikit::TextStyle style, qreal scale) {
    QFont f = uikit::font(style);
    f.setPixelSize(scaled(f.pixelSize(), scale));
    return f;
}

} // namespace sorvik
