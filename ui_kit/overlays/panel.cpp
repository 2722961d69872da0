#include "ui_kit/overlays/panel.h"

#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"

#include <QPainter>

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

void Panel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette &pal = themeColors();
    p.setPen(QPen(pal.border, 1));
    p.setBrush(pal.background);
    p.drawPath(roundedPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _tl, _tr, _br, _bl));
}

} // namespace uikit
