#include "ui_kit/controls/menu_item.h"

#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"

#include <QPainter>

namespace uikit {

namespace {
constexpr int kPad = 10;
}

MenuItem::MenuItem(const QString &label, const QString &iconName, bool destructive, QWidget *parent)
    : QAbstractButton(parent), _icon(iconName), _destructive(destructive) {
    setText(label);
    setFixedHeight(itemHeight);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void MenuItem::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette &pal = themeColors();
    if (underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(_destructive ? withAlpha(pal.destructiveText, 0.1) : pal.accent);
        p.drawRoundedRect(QRectF(rect()), radius() - 2, radius() - 2);
    }
    const QColor fg = _destructive   ? pal.destructiveText
                      : underMouse() ? pal.accentForeground
                                     : pal.popoverForeground;
    p.drawPixmap(kPad, (height() - iconSize) / 2,
                 iconPixmap(_icon, fg, iconSize, devicePixelRatioF()));
    p.setPen(fg);
    p.setFont(uikit::font(TextStyle::body));
    p.drawText(rect().adjusted(kPad + iconSize + kPad, 0, -kPad, 0),
               Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace uikit
