#pragma once

#include "ui_kit/typography.h"

#include <QBoxLayout>
#include <QFrame>

#include <initializer_list>

class QScrollArea;

namespace uikit {

// One entry of row()/column(): a widget, a layout, a stretch or a fixed gap.
struct Item {
    Item(QWidget *w, int stretch = 0, Qt::Alignment align = {}) : widget(w), stretch(stretch), align(align) {}
    Item(QLayout *l, int stretch = 0) : layout(l), stretch(stretch) {}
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

// A 1-pixel line in the border colour.
class Separator : public QFrame {
    Q_OBJECT
public:
    explicit Separator(Qt::Orientation o = Qt::Horizontal, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Qt::Orientation _o;
};

// Vertical scroll area with a transparent viewport around a content widget.
QScrollArea *scrollArea(QWidget *content, QWidget *parent = nullptr);

// A page of the program: the title row (title, then actions on the right),
// a separator, then the body. Margins and gaps are the same on every page.
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(const QString &title, QWidget *parent = nullptr);

    Text *title() const { return _title; }
    // Widgets after the title (search fields, filters), left-aligned.
    QHBoxLayout *leading() const { return _leading; }
    // Buttons at the right end of the title row.
    QHBoxLayout *actions() const { return _actions; }
    // Rows under the title row and above the separator (filter rows, cards).
    QVBoxLayout *top() const { return _top; }
    QVBoxLayout *body() const { return _body; }

private:
    Text *_title;
    QHBoxLayout *_leading, *_actions;
    QVBoxLayout *_top, *_body;
};

// A heading with an optional muted line under it, for sections of sheets.
QWidget *sectionHeader(const QString &title, const QString &description = {}, QWidget *parent = nullptr);

} // namespace uikit
