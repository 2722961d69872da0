#include "ui_kit/feedback/toast_host.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/overlays/overlay.h"
#include "ui_kit/theme/animations.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"

#include <algorithm>
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace uikit {

namespace {

constexpr int kBlur = 14;
constexpr int kShadow = shadowMargin(kBlur);
constexpr int kEdge = 20; // from the window's edges

class QtDismissTimer : public DismissTimer {
public:
    QtDismissTimer() {
        _timer.setSingleShot(true);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            if (_fire) _fire();
        });
    }
    void start(std::chrono::milliseconds after, std::function<void()> fire) override {
        _fire = std::move(fire);
        _timer.start(after);
    }
    void stop() override {
        _timer.stop();
        _fire = nullptr;
    }

private:
    QTimer _timer;
    std::function<void()> _fire;
};

// One toast: a rounded box with a title, a description and a close cross.
class ToastBox : public QWidget {
public:
    ToastBox(const ToastContent &content, QWidget *parent) : QWidget(parent), _content(content) {
        auto *outer = new QHBoxLayout(this);
        outer->setContentsMargins(kShadow + 16, kShadow + 14, kShadow + 8, kShadow + 14);
        outer->setSpacing(8);
        auto *col = new QVBoxLayout;
        col->setSpacing(0);
        _title = new Text(content.title, TextStyle::body);
        _title->setWeight(QFont::Medium);
        _title->setWordWrap(true);
        _title->setObjectName(QStringLiteral("toastTitle"));
        _title->setVisible(!content.title.isEmpty());
        col->addWidget(_title);
        const int gap = content.title.isEmpty() ? 0 : content.descriptionGap;
        if (content.descriptionWidget) {
            col->addSpacing(gap);
            col->addWidget(content.descriptionWidget);
        } else if (!content.description.isEmpty()) {
            _description = new Text(content.description, TextStyle::small);
            _description->setWordWrap(true);
            _description->setObjectName(QStringLiteral("toastDescription"));
            if (content.selectable) _description->setSelectable(true);
            col->addSpacing(gap);
            col->addWidget(_description);
        }
        outer->addLayout(col, 1);
        auto *close =
            Button::iconOnly(QStringLiteral("x"), Button::Variant::ghost, Button::Size::iconSmall);
        close->setToolTip(QStringLiteral("Chiudi"));
        close->setFocusPolicy(Qt::NoFocus);
        close->setObjectName(QStringLiteral("toastClose"));
        outer->addWidget(close, 0, Qt::AlignTop);
        _close = close;
        const int contentW = content.descriptionWidget
                                 ? std::max(360, content.descriptionWidget->sizeHint().width() + 60)
                                 : 380;
        setFixedWidth(contentW + 2 * kShadow);
        _restyle();
        // A toast still up when the theme changes takes the new one.
        connect(&Theme::instance(), &Theme::changed, this, [this] { _restyle(); });
    }
    Button *closeButton() const { return _close; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box =
            QRectF(rect()).adjusted(kShadow + 0.5, kShadow + 0.5, -kShadow - 0.5, -kShadow - 0.5);
        paintShadow(p, box, radius(), kBlur, themeColors().shadow, {0, 4});
        p.setPen(_border.alpha() ? QPen(_border, 1) : Qt::NoPen);
        p.setBrush(_bg);
        p.drawRoundedRect(box, radius(), radius());
    }

private:
    void _restyle() {
        const Palette &p = themeColors();
        const bool destructive = _content.variant == ToastContent::Variant::destructive;
        _bg = _content.background ? *_content.background : destructive ? p.destructive : p.popover;
        _border = _content.background || destructive ? withAlpha(_bg, 0) : p.border;
        const QColor fg = destructive           ? p.destructiveForeground
                          : _content.background ? QColor(Qt::white)
                                                : p.popoverForeground;
        const bool light = !Theme::instance().isDark();
        _title->setColor(_content.titleColor                 ? *_content.titleColor
                         : _content.lightTitleColor && light ? *_content.lightTitleColor
                                                             : fg);
        // On a coloured toast the text keeps the full colour: any fading
        // takes it below a readable contrast on the red.
        if (_description)
            _description->setColor(destructive || _content.background ? fg : p.mutedForeground);
        _close->setIconColor(withAlpha(fg, 0.7));
        update();
    }

    ToastContent _content;
    QColor _bg, _border;
    Text *_title = nullptr;
    Text *_description = nullptr;
    Button *_close;
};

} // namespace

ToastHost::ToastHost(QWidget *window) : QWidget(window ? window->window() : nullptr) {
    _window = parentWidget();
    setObjectName(QStringLiteral("uikitToastHost"));
    _timer = std::make_unique<QtDismissTimer>();
    _slide = new QVariantAnimation(this);
    _slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _slideOffset = v.toReal();
        _place();
    });
    if (_window) _window->installEventFilter(this);
    QWidget::hide();
}

ToastHost::~ToastHost() {
    if (_timer) _timer->stop();
    _watchActions(false);
}

void ToastHost::_watchActions(bool on) {
    if (on == _watching || !qApp) return;
    _watching = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void ToastHost::_placeLater() {
    if (_placeQueued) return;
    _placeQueued = true;
    QTimer::singleShot(0, this, [this] {
        _placeQueued = false;
        _place();
    });
}

ToastHost *ToastHost::of(QWidget *widget) {
    if (!widget) return nullptr;
    return widget->window()->findChild<ToastHost *>(QStringLiteral("uikitToastHost"),
                                                    Qt::FindDirectChildrenOnly);
}

quint64 ToastHost::show(const ToastContent &content) {
    const bool replacing = _current != nullptr;
    if (_current) {
        const quint64 old = _currentId;
        // Later: this may run inside a click of the old toast's own button.
        _current->hide();
        _current->deleteLater();
        _current = nullptr;
        emit toastHidden(old);
    }
    auto *box = new ToastBox(content, this);
    box->installEventFilter(this);
    _current = box;
    _corner = content.corner;
    _currentId = _nextId++;
    const quint64 id = _currentId;
    connect(box->closeButton(), &QPushButton::clicked, this, [this, id] { hide(id); });
    box->show();
    _timer->stop();
    _timer->start(content.duration, [this, id] { hide(id); });

    QWidget::show();
    raise();
    _watchActions(true);
    _slide->stop();
    const int ms = replacing ? 0 : animationMs(220);
    if (ms > 0) {
        _slide->setDuration(ms);
        _slide->setStartValue(24.0);
        _slide->setEndValue(0.0);
        _slideOffset = 24;
        _slide->start();
    } else {
        _slideOffset = 0;
    }
    _place();
    emit toastShown(id);
    return id;
}

void ToastHost::hide() {
    if (!_current) return;
    const quint64 id = _currentId;
    _timer->stop();
    _current->hide();
    _current->deleteLater();
    _current = nullptr;
    _watchActions(false);
    QWidget::hide();
    emit toastHidden(id);
}

void ToastHost::hide(quint64 id) {
    if (_current && _currentId == id) hide();
}

void ToastHost::setDismissTimer(std::unique_ptr<DismissTimer> timer) {
    if (_timer) _timer->stop();
    _timer = std::move(timer);
}

void ToastHost::_place() {
    if (!_current || !_window) return;
    _current->adjustSize();
    const QSize s = _current->sizeHint().expandedTo(QSize(_current->width(), 0));
    const QSize size(_current->width(), s.height());
    resize(size);
    _current->setGeometry(QRect(QPoint(0, 0), size));
    const int left = kEdge - kShadow, right = _window->width() - size.width() - kEdge + kShadow;
    const int bottom = _window->height() - size.height() - kEdge + kShadow;
    const int top = kEdge - kShadow;
    // The corner asked for, unless it covers an action of the sheet or dialog
    // on top ("Salva" at the bottom right of every sheet): then the first
    // other corner that covers none.
    const bool wantsLeft = _corner == ToastContent::Corner::bottomLeft;
    const QPoint spots[] = {{wantsLeft ? left : right, bottom},
                            {wantsLeft ? left : right, top},
                            {wantsLeft ? right : left, bottom},
                            {wantsLeft ? right : left, top}};
    const QList<QRect> actions = _actionsOnTop();
    QPoint at = spots[0];
    for (const QPoint &spot : spots) {
        const QRect area(spot + QPoint(kShadow, kShadow), size - QSize(2 * kShadow, 2 * kShadow));
        if (std::none_of(actions.begin(), actions.end(),
                         [&](const QRect &r) { return r.intersects(area); })) {
            at = spot;
            break;
        }
    }
    move(at.x(), at.y() + int(_slideOffset));
}

QList<QRect> ToastHost::_actionsOnTop() const {
    QList<QRect> out;
    Overlay *overlay = Overlay::topmost(_window);
    if (!overlay || !overlay->isVisible()) return out;
    for (const QAbstractButton *b : overlay->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(_window))
            out << QRect(b->mapTo(_window.data(), QPoint(0, 0)), b->size());
    return out;
}

bool ToastHost::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _window && event->type() == QEvent::Resize) _place();
    if (watched == _current && event->type() == QEvent::LayoutRequest) _place();
    // While a toast is on screen, a button of the sheet on top can appear or
    // move under it (a list read again after a save, a dialog closing over
    // its sheet): look for a free corner again.
    const QEvent::Type type = event->type();
    if (_current && watched->isWidgetType() &&
        (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move)) {
        auto *w = static_cast<QWidget *>(watched);
        if ((qobject_cast<QAbstractButton *>(w) || qobject_cast<Overlay *>(w)) && w != this &&
            !isAncestorOf(w) && w->window() == _window)
            _placeLater();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace uikit
