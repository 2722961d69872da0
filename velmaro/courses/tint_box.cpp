#include "velmaro/courses/tint_box.h"

#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"

#include <QPainter>

namespace velmaro {

TintBox::TintBox(uikit::Role role, qreal fill, qreal border, qreal radius, QWidget *parent)
    : QWidget(parent), _role(role), _fill(fill), _border(border), _radius(radius) {
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, qOverload<>(&QWidget::update));
}

void TintBox::setColor(const QColor &color) {
    _color = color;
    update();
}

void TintBox::setTint(qreal fill, qreal border) {
    _fill = fill;
    _border = border;
    update();
}

void TintBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = _color.isValid() ? _color : uikit::Theme::instance().color(_role);
    const qreal r = std::min<qreal>(_radius, height() / 2.0);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(_border > 0 ? QPen(uikit::withAlpha(c, _border), 1) : QPen(Qt::NoPen));
    p.setBrush(uikit::withAlpha(c, _fill));
    p.drawRoundedRect(box, r, r);
}

} // namespace velmaro
