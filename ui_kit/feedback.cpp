#include "ui_kit/feedback.h"

#include "ui_kit/kit.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace uikit {

namespace {
QVariantAnimation *loop(QWidget *owner, int ms) {
    auto *a = new QVariantAnimation(owner);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(ms);
    a->setLoopCount(-1);
    QObject::connect(a, &QVariantAnimation::valueChanged, owner, qOverload<>(&QWidget::update));
    QObject::connect(&Theme::instance(), &Theme::changed, owner, qOverload<>(&QWidget::update));
    return a;
}

void runWhileShown(QVariantAnimation *a, bool shown) {
    if (shown && animationsEnabled()) a->start();
    else a->stop();
}

// Where the animation stands; a fixed pleasant frame when animations are off.
qreal phase(const QVariantAnimation *a, qreal still) {
    return a->state() == QAbstractAnimation::Running ? a->currentValue().toReal() : still;
}
} // namespace

ProgressBar::ProgressBar(QWidget *parent) : QWidget(parent) {
    _anim = loop(this, 1500);
    setFixedHeight(_height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressBar::setIndeterminate(bool on) {
    _indeterminate = on;
    runWhileShown(_anim, on && isVisible());
    update();
}

void ProgressBar::setValue(qreal fraction) {
    _value = std::clamp(fraction, 0.0, 1.0);
    update();
}

void ProgressBar::setBarHeight(int px) {
    _height = px;
    setFixedHeight(px);
    update();
}

void ProgressBar::setColor(const QColor &c) {
    _color = c;
    update();
}

void ProgressBar::setRole(Role r) {
    _role = r;
    _color.reset();
    update();
}

QColor ProgressBar::color() const { return _color ? *_color : Theme::instance().color(_role); }

void ProgressBar::showEvent(QShowEvent *) { runWhileShown(_anim, _indeterminate); }
void ProgressBar::hideEvent(QHideEvent *) { _anim->stop(); }

void ProgressBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = color();
    const QRectF track(0, (height() - _height) / 2.0, width(), _height);
    const qreal r = _height / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(c, c.alphaF() * 0.18));
    p.drawRoundedRect(track, r, r);
    p.setBrush(c);
    if (!_indeterminate) {
        p.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * _value, track.height())), r, r);
        return;
    }
    // A segment 40% wide that enters on the left and leaves on the right.
    const qreal t = phase(_anim, 0.55);
    const qreal segment = track.width() * 0.4;
    const qreal eased = 0.5 - std::cos(t * M_PI) / 2;
    const qreal x = -segment + eased * (track.width() + segment);
    p.setClipRect(track);
    p.drawRoundedRect(QRectF(x, track.top(), segment, track.height()), r, r);
}

Spinner::Spinner(int size, QWidget *parent) : QWidget(parent), _size(size) {
    _anim = loop(this, 900);
    setFixedSize(size, size);
}

void Spinner::setColor(const QColor &c) {
    _color = c;
    update();
}

void Spinner::showEvent(QShowEvent *) { runWhileShown(_anim, true); }
void Spinner::hideEvent(QHideEvent *) { _anim->stop(); }

void Spinner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = _color ? *_color : themeColors().mutedForeground;
    const qreal w = std::max(1.5, _size / 10.0);
    const QRectF r = QRectF(rect()).adjusted(w, w, -w, -w);
    p.setPen(QPen(withAlpha(c, 0.2), w));
    p.drawEllipse(r);
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap));
    const int start = int(-phase(_anim, 0.15) * 360 * 16);
    p.drawArc(r, start, 100 * 16);
}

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
