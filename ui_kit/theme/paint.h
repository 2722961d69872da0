#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QImage;
class QPainter;

namespace uikit {

// Rounded rectangle with each corner's radius on its own.
QPainterPath roundedPath(const QRectF &r, qreal topLeft, qreal topRight, qreal bottomRight,
                         qreal bottomLeft);

// A soft shadow under a rounded rectangle (a blurred copy, cached by size).
// Where an opaque paint will cover it (`covered`, in the painter's
// coordinates) the shadow may be left out.
void paintShadow(QPainter &p, const QRectF &rect, qreal radius, qreal blur, const QColor &color,
                 QPointF offset = {0, 2}, const QRect &covered = {});

// The image filling a rounded box, scaled to cover it and cut evenly on its
// longer side (a photo in a frame of another shape).
void paintCover(QPainter &p, const QRectF &box, const QImage &image, qreal radius);

// The keyboard-focus ring drawn around a control.
void paintFocusRing(QPainter &p, const QRectF &rect, qreal radius);

// Space a widget leaves around its panel for paintShadow(…, blur) with offset.
constexpr int shadowMargin(int blur) { return blur + 2; }

} // namespace uikit
