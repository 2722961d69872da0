#include "ui_kit/feedback/shimmer.h"

#include "ui_kit/feedback/looping_animation.h"
#include "ui_kit/theme/theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

namespace uikit {

Shimmer::Shimmer(QSize size, int radius, QWidget *parent) : QWidget(parent), _radius(radius) {
    _anim = loop(this, 1300);
    if (size.isValid()) setFixedSize(size);
}

void Shimmer::setRadius(int r) {
    _radius = r;
    update();
}

void Shimmer::showEvent(QShowEvent *) { runWhileShown(_anim, true); }
void Shimmer::hideEvent(QHideEvent *) { _anim->stop(); }

void Shimmer::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette &pal = themeColors();
    const QColor base = Theme::instance().isDark() ? pal.secondary : QColor(0xe5e7eb);
    const QColor light = Theme::instance().isDark() ? pal.secondaryHover : QColor(0xf3f4f6);
    // The light band travels along the longer side.
    const bool tall = height() > width();
    const qreal len = tall ? height() : width();
    const qreal t = phase(_anim, 0.5);
    const qreal c = -0.5 * len + t * 2 * len;
    QLinearGradient g = tall ? QLinearGradient(0, c - len / 2, 0, c + len / 2)
                             : QLinearGradient(c - len / 2, 0, c + len / 2, 0);
    g.setColorAt(0, base);
    g.setColorAt(0.5, light);
    g.setColorAt(1, base);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(rect()), _radius, _radius);
}

} // namespace uikit
