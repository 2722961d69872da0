#include "ui_kit/controls/badge.h"

#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/theme.h"

#include <QPainter>

namespace uikit {

Badge::Badge(const QString &text, Variant variant, QWidget *parent)
    : QWidget(parent), _text(text), _variant(variant) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void Badge::setText(const QString &text) {
    _text = text;
    updateGeometry();
    update();
}

void Badge::setVariant(Variant v) {
    _variant = v;
    update();
}

void Badge::setColors(std::optional<Colors> colors) {
    _colors = colors;
    update();
}

void Badge::setIconName(const QString &name) {
    _iconName = name;
    updateGeometry();
    update();
}

void Badge::setPixelSize(int px) {
    _px = px;
    updateGeometry();
    update();
}

void Badge::setWeight(int weight) {
    _weight = weight;
    updateGeometry();
    update();
}

QFont Badge::_font() const {
    QFont f(Theme::instance().data().fontFamily);
    f.setPixelSize(_px);
    f.setWeight(QFont::Weight(_weight));
    return f;
}

QSize Badge::sizeHint() const {
    const QFontMetrics fm(_font());
    const int h = std::max(fm.height() + 6, _px + 10);
    int w = fm.horizontalAdvance(_text) + 2 * 9;
    if (!_iconName.isEmpty()) w += _px + 4;
    return {w, h};
}

Badge::Colors Badge::colors(Variant v) {
    const Palette &p = themeColors();
    switch (v) {
    case Variant::primary:
        return {p.primary, p.primaryForeground, Qt::transparent};
    case Variant::secondary:
        return {p.secondary, p.secondaryForeground, Qt::transparent};
    case Variant::outline:
        return {Qt::transparent, p.foreground, p.border};
    case Variant::destructive:
        return {p.destructive, p.destructiveForeground, Qt::transparent};
    case Variant::success:
        return {p.success, p.successForeground, Qt::transparent};
    case Variant::warning:
        return {p.warning, p.warningForeground, Qt::transparent};
    case Variant::muted:
        return {p.muted, p.mutedForeground, p.border};
    }
    return {};
}

QRectF Badge::_box() const {
    const QSize hint = sizeHint();
    return QRectF(QPointF(0, (height() - hint.height()) / 2.0),
                  QSizeF(std::min(width(), hint.width()), hint.height()))
        .adjusted(0.5, 0.5, -0.5, -0.5);
}

QList<PaintedText> Badge::paintedTexts() const {
    const QRectF box = _box();
    int x = int(box.left()) + 9;
    if (!_iconName.isEmpty()) x += _px + 4;
    return {{_text, QRectF(x, box.top(), box.right() - x, box.height()).toRect(), _font(),
             _colorsInForce().foreground}};
}

void Badge::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors c = _colorsInForce();
    const QRectF box = _box();
    const qreal r = box.height() / 2;
    p.setPen(c.border.alpha() ? QPen(c.border, 1) : Qt::NoPen);
    p.setBrush(c.background);
    p.drawRoundedRect(box, r, r);

    if (!_iconName.isEmpty())
        p.drawPixmap(int(box.left()) + 9, int(box.center().y() - _px / 2.0),
                     iconPixmap(_iconName, c.foreground, _px, devicePixelRatioF()));
    for (const PaintedText &t : paintedTexts())
        drawPainted(p, t);
}

} // namespace uikit
