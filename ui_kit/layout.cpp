#include "ui_kit/layout.h"

#include "ui_kit/theme.h"

#include <QPainter>
#include <QScrollArea>

namespace uikit {

void addItems(QBoxLayout *layout, std::initializer_list<Item> items) {
    for (const Item &it : items) {
        if (it.widget) layout->addWidget(it.widget, it.stretch, it.align);
        else if (it.layout) layout->addLayout(it.layout, it.stretch);
        else if (it.isSpace) layout->addSpacing(it.px);
        else if (it.isFill) layout->addStretch(it.stretch);
    }
}

QHBoxLayout *row(std::initializer_list<Item> items, int spacing) {
    auto *l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    addItems(l, items);
    return l;
}

QVBoxLayout *column(std::initializer_list<Item> items, int spacing) {
    auto *l = new QVBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    addItems(l, items);
    return l;
}

QWidget *wrap(QLayout *layout, QWidget *parent) {
    auto *w = new QWidget(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    w->setLayout(layout);
    return w;
}

void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) delete w;
        if (QLayout *l = item->layout()) clearLayout(l);
        delete item;
    }
}

QVBoxLayout *wrapRows(const QList<QWidget *> &widgets, int maxWidth, int spacing, int runSpacing) {
    auto *col = new QVBoxLayout;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(runSpacing);
    QHBoxLayout *line = nullptr;
    int used = 0;
    for (QWidget *w : widgets) {
        const int wWidth = w->sizeHint().width();
        if (!line || used + spacing + wWidth > maxWidth) {
            if (line) line->addStretch(1);
            line = new QHBoxLayout;
            line->setSpacing(spacing);
            line->addStretch(1);
            col->addLayout(line);
            used = wWidth;
        } else {
            used += spacing + wWidth;
        }
        line->addWidget(w);
    }
    if (line) line->addStretch(1);
    return col;
}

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

void Separator::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), themeColors().border);
}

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

QWidget *sectionHeader(const QString &title, const QString &description, QWidget *parent) {
    auto *col = column({new Text(title, TextStyle::h3)}, 3);
    if (!description.isEmpty()) {
        auto *d = new Text(description, TextStyle::small, Role::mutedForeground);
        d->setWordWrap(true);
        col->addWidget(d);
    }
    return wrap(col, parent);
}

} // namespace uikit
