#include "ui_kit/layout/box_layouts.h"

#include <QWidget>

namespace uikit {

void addItems(QBoxLayout *layout, std::initializer_list<Item> items) {
    for (const Item &it : items) {
        if (it.widget)
            layout->addWidget(it.widget, it.stretch, it.align);
        else if (it.layout)
            layout->addLayout(it.layout, it.stretch);
        else if (it.isSpace)
            layout->addSpacing(it.px);
        else if (it.isFill)
            layout->addStretch(it.stretch);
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

} // namespace uikit
