#include "ui_kit/controls/checkbox.h"

#include "ui_kit/controls/toggle_parts.h"
#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"

#include <QFocusEvent>
#include <QPainter>

namespace uikit {

namespace {
constexpr int kBox = 16;
}

Checkbox::Checkbox(const QString &label, QWidget *parent) : QAbstractButton(parent) {
    initToggle(this, label);
}

QSize Checkbox::sizeHint() const {
    return {kBox + toggleLabelWidth(this), std::max(kBox, QFontMetrics(font()).height()) + 4};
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
        p.drawPixmap(
            QPointF(box.left() + 1.5, box.top() + 1.5),
            iconPixmap(QStringLiteral("check"), pal.primaryForeground, 12, devicePixelRatioF()));
    if (_keyboardFocus && hasFocus()) paintFocusRing(p, box.adjusted(-2.5, -2.5, 2.5, 2.5), 6);
    drawToggleLabel(p, this, kBox + toggleLabelGap);
}

} // namespace uikit
