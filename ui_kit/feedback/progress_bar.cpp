#include "ui_kit/feedback/progress_bar.h"

#include "ui_kit/feedback/looping_animation.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace uikit {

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
        p.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * _value, track.height())),
                          r, r);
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

} // namespace uikit
