#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

namespace testsupport {

// The contrast ratio of two opaque colours as accessibility guidelines define
// it: 1 (the same) to 21 (black on white). Body text wants 4.5, large text
// and the parts of a control 3.
inline double contrastRatio(const QColor &a, const QColor &b) {
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace testsupport
