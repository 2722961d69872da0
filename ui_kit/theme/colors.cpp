#include "ui_kit/theme/colors.h"

namespace uikit {

QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

QColor mix(const QColor &a, const QColor &b, qreal t) {
    auto ch = [t](float x, float y) { return float(x * t + y * (1 - t)); };
    QColor out;
    out.setRgbF(ch(a.redF(), b.redF()), ch(a.greenF(), b.greenF()), ch(a.blueF(), b.blueF()),
                ch(a.alphaF(), b.alphaF()));
    return out;
}

} // namespace uikit
