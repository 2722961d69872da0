#include "ui_kit/controls/icon.h"

#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"

#include <QPainter>

namespace uikit {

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
