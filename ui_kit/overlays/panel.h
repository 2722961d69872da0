#pragma once

#include <QWidget>

namespace uikit {

// The rounded panel of a dialog or sheet (corners set per side).
class Panel : public QWidget {
    Q_OBJECT
public:
    explicit Panel(QWidget *parent = nullptr);
    void setCorners(qreal topLeft, qreal topRight, qreal bottomRight, qreal bottomLeft);
    // A rectangle of the panel, in its own coordinates, that its paint covers
    // with an opaque colour: what lies below it is never seen.
    QRect coveredRect() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal _tl = 8, _tr = 8, _br = 8, _bl = 8;
};

} // namespace uikit
