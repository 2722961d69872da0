#include "ui_kit/feedback/spinner.h"

#include "ui_kit/feedback/looping_animation.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace uikit {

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

} // namespace uikit
