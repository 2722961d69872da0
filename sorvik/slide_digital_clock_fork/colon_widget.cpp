#include "sorvik/slide_digital_clock_fork/colon_widget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

namespace sorvik {

ColonWidget::ColonWidget(const QString &text, const QFont &font, const QColor &color,
                         QWidget *parent)
    : QWidget(parent), _text(text), _font(font), _color(color), _timer(new QTimer(this)),
      _fade(new QVariantAnimation(this)) {
    _fade->setDuration(blinkMs);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _opacity = v.toReal();
        update();
    });
    _timer->setInterval(blinkMs);
    connect(_timer, &QTimer::timeout, this, &ColonWidget::_flip);
    _timer->start();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ColonWidget::_flip() {
    _visible = !_visible;
    _fade->stop();
    _fade->setStartValue(_opacity);
    _fade->setEndValue(_visible ? 1.0 : 0.0);
    _fade->start();
}

QSize ColonWidget::sizeHint() const {
    const QFontMetrics m(_font);
    return {m.horizontalAdvance(_text) + 4, m.height()};
}

void ColonWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setOpacity(_opacity);
    p.setFont(_font);
    p.setPen(_color);
    p.drawText(rect(), Qt::AlignCenter, _text);
}

} // namespace sorvik
