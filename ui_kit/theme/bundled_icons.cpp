#include "ui_kit/theme/bundled_icons.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace uikit {

namespace {

QString iconPath(const QString &name) { return QStringLiteral(":/uikit/icons/%1.svg").arg(name); }

const QByteArray &iconSource(const QString &name) {
    static QHash<QString, QByteArray> sources;
    auto it = sources.find(name);
    if (it == sources.end()) {
        QFile f(iconPath(name));
        QByteArray data;
        if (f.open(QIODevice::ReadOnly))
            data = f.readAll();
        else
            qWarning() << "uikit: no icon" << name;
        it = sources.insert(name, data);
    }
    return *it;
}

} // namespace

bool hasIcon(const QString &name) { return QFile::exists(iconPath(name)); }

QPixmap iconPixmap(const QString &name, const QColor &color, int size, qreal dpr) {
    static QHash<QString, QPixmap> cache;
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(name, color.name(QColor::HexArgb)).arg(size).arg(dpr);
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;

    QByteArray svg = iconSource(name);
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    const int px = qRound(size * dpr);
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(color.alphaF());
        renderer.render(&p, QRectF(0, 0, px, px));
    }
    QPixmap pm = QPixmap::fromImage(image);
    pm.setDevicePixelRatio(dpr);
    cache.insert(key, pm);
    return pm;
}

QIcon icon(const QString &name, const QColor &color, int size) {
    QIcon out;
    out.addPixmap(iconPixmap(name, color, size, 1.0));
    out.addPixmap(iconPixmap(name, color, size, 2.0));
    return out;
}

} // namespace uikit
