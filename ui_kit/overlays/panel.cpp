#include "ui_kit/overlays/panel.h"

#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace uikit {

Panel::Panel(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground, false);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void Panel::setCorners(qreal tl, qreal tr, qreal br, qreal bl) {
    _tl = tl;
    _tr = tr;
    _br = br;
    _bl = bl;
    update();
}

QRect Panel::coveredRect() const {
    if (themeColors().background.alpha() != 255) return {};
    // Clear of the rounded corners and of the border's blended pixels.
    const int c = int(std::ceil(std::max({_tl, _tr, _br, _bl}))) + 1;
    return rect().adjusted(c, c, -c, -c);
}

void Panel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette &pal = themeColors();
    // The 1-pixel border as the outline filled and the inside filled over
    // it: two fills of a large panel cost less than half of a stroke.
    const auto inner = [](qreal corner) { return std::max<qreal>(0, corner - 1); };
    p.setPen(Qt::NoPen);
    p.setBrush(pal.border);
    p.drawPath(roundedPath(QRectF(rect()), _tl, _tr, _br, _bl));
    p.setBrush(pal.background);
    p.drawPath(roundedPath(QRectF(rect()).adjusted(1, 1, -1, -1), inner(_tl), inner(_tr),
                           inner(_br), inner(_bl)));
}

} // namespace uikit
