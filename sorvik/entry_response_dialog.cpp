#include "sorvik/entry_response_dialog.h"

#include "sorvik/entry_response_widget.h"
#include "sorvik/screen_scale.h"

#include <QVBoxLayout>

#include <cmath>

namespace sorvik {

EntryResponseDialog::EntryResponseDialog(QWidget *context, EntryResponseWidget *content)
    : uikit::Overlay(context), _content(content) {
    auto *l = new QVBoxLayout(panel());
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(content);
    setKeptWhenClosed(true);
    _close.setSingleShot(true);
    _close.setTimerType(Qt::PreciseTimer);
    connect(&_close, &QTimer::timeout, this, [this] { done(); });
    connect(this, &Overlay::finished, &_close, &QTimer::stop);
}

void EntryResponseDialog::openFor(std::chrono::milliseconds shownFor) {
    open();
    if (isOpen()) _close.start(shownFor);
}

QRect EntryResponseDialog::panelGeometry(qreal progress) const {
    const int side = width() / 5;
    const int lift = int(std::round((1 - progress) * 10));
    const int inset = scaled(verticalInset, _content->scale());
    return {side, inset + lift, width() - 2 * side, height() - 2 * inset};
}

} // namespace sorvik
