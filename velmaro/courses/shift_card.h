#pragma once

#include "ui_kit/layout/painted_texts.h"
#include "velmaro/frame/day_drag.h"
#include "velmaro_core/models/shift.h"

#include <QPoint>
#include <QWidget>

#include <memory>

namespace velmaro {

// One shift on the weekly board: its times, its name when it has one, and a
// marker when members may book it from the app. A tap, a right click and a
// drag are told to the board; while dragged the card leaves a faint outline.
class ShiftCard : public QWidget, public uikit::PaintsTexts {
    Q_OBJECT
public:
    explicit ShiftCard(std::shared_ptr<Shift> shift, QWidget *parent = nullptr);

    const std::shared_ptr<Shift> &shift() const { return _shift; }
    // "18:00 – 19:00".
    static QString timesText(const Shift &shift);
    QString timesText() const { return timesText(*_shift); }
    bool showsBookableMarker() const { return _shift->bookable == 1; }

    void setDragging(bool on);
    bool isDragging() const { return _dragging; }

    // The picture that follows the pointer while the card is dragged, with
    // room for its shadow around it.
    DayDrag::Picture dragImage() const;
    static int dragImageMargin();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

    // Space the marker reaches past the card, right and down.
    static constexpr int markerOverhang = 5;
    static constexpr int outlineHeight = 56;

    QList<uikit::PaintedText> paintedTexts() const override;

signals:
    void tapped();
    void menuRequested();
    void dragStarted(QPoint globalPos, QPoint hotSpot);
    void dragMoved(QPoint globalPos);
    void dragEnded(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void contextMenuEvent(QContextMenuEvent *) override;

private:
    QRect _cardRect() const;

    std::shared_ptr<Shift> _shift;
    bool _dragging = false;
    bool _pressed = false;
    QPoint _pressPos;
};

} // namespace velmaro
