#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QString>

namespace uikit {

// A text a widget draws with its own painter, where a reader of the widget
// tree (the layout check of the pictures) finds no label for it.
struct PaintedText {
    QString text;
    // The room the text is given, in the widget's coordinates.
    QRect box;
    QFont font;
    QColor ink;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    // Cut with "…" on purpose where the room is short.
    bool elided = false;
};

// Draws it as told, so that what is painted and what is told stay one.
inline void drawPainted(QPainter &p, const PaintedText &t) {
    p.setFont(t.font);
    p.setPen(t.ink);
    p.drawText(t.box, int(t.align), t.text);
}

// Implemented by widgets that paint texts: what they paint now, as painted
// (best drawn from the same list with drawPainted).
class PaintsTexts {
public:
    virtual ~PaintsTexts() = default;
    virtual QList<PaintedText> paintedTexts() const = 0;
};

} // namespace uikit
