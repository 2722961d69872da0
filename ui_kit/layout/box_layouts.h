#pragma once

#include <QBoxLayout>
#include <QList>

#include <initializer_list>

namespace uikit {

// One entry of row()/column(): a widget, a layout, a stretch or a fixed gap.
struct Item {
    Item(QWidget *w, int factor = 0, Qt::Alignment alignment = {})
        : widget(w), stretch(factor), align(alignment) {}
    Item(QLayout *l, int factor = 0) : layout(l), stretch(factor) {}
    static Item space(int px) { return Item(Kind::space, px); }
    static Item fill(int stretch = 1) { return Item(Kind::fill, stretch); }

    QWidget *widget = nullptr;
    QLayout *layout = nullptr;
    int stretch = 0;
    Qt::Alignment align;
    int px = 0;
    bool isSpace = false, isFill = false;

private:
    enum class Kind { space, fill };
    Item(Kind k, int v) {
        if (k == Kind::space) {
            isSpace = true;
            px = v;
        } else {
            isFill = true;
            stretch = v;
        }
    }
};

// Shorthands: row({title, Item::fill(), exportButton, newButton}).
QHBoxLayout *row(std::initializer_list<Item> items, int spacing = 8);
QVBoxLayout *column(std::initializer_list<Item> items, int spacing = 8);
void addItems(QBoxLayout *layout, std::initializer_list<Item> items);
// A plain widget holding the layout (no margins).
QWidget *wrap(QLayout *layout, QWidget *parent = nullptr);
// Removes and deletes everything a layout holds.
void clearLayout(QLayout *layout);

// Widgets in centred rows that wrap at maxWidth (spacing within a row,
// runSpacing between rows), e.g. a group of quick buttons.
QVBoxLayout *wrapRows(const QList<QWidget *> &widgets, int maxWidth, int spacing, int runSpacing);

} // namespace uikit
