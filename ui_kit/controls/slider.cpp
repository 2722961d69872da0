#include "ui_kit/controls/slider.h"

#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace uikit {

namespace {
constexpr qreal kThumb = 18, kTrackH = 6;
}

Slider::Slider(double minimum, double maximum, QWidget *parent)
    : QWidget(parent), _min(minimum), _max(std::max(minimum, maximum)), _value(minimum) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void Slider::setValue(double value) {
    _value = std::clamp(value, _min, _max);
    update();
}

QRectF Slider::_track() const {
    // The thumb's centre reaches both ends, so the track leaves half a thumb.
    return {kThumb / 2 + 1, (height() - kTrackH) / 2.0, width() - kThumb - 2, kTrackH};
}

double Slider::_valueAt(qreal x) const {
    const QRectF t = _track();
    if (t.width() <= 0 || _max == _min) return _min;
    const double fraction = std::clamp((x - t.left()) / t.width(), 0.0, 1.0);
    return _min + fraction * (_max - _min);
}

QPoint Slider::pointFor(double value) const {
    const QRectF t = _track();
    const double fraction = _max == _min ? 0 : (value - _min) / (_max - _min);
    return QPointF(t.left() + fraction * t.width(), height() / 2.0).toPoint();
}

void Slider::_moveTo(double value) {
    value = std::clamp(value, _min, _max);
    if (value == _value) return;
    _value = value;
    update();
    emit moved(_value);
}

void Slider::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    _dragging = true;
    _moveTo(_valueAt(e->position().x()));
}

void Slider::mouseMoveEvent(QMouseEvent *e) {
    if (_dragging) _moveTo(_valueAt(e->position().x()));
}

void Slider::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) _dragging = false;
}

void Slider::keyPressEvent(QKeyEvent *e) {
    const double step = (_max - _min) / 100;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        _moveTo(_value - step);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        _moveTo(_value + step);
        break;
    case Qt::Key_Home:
        _moveTo(_min);
        break;
    case Qt::Key_End:
        _moveTo(_max);
        break;
    default:
        QWidget::keyPressEvent(e);
    }
}

void Slider::focusInEvent(QFocusEvent *e) {
    _keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    QWidget::focusInEvent(e);
}

void Slider::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.5);
    const Palette &pal = themeColors();
    const QRectF t = _track();
    const qreal x = pointFor(_value).x();
    p.setPen(Qt::NoPen);
    p.setBrush(mix(pal.mutedForeground, pal.input, 0.25));
    p.drawRoundedRect(t, kTrackH / 2, kTrackH / 2);
    p.setBrush(pal.primary);
    p.drawRoundedRect(QRectF(t.left(), t.top(), x - t.left(), t.height()), kTrackH / 2,
                      kTrackH / 2);
    const QRectF thumb(x - kThumb / 2, (height() - kThumb) / 2.0, kThumb, kThumb);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(thumb.translated(0, 0.6));
    p.setPen(QPen(pal.primary, 2));
    p.setBrush(Theme::instance().isDark() ? pal.background : QColor(Qt::white));
    p.drawEllipse(thumb.adjusted(1, 1, -1, -1));
    if (_keyboardFocus && hasFocus())
        paintFocusRing(p, thumb.adjusted(-2, -2, 2, 2), kThumb / 2 + 2);
}

} // namespace uikit
