#include "velmaro/frame/themed_widget.h"

#include "ui_kit/theme/theme.h"

#include <QPainter>

namespace velmaro {

ThemedWidget::ThemedWidget(QWidget *parent) : QWidget(parent) {
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, qOverload<>(&QWidget::update));
}

void ThemedWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
}

} // namespace velmaro
