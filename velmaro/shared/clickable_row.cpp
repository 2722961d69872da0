#include "velmaro/shared/clickable_row.h"

#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace velmaro {

ClickableRow::ClickableRow(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, qOverload<>(&QWidget::update));
}

void ClickableRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const auto &pal = uikit::themeColors();
    if (underMouse()) p.fillRect(rect(), uikit::withAlpha(pal.accent, 0.7));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.border, 0.8));
    p.drawLine(QPointF(0, height() - 0.4), QPointF(width(), height() - 0.4));
}

void ClickableRow::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

} // namespace velmaro
