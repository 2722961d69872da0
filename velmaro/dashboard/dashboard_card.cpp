#include "velmaro/dashboard/dashboard_card.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/layout/cross_fade.h"
#include "velmaro/frame/app_progress_indicator.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmaro {

DashboardCard::DashboardCard(const QString &caption, QWidget *parent) : uikit::Card(parent) {
    setPadding(16);
    _title = new uikit::Text(caption, uikit::TextStyle::h4);
    _actions = new QHBoxLayout;
    _actions->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(_title);
    header->addStretch(1);
    header->addLayout(_actions);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    column->addLayout(header);
    _body = new uikit::CrossFade(200);
    column->addWidget(_body, 1);
    _row = new QHBoxLayout;
    _row->setSpacing(12);
    _row->addLayout(column, 1);
    body()->addLayout(_row, 1);
}

void DashboardCard::setSideWidget(QWidget *widget) { _row->addWidget(widget, 0, Qt::AlignVCenter); }

void DashboardCard::showBusy() {
    _busy = true;
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch(1);
    l->addWidget(new AppProgressIndicator, 0, Qt::AlignHCenter);
    l->addStretch(1);
    _body->setWidget(w);
}

void DashboardCard::showContent(QWidget *content) {
    _busy = false;
    // At the body's size from the start: a list lays out its rows once, not
    // first at a new widget's default size.
    if (content && _body->isVisible()) content->resize(_body->size());
    _body->setWidget(content);
}

QWidget *DashboardCard::content() const { return _busy ? nullptr : _body->widget(); }

} // namespace velmaro
