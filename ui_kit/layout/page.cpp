#include "ui_kit/layout/page.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/layout/separator.h"

#include <QBoxLayout>

namespace uikit {

Page::Page(const QString &title, QWidget *parent) : QWidget(parent) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(28, 22, 28, 0);
    // Empty layouts take no gap, so a page without top rows stays compact.
    outer->setSpacing(14);

    _title = new Text(title, TextStyle::h1);
    _leading = new QHBoxLayout;
    _leading->setSpacing(10);
    _actions = new QHBoxLayout;
    _actions->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(16);
    head->addWidget(_title);
    head->addLayout(_leading);
    head->addStretch(1);
    head->addLayout(_actions);
    outer->addLayout(head);

    _top = new QVBoxLayout;
    _top->setContentsMargins(0, 0, 0, 0);
    _top->setSpacing(12);
    outer->addLayout(_top);
    outer->addWidget(new Separator);

    _body = new QVBoxLayout;
    _body->setContentsMargins(0, 0, 0, 0);
    _body->setSpacing(0);
    outer->addLayout(_body, 1);
}

} // namespace uikit
