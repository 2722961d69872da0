#include "sorvik/slide_digital_clock_fork/colon_widget.h"

#include "ui_kit/theme/animations.h"
#include "ui_kit/theme/colors.h"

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
    // Without animations it blinks without fading, so any moment shows it
    // whole or not at all.
    if (uikit::animationMs(blinkMs) == 0) {
        _opacity = _visible ? 1.0 : 0.0;
        update();
        return;
    }
    _fade->setStartValue(_opacity);
    _fade->setEndValue(_visible ? 1.0 : 0.0);
    _fade->start();
}

QSize ColonWidget::sizeHint() const {
    const QFontMetrics m(_font);
    return {m.horizontalAdvance(_text) + 4, m.height()};
}

QList<uikit::PaintedText> ColonWidget::paintedTexts() const {
    if (_opacity <= 0) return {};
    // The fade is in the ink.
    return {{_text, rect(), _font, uikit::withAlpha(_color, _color.alphaF() * _opacity),
             Qt::AlignCenter}};
}

void ColonWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    for (const uikit::PaintedText &t : paintedTexts())
        uikit::drawPainted(p, t);
}

} // namespace sorvik
