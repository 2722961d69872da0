#include "ui_kit/toggles.h"

#include "ui_kit/icons.h"
#include "ui_kit/kit.h"
#include "ui_kit/paint.h"
#include "ui_kit/theme.h"
#include "ui_kit/typography.h"

#include <QFocusEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace uikit {

namespace {
constexpr int kTrackW = 36, kTrackH = 20, kBox = 16, kGap = 8;

void initToggle(QAbstractButton *b, const QString &label) {
    b->setText(label);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setFont(uikit::font(TextStyle::body));
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    b->setAttribute(Qt::WA_Hover);
    QObject::connect(&Theme::instance(), &Theme::changed, b, [b] {
        b->setFont(uikit::font(TextStyle::body));
        b->update();
    });
}

void drawLabel(QPainter &p, const QAbstractButton *b, int x) {
    if (b->text().isEmpty()) return;
    p.setFont(b->font());
    p.setPen(themeColors().foreground);
    p.drawText(QRect(x, 0, b->width() - x, b->height()), Qt::AlignLeft | Qt::AlignVCenter, b->text());
}

int labelWidth(const QAbstractButton *b) {
    return b->text().isEmpty() ? 0 : kGap + QFontMetrics(b->font()).horizontalAdvance(b->text()) + 2;
}
} // namespace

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
    return {kTrackW + labelWidth(this), std::max(kTrackH, QFontMetrics(font()).height()) + 4};
}

void Switch::checkStateSet() {
    // Programmatic changes jump; only the user's toggles slide.
    _anim->stop();
    _pos = isChecked() ? 1 : 0;
    update();
}

void Switch::nextCheckState() {
    QAbstractButton::nextCheckState();
    animateTo(isChecked());
}

void Switch::animateTo(bool on) {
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
    if (!isEnabled()) p.setOpacity(0.5);
    const Palette &pal = themeColors();
    const QRectF track(0.5, (height() - kTrackH) / 2.0, kTrackW - 1, kTrackH);
    p.setPen(Qt::NoPen);
    p.setBrush(mix(pal.primary, pal.input, _pos));
    p.drawRoundedRect(track, kTrackH / 2.0, kTrackH / 2.0);
    const qreal d = kTrackH - 4;
    const qreal x = track.left() + 2 + _pos * (track.width() - 4 - d);
    // The thumb is white in light themes, the page colour in dark ones.
    QColor thumb = Theme::instance().isDark() ? pal.background : QColor(Qt::white);
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawEllipse(QRectF(x, track.top() + 2.6, d, d));
    p.setBrush(thumb);
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (_keyboardFocus && hasFocus()) paintFocusRing(p, track.adjusted(-2, -2, 2, 2), kTrackH / 2.0 + 2);
    drawLabel(p, this, kTrackW + kGap);
}

Checkbox::Checkbox(const QString &label, QWidget *parent) : QAbstractButton(parent) {
    initToggle(this, label);
}

QSize Checkbox::sizeHint() const {
    return {kBox + labelWidth(this), std::max(kBox, QFontMetrics(font()).height()) + 4};
}

void Checkbox::focusInEvent(QFocusEvent *e) {
    _keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(e);
}

void Checkbox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.5);
    const Palette &pal = themeColors();
    const QRectF box(0.5, (height() - kBox) / 2.0 + 0.5, kBox - 1, kBox - 1);
    if (isChecked()) {
        p.setPen(QPen(pal.primary, 1));
        p.setBrush(pal.primary);
    } else {
        p.setPen(QPen(underMouse() ? pal.ring : mix(pal.primary, pal.input, 0.35), 1));
        p.setBrush(pal.background);
    }
    p.drawRoundedRect(box, 4, 4);
    if (isChecked())
        p.drawPixmap(QPointF(box.left() + 1.5, box.top() + 1.5),
                     iconPixmap(QStringLiteral("check"), pal.primaryForeground, 12, devicePixelRatioF()));
    if (_keyboardFocus && hasFocus()) paintFocusRing(p, box.adjusted(-2.5, -2.5, 2.5, 2.5), 6);
    drawLabel(p, this, kBox + kGap);
}

} // namespace uikit
