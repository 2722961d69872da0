#pragma once

#include <QColor>
#include <QPainter>
#include <QWidget>

namespace sorvik {

// A rounded surface of one colour; a radius below 0 rounds the ends fully.
class Surface : public QWidget {
public:
    Surface(QColor color, qreal radius) : _color(color), _radius(radius) {}

    void setColor(const QColor &color) {
        if (color == _color) return;
        _color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        const qreal r = _radius < 0 ? height() / 2.0 : _radius;
        p.drawRoundedRect(QRectF(rect()), r, r);
    }

private:
    QColor _color;
    qreal _radius;
};

} // namespace sorvik
