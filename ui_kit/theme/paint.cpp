#include "ui_kit/theme/paint.h"

#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace uikit {

QPainterPath roundedPath(const QRectF &r, qreal tl, qreal tr, qreal br, qreal bl) {
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0) path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0) path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

namespace {

// Three box blurs approximate a gaussian; alpha channel only.
void blurAlpha(QImage &img, int radius) {
    if (radius < 1) return;
    const int w = img.width(), h = img.height();
    std::vector<int> line(size_t(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h, m = horizontal ? h : w;
        for (int j = 0; j < m; ++j) {
            auto at = [&](int i) -> uchar & {
                const int x = horizontal ? i : j, y = horizontal ? j : i;
                return img.scanLine(y)[x * 4 + 3];
            };
            for (int i = 0; i < n; ++i)
                line[size_t(i)] = at(i);
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += line[size_t(std::clamp(i, 0, n - 1))];
            for (int i = 0; i < n; ++i) {
                at(i) = uchar(sum / (2 * radius + 1));
                sum += line[size_t(std::min(i + radius + 1, n - 1))];
                sum -= line[size_t(std::max(i - radius, 0))];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

} // namespace

void paintShadow(QPainter &p, const QRectF &rect, qreal radius, qreal blur, const QColor &color,
                 QPointF offset, const QRect &covered) {
    if (blur <= 0 || color.alpha() == 0) return;
    const int b = int(std::ceil(blur));
    const QSize size(int(std::ceil(rect.width())) + 4 * b, int(std::ceil(rect.height())) + 4 * b);
    const QString key = QStringLiteral("%1x%2 r%3 b%4 %5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(b)
                            .arg(color.name(QColor::HexArgb));
    static QHash<QString, QPixmap> cache;
    if (cache.size() > 64) cache.clear();
    auto it = cache.find(key);
    if (it == cache.end()) {
        QImage img(size, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        {
            QPainter ip(&img);
            ip.setRenderHint(QPainter::Antialiasing);
            ip.setPen(Qt::NoPen);
            ip.setBrush(QColor(0, 0, 0, 255));
            ip.drawRoundedRect(QRectF(2 * b, 2 * b, rect.width(), rect.height()), radius, radius);
        }
        blurAlpha(img, std::max(1, b / 2));
        // Tint: keep the blurred alpha, scaled by the colour's own alpha.
        for (int y = 0; y < img.height(); ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                row[x] = qRgba(color.red(), color.green(), color.blue(),
                               qAlpha(row[x]) * color.alpha() / 255);
        }
        it = cache.insert(key, QPixmap::fromImage(img));
    }
    const QPointF at = rect.topLeft() + offset - QPointF(2 * b, 2 * b);
    // The covered middle, in the picture's own pixels, rounded inwards.
    const QRect hole = covered.isEmpty()
                           ? QRect()
                           : QRectF(QPointF(covered.topLeft()) - at, QSizeF(covered.size()))
                                 .adjusted(1, 1, -1, -1)
                                 .toAlignedRect()
                                 .adjusted(1, 1, -1, -1)
                                 .intersected(it->rect());
    if (hole.isEmpty()) {
        p.drawPixmap(at, *it);
        return;
    }
    // The frame around the hole in four bands: blending them costs a fraction
    // of blending the whole picture (a clip region would cost more than both).
    const QRect all = it->rect();
    const QRect bands[] = {
        QRect(all.left(), all.top(), all.width(), hole.top() - all.top()),
        QRect(all.left(), hole.bottom() + 1, all.width(), all.bottom() - hole.bottom()),
        QRect(all.left(), hole.top(), hole.left() - all.left(), hole.height()),
        QRect(hole.right() + 1, hole.top(), all.right() - hole.right(), hole.height()),
    };
    for (const QRect &band : bands)
        if (!band.isEmpty()) p.drawPixmap(at + band.topLeft(), *it, band);
}

void paintFocusRing(QPainter &p, const QRectF &rect, qreal radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(withAlpha(Theme::instance().palette().ring, 0.8), 2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    p.restore();
}

void paintCover(QPainter &p, const QRectF &box, const QImage &image, qreal radius) {
    const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - scaled.width() / 2,
                        box.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipPath(clip);
    p.drawImage(target, image);
    p.restore();
}

} // namespace uikit
