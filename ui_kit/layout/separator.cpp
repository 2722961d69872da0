#include "ui_kit/layout/separator.h"

#include "ui_kit/theme/theme.h"

#include <QPainter>

namespace uikit {

Separator::Separator(Qt::Orientation o, QWidget *parent) : QFrame(parent), _o(o) {
    if (o == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void Separator::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), themeColors().border); }

} // namespace uikit
