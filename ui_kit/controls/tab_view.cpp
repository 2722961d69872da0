#include "ui_kit/controls/tab_view.h"

#include "ui_kit/controls/tabs.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace uikit {

TabView::TabView(QWidget *parent) : QWidget(parent) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    _tabs = new Tabs;
    _stack = new QStackedWidget;
    col->addWidget(_tabs, 0, Qt::AlignLeft);
    col->addWidget(_stack, 1);
    connect(_tabs, &Tabs::currentChanged, _stack, &QStackedWidget::setCurrentIndex);
}

int TabView::addTab(const QString &label, QWidget *page) {
    _stack->addWidget(page);
    return _tabs->addTab(label);
}

void TabView::setCurrentIndex(int i) {
    _tabs->setCurrentIndex(i);
    _stack->setCurrentIndex(_tabs->currentIndex());
}

} // namespace uikit
