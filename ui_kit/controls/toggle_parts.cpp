#include "ui_kit/controls/toggle_parts.h"

#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"

#include <QAbstractButton>
#include <QPainter>

namespace uikit {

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

void drawToggleLabel(QPainter &p, const QAbstractButton *b, int x) {
    if (b->text().isEmpty()) return;
    p.setFont(b->font());
    p.setPen(themeColors().foreground);
    p.drawText(QRect(x, 0, b->width() - x, b->height()), Qt::AlignLeft | Qt::AlignVCenter,
               b->text());
}

int toggleLabelWidth(const QAbstractButton *b) {
    return b->text().isEmpty()
               ? 0
               : toggleLabelGap + QFontMetrics(b->font()).horizontalAdvance(b->text()) + 2;
}

} // namespace uikit
