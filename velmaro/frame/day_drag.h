#pragma once

#include "ui_kit/layout/painted_texts.h"

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmaro {

// Moving an item of a weekly board to another day by dragging it with the
// mouse: a picture of the item follows the pointer above everything else in
// the window, the day column under the pointer is highlighted while it would
// take the item (any day but the item's own), and letting go over such a
// column tells its day. The item's own widget reports the pointer (pressed,
// moved, released) and shows itself as dragged while told so.
class DayDrag {
public:
    struct Column {
        QWidget *widget;
        int day;
    };
    // Turns a column's highlight on or off; tells the item it is dragged.
    using Highlight = std::function<void(QWidget *column, bool on)>;
    using Dragging = std::function<void(bool on)>;

    // A picture of the item and the texts painted on it, in its coordinates.
    struct Picture {
        QPixmap image;
        QList<uikit::PaintedText> texts;
    };

    explicit DayDrag(Highlight highlight);
    ~DayDrag();
    DayDrag(const DayDrag &) = delete;
    DayDrag &operator=(const DayDrag &) = delete;

    // The columns now on the board (a drag under way is cancelled first).
    void setColumns(QList<Column> columns);

    bool isActive() const { return _day.has_value(); }
    // The day of the item being dragged.
    std::optional<int> draggedDay() const { return _day; }
    // The picture following the pointer, while it does.
    QWidget *picture() const;

    // The picture is shown with hotSpot under the pointer.
    void begin(QWidget *item, int day, const Picture &picture, QPoint hotSpot, QPoint globalPos,
               Dragging dragging);
    void moveTo(QPoint globalPos);
    // Ends the drag: the day of the column let go over, when it takes the item.
    std::optional<int> finish(QPoint globalPos);
    void cancel();

    // The usual picture of a dragged item: a raised card of the given size in
    // the primary colour with the text centred on it, with room for its
    // shadow (pictureMargin on every side).
    static Picture cardPicture(const QString &text, const QFont &font, QSize size, qreal dpr);
    static int pictureMargin();

    // The column under a point of the screen, if any.
    const Column *columnAt(QPoint globalPos) const;
    bool accepts(const Column *column) const;

private:
    Highlight _highlight;
    Dragging _dragging;
    QList<Column> _columns;
    std::optional<int> _day;
    QPoint _hotSpot;
    QPointer<QWidget> _ghost;
};

} // namespace velmaro
