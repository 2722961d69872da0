#include "ui_kit/controls/switch.h"

#include "ui_kit/controls/toggle_parts.h"
#include "ui_kit/theme/animations.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"

#include <QFocusEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace uikit {

namespace {
constexpr int kTrackW = 36, kTrackH = 20;
}

Switch::Switch(const QString &label, QWidget *parent) : QAbstractButton(parent) {
    initToggle(this, label);
    _anim = new QVariantAnimation(this);
    _anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _pos = v.toReal();
        update();
    });
}

QSize Switch::sizeHint() const {
    return {kTrackW + toggleLabelWidth(this), std::max(kTrackH, QFontMetrics(font()).height()) + 4};
}

void Switch::checkStateSet() {
    // Programmatic changes jump; only the user's toggles slide.
    _anim->stop();
    _pos = isChecked() ? 1 : 0;
    update();
}

void Switch::nextCheckState() {
    QAbstractButton::nextCheckState();
    _animateTo(isChecked());
}

void Switch::_animateTo(bool on) {
    _anim->stop();
    const int ms = animationMs(140);
    if (ms == 0) {
        _pos = on ? 1 : 0;
        update();
        return;
    }
    _anim->setDuration(ms);
    _anim->setStartValue(_pos);
    _anim->setEndValue(on ? 1.0 : 0.0);
    _anim->start();
}

void Switch::focusInEvent(QFocusEvent *e) {
    _keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(e);
}

void Switch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Theme::instance().isDark();
    if (!isEnabled()) p.setOpacity(0.5);
    const Palette &pal = themeColors();
    const QRectF track(0.5, (height() - kTrackH) / 2.0, kTrackW - 1, kTrackH);
    // Off, the input grey lies too close to the page and to the thumb: the
    // track takes a grey halfway to the muted text.
    const QColor off = mix(pal.mutedForeground, pal.input, 0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(mix(pal.primary, off, _pos));
    p.drawRoundedRect(track, kTrackH / 2.0, kTrackH / 2.0);
    const qreal d = kTrackH - 4;
    const qreal x = track.left() + 2 + _pos * (track.width() - 4 - d);
    // The thumb is white in light themes, the page colour in dark ones; a
    // soft shadow and a thin rim keep its edge on any track.
    const QColor thumb = dark ? pal.background : QColor(Qt::white);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(x, track.top() + 2.6, d, d));
    if (dark)
        p.setPen(Qt::NoPen);
    else
        p.setPen(QPen(withAlpha(pal.foreground, 0.12), 1));
    p.setBrush(thumb);
    p.drawEllipse(QRectF(x + 0.5, track.top() + 2.5, d - 1, d - 1));
    if (_keyboardFocus && hasFocus())
        paintFocusRing(p, track.adjusted(-2, -2, 2, 2), kTrackH / 2.0 + 2);
    drawToggleLabel(p, this, kTrackW + toggleLabelGap);
}

} // namespace uikit
