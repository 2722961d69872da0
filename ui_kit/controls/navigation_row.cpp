#include "ui_kit/controls/navigation_row.h"

#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"

#include <QMouseEvent>
#include <QPainter>

namespace uikit {

NavigationRow::NavigationRow(const QString &label, const QString &iconName, QWidget *parent)
    : QAbstractButton(parent), _iconName(iconName) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setFont(uikit::font(TextStyle::body, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void NavigationRow::setSelected(bool on) {
    _selected = on;
    setCursor(on ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

QSize NavigationRow::sizeHint() const {
    return {fontMetrics().horizontalAdvance(text()) + 12 + 20 + 10 + 12, 40};
}

void NavigationRow::mousePressEvent(QMouseEvent *e) {
    if (_selected) return;
    QAbstractButton::mousePressEvent(e);
}

void NavigationRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette &pal = themeColors();
    const bool dark = Theme::instance().isDark();
    QColor bg = Qt::transparent, fg = pal.foreground;
    if (_selected) {
        // Light: the primary colour, softly; dark: a white veil, plain text.
        bg = dark ? withAlpha(Qt::white, 0.10) : withAlpha(pal.primary, 0.10);
        fg = dark ? pal.foreground : pal.primary;
    } else if (underMouse()) {
        bg = withAlpha(pal.primary, 0.05);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(rect()), radius(), radius());
    int x = 12;
    if (!_iconName.isEmpty()) {
        p.drawPixmap(x, (height() - 20) / 2, iconPixmap(_iconName, fg, 20, devicePixelRatioF()));
        x += 20 + 10;
    }
    p.setPen(fg);
    p.setFont(font());
    p.drawText(QRect(x, 0, width() - x - 8, height()), Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, width() - x - 8));
}

} // namespace uikit
