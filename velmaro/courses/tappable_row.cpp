#include "velmaro/courses/tappable_row.h"

#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace velmaro {

TappableRow::TappableRow(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, qOverload<>(&QWidget::update));
}

void TappableRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const uikit::Palette &pal = uikit::themeColors();
    if (underMouse()) p.fillRect(rect(), uikit::withAlpha(pal.accent, 0.7));
    p.fillRect(QRect(0, height() - 1, width(), 1), pal.border);
}

void TappableRow::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit tapped();
}

} // namespace velmaro
