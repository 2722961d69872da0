#include "ui_kit/layout/scroll_area.h"

#include <QScrollArea>

namespace uikit {

QScrollArea *scrollArea(QWidget *content, QWidget *parent) {
    auto *area = new QScrollArea(parent);
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return area;
}

} // namespace uikit
