#include "sorvik/slide_digital_clock_fork/spinner_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVariantAnimation>

namespace sorvik {

namespace {
// The standard "ease" curve: cubic-bezier(0.25, 0.1, 0.25, 1).
QEasingCurve ease() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}
} // namespace

SpinnerText::SpinnerText(const QString &text, const QFont &font, const QColor &color,
                         QWidget *parent)
    : QWidget(parent), _shown(text), _target(text), _font(font), _color(color),
      _spinTextAnimationController(new QVariantAnimation(this)) {
    _spinTextAnimationController->setDuration(slideMs);
    _spinTextAnimationController->setStartValue(0.0);
    _spinTextAnimationController->setEndValue(1.0);
    _spinTextAnimationController->setEasingCurve(ease());
    connect(_spinTextAnimationController, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) {
                _value = v.toReal();
                update();
            });
    connect(_spinTextAnimationController, &QVariantAnimation::finished, this,
            &SpinnerText::_finishSlide);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SpinnerText::setText(const QString &text) {
    if (text == _target) return;
    _target = text;
    // A slide still running ends where it was going before the next one starts.
    if (isSpinning()) {
        _spinTextAnimationController->stop();
        _finishSlide();
    }
    _incoming = text;
    _value = 0;
    _spinTextAnimationController->start();
    updateGeometry();
}

bool SpinnerText::isSpinning() const {
    return _spinTextAnimationController->state() == QAbstractAnimation::Running;
}

void SpinnerText::_finishSlide() {
    if (_incoming.isEmpty() && _value == 0) return;
    _shown = _incoming;
    _incoming.clear();
    _value = 0;
    update();
    uikit::paintedTextsChanged(this);
}

QSize SpinnerText::sizeHint() const {
    const QFontMetrics m(_font);
    const int w = std::max(m.horizontalAdvance(_shown), m.horizontalAdvance(_incoming));
    return {w + 2, m.height()};
}

QList<uikit::PaintedText> SpinnerText::paintedTexts() const {
    const QFontMetrics m(_font);
    const int h = height();
    auto line = [&](const QString &text, qreal offset) {
        uikit::PaintedText t{m.elidedText(text, Qt::ElideRight, width()),
                             QRect(0, qRound(offset), width(), h), _font, _color, Qt::AlignCenter};
        t.elided = t.text != text;
        return t;
    };
    if (!isSpinning() || _incoming.isEmpty()) return {line(_shown, 0)};
    return {line(_incoming, (1 - _value) * h), line(_shown, _value * h)};
}

void SpinnerText::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRect(rect());
    for (const uikit::PaintedText &t : paintedTexts())
        uikit::drawPainted(p, t);
}

} // namespace sorvik
