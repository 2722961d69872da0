#include "velmaro/sales/waiting_view.h"

#include "velmaro/frame/app_progress_indicator.h"

#include <QVBoxLayout>

namespace velmaro {

QWidget *waitingView(int width) {
    auto *view = new QWidget;
    auto *l = new QVBoxLayout(view);
    l->setContentsMargins(0, 24, 0, 24);
    l->addStretch(1);
    l->addWidget(new AppProgressIndicator(width), 0, Qt::AlignHCenter);
    l->addStretch(1);
    return view;
}

} // namespace velmaro
