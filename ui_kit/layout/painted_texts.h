#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QString>

#include <algorithm>

class QWidget;

namespace uikit {

// A text a widget draws with its own painter, where a reader of the widget
// tree (a screen reader, the layout check of the pictures) finds no label
// for it.
struct PaintedText {
    QString text;
    // The room the text is given, in the widget's coordinates.
    QRect box;
    QFont font;
    QColor ink;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    // Cut with "…" on purpose where the room is short.
    bool elided = false;
    // Broken into lines at the box's width.
    bool wrap = false;
    // Drawn as not in use (a day that cannot be chosen): held to no
    // contrast, as a disabled control is not.
    bool inactive = false;
};

// The band of one line in the font, centred in the room: a text drawn
// centred there stays where it was, and its box keeps clear of the borders
// and rounded edges at the top and bottom of the control.
inline QRect lineIn(const QRect &room, const QFont &font) {
    const int h = std::min(room.height(), QFontMetrics(font).height());
    return {room.left(), room.top() + (room.height() - h) / 2, room.width(), h};
}

// Draws it as told, so that what is painted and what is told stay one.
inline void drawPainted(QPainter &p, const PaintedText &t) {
    p.setFont(t.font);
    p.setPen(t.ink);
    p.drawText(t.box, int(t.align) | (t.wrap ? Qt::TextWordWrap : 0), t.text);
}

// Implemented by widgets that paint texts: what they paint now, as painted
// (best drawn from the same list with drawPainted). Screen readers are told
// the same texts as the widget's name, unless it sets a name of its own.
class PaintsTexts {
public:
    virtual ~PaintsTexts() = default;
    virtual QList<PaintedText> paintedTexts() const = 0;
};

// Lets screen readers ask widgets that paint texts for their name; the kit's
// initialize() calls it.
void nameWidgetsByPaintedTexts();

// For a widget whose painted texts changed while shown: screen readers that
// keep its name read it again.
void paintedTextsChanged(QWidget *widget);

} // namespace uikit
