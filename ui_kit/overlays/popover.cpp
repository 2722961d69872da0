#include "ui_kit/overlays/popover.h"

#include "ui_kit/overlays/overlay.h"
#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace uikit {

namespace {
constexpr int kBlur = 12;
constexpr int kMargin = shadowMargin(kBlur);

QList<Popover *> &openPopovers() {
    static QList<Popover *> list;
    return list;
}
} // namespace

Popover::Popover(QWidget *anchor) : QWidget(anchor->window()), _anchor(anchor) {
    _window = anchor->window();
    hide();
    _panel = new QWidget(this);
    _body = new QVBoxLayout(_panel);
    _body->setContentsMargins(12, 12, 12, 12);
    _body->setSpacing(8);
    connect(anchor, &QObject::destroyed, this, &QObject::deleteLater);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

Popover::~Popover() {
    openPopovers().removeAll(this);
    qApp->removeEventFilter(this);
}

void Popover::setPadding(int px) { _body->setContentsMargins(px, px, px, px); }

void Popover::setPlacement(Placement p, Align a) {
    _placement = p;
    _align = a;
}

void Popover::open() {
    if (_open || !_anchor) return;
    // The anchor may have been built before it was put into its window.
    if (QWidget *win = _anchor->window(); win != _window) {
        setParent(win);
        _window = win;
    }
    _open = true;
    openPopovers().append(this);
    qApp->installEventFilter(this);
    _window->installEventFilter(this);
    reposition();
    show();
    raise();
    emit opened();
}

void Popover::close() {
    if (!_open) return;
    // Popovers opened from this one go first.
    for (Popover *child : openPopovers())
        if (child != this && child->_anchor && contains(child->_anchor)) child->close();
    _open = false;
    openPopovers().removeAll(this);
    qApp->removeEventFilter(this);
    if (_window) _window->removeEventFilter(this);
    hide();
    emit closed();
}

QRect Popover::_panelRect() const { return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin); }

void Popover::reposition() {
    if (!_anchor || !_window) return;
    _body->activate();
    QSize size = _panel->sizeHint().expandedTo(_panel->minimumSizeHint());
    if (_matchWidth) size.setWidth(std::max(size.width(), _anchor->width()));
    const QRect win = _window->rect().adjusted(8, 8, -8, -8);
    size = size.boundedTo(win.size());
    const QRect a(_anchor->mapTo(_window, QPoint(0, 0)), _anchor->size());

    auto alongX = [&] {
        switch (_align) {
        case Align::start:
            return a.left();
        case Align::center:
            return a.center().x() - size.width() / 2;
        case Align::end:
            return a.right() + 1 - size.width();
        }
        return a.left();
    };
    auto alongY = [&] {
        switch (_align) {
        case Align::start:
            return a.top();
        case Align::center:
            return a.center().y() - size.height() / 2;
        case Align::end:
            return a.bottom() + 1 - size.height();
        }
        return a.top();
    };
    QPoint pos;
    Placement p = _placement;
    // Flip to the other side when there is no room.
    if (p == Placement::below && a.bottom() + _gap + size.height() > win.bottom() &&
        a.top() - _gap - size.height() >= win.top())
        p = Placement::above;
    else if (p == Placement::above && a.top() - _gap - size.height() < win.top())
        p = Placement::below;
    else if (p == Placement::right && a.right() + _gap + size.width() > win.right())
        p = Placement::left;
    switch (p) {
    case Placement::below:
        pos = {alongX(), a.bottom() + 1 + _gap};
        break;
    case Placement::above:
        pos = {alongX(), a.top() - _gap - size.height()};
        break;
    case Placement::right:
        pos = {a.right() + 1 + _gap, alongY()};
        break;
    case Placement::left:
        pos = {a.left() - _gap - size.width(), alongY()};
        break;
    }
    pos.setX(std::clamp(pos.x(), win.left(), std::max(win.left(), win.right() - size.width())));
    pos.setY(std::clamp(pos.y(), win.top(), std::max(win.top(), win.bottom() - size.height())));

    setGeometry(QRect(pos - QPoint(kMargin, kMargin), size + QSize(2 * kMargin, 2 * kMargin)));
    _panel->setGeometry(_panelRect());
}

bool Popover::contains(const QWidget *w) const {
    if (!w) return false;
    if (w == this || isAncestorOf(w)) return true;
    for (Popover *other : openPopovers())
        if (other != this && other->_anchor &&
            (other->_anchor == this || isAncestorOf(other->_anchor)) && other->contains(w))
            return true;
    return false;
}

void Popover::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette &pal = themeColors();
    const QRectF box = QRectF(_panelRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    paintShadow(p, box, radius(), kBlur, pal.shadow, {0, 4});
    p.setPen(QPen(pal.border, 1));
    p.setBrush(pal.popover);
    p.drawRoundedRect(box, radius(), radius());
}

void Popover::leaveEvent(QEvent *e) {
    QWidget::leaveEvent(e);
    if (_closeOnLeave) close();
}

bool Popover::eventFilter(QObject *watched, QEvent *event) {
    if (!_open) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (!_closeOnOutside || !watched->isWidgetType()) break;
        auto *w = static_cast<QWidget *>(watched);
        if (w->window() != _window) break; // menus and other windows
        auto *me = static_cast<QMouseEvent *>(event);
        if (w == this && _panelRect().contains(me->position().toPoint())) break;
        if (w != this && contains(w)) break;
        if (_anchor && (w == _anchor || _anchor->isAncestorOf(w))) break; // the anchor toggles
        // A press on a part of the panel that takes no presses (a label, a
        // calendar day) travels on up to the window: it is still inside.
        if (QRect(mapToGlobal(_panelRect().topLeft()), _panelRect().size())
                .contains(me->globalPosition().toPoint()))
            break;
        close();
        // A click on a sheet's or dialog's scrim only closes the popover.
        if (qobject_cast<Overlay *>(w)) return true;
        break;
    }
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Escape && !openPopovers().isEmpty() &&
            openPopovers().last() == this) {
            close();
            return true;
        }
        break;
    }
    case QEvent::Resize:
        if (watched == _window) reposition();
        break;
    default:
        break;
    }
    return false;
}

} // namespace uikit
