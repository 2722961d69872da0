#include "ui_kit/icons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace uikit {

namespace {

QString iconPath(const QString &name) {
    return QStringLiteral(":/uikit/icons/%1.svg").arg(name);
}

const QByteArray &iconSource(const QString &name) {
    static QHash<QString, QByteArray> sources;
    auto it = sources.find(name);
    if (it == sources.end()) {
        QFile f(iconPath(name));
        QByteArray data;
        if (f.open(QIODevice::ReadOnly)) data = f.readAll();
        else qWarning() << "uikit: no icon" << name;
        it = sources.insert(name, data);
    }
    return *it;
}

} // namespace

bool hasIcon(const QString &name) { return QFile::exists(iconPath(name)); }

QPixmap iconPixmap(const QString &name, const QColor &color, int size, qreal dpr) {
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(name, color.name(QColor::HexArgb)).arg(size).arg(dpr);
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

Icon::Icon(const QString &name, int size, Role role, QWidget *parent)
    : QWidget(parent), _name(name), _size(size), _role(role) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void Icon::setName(const QString &name) {
    _name = name;
    update();
}

void Icon::setRole(Role role) {
    _role = role;
    _color.reset();
    update();
}

void Icon::setColor(const QColor &color) {
    _color = color;
    update();
}

void Icon::setIconSize(int size) {
    _size = size;
    setFixedSize(size, size);
    update();
}

QColor Icon::color() const { return _color ? *_color : Theme::instance().color(_role); }

void Icon::paintEvent(QPaintEvent *) {
    if (_name.isEmpty()) return;
    QPainter p(this);
    QColor c = color();
    if (!isEnabled()) c = withAlpha(c, c.alphaF() * 0.5);
    p.drawPixmap(rect().topLeft() + QPoint((width() - _size) / 2, (height() - _size) / 2),
                 iconPixmap(_name, c, _size, devicePixelRatioF()));
}

} // namespace uikit
