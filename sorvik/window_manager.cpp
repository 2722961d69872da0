#include "sorvik/window_manager.h"

#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <stdexcept>

namespace sorvik {

namespace {

class WidgetHost : public WindowHost {
public:
    explicit WidgetHost(QWidget *window) : _window(window) {}

    QList<Display> displays() override {
        QList<Display> out;
        for (QScreen *s : QGuiApplication::screens())
            out << _displayOf(s);
        return out;
    }
    Display primaryDisplay() override {
        QScreen *s = QGuiApplication::primaryScreen();
        if (!s) throw std::runtime_error("no primary display");
        return _displayOf(s);
    }
    void makeReady() override {
        if (!_window) return;
        if (!_window->windowFlags().testFlag(Qt::FramelessWindowHint))
            _window->setWindowFlag(Qt::FramelessWindowHint, true);
        if (_window->isFullScreen() || _window->isMaximized() || _window->isMinimized())
            _window->showNormal();
        _window->resize(windowSize);
        QScreen *screen = _window->screen() ? _window->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            _window->move(area.center() - QPoint(windowSize.width() / 2, windowSize.height() / 2));
        }
        _window->setAttribute(Qt::WA_TranslucentBackground, true);
    }
    void move(QPoint position) override {
        if (!_window) return;
        // So that full screen later applies on the display the window stands on.
        if (QScreen *target = QGuiApplication::screenAt(
                position + QPoint(windowSize.width() / 2, windowSize.height() / 2));
            target && _window->windowHandle())
            _window->windowHandle()->setScreen(target);
        _window->move(position);
    }
    void show() override {
        if (_window) _window->show();
    }
    bool isFullScreen() override { return _window && _window->isFullScreen(); }
    void setFullScreen() override {
        if (_window) _window->showFullScreen();
    }
    void maximize() override {
        if (_window) _window->showMaximized();
    }

private:
    static Display _displayOf(QScreen *s) {
        const QRect visible = s->availableGeometry();
        return {s->name(), s->geometry().size(), visible.x(), visible.y()};
    }

    QPointer<QWidget> _window;
};

// Starts the placement once the window has been shown the first time, after
// whoever showed it is done with it.
class FirstShow : public QObject {
public:
    FirstShow(QWidget *window, WindowManager *manager) : QObject(window), _manager(manager) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && !_done) {
            _done = true;
            QTimer::singleShot(0, _manager, &WindowManager::initWindowManager);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    WindowManager *_manager;
    bool _done = false;
};

} // namespace

WindowManager::WindowManager(std::unique_ptr<WindowHost> host, QObject *parent)
    : QObject(parent), _host(std::move(host)) {}

std::unique_ptr<WindowHost> WindowManager::hostOf(QWidget *window) {
    return std::make_unique<WidgetHost>(window);
}

WindowManager *WindowManager::attach(QWidget *window) {
    auto *manager = new WindowManager(hostOf(window), window);
    new FirstShow(window, manager);
    return manager;
}

void WindowManager::initWindowManager() {
    Placement placement;
    try {
        placement = placementFor(_host->displays(), _host->primaryDisplay());
        if (!placement.onSecondary) {
            _showOnPrimaryDisplay();
            return;
        }
        _host->makeReady();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Errore durante la configurazione della finestra: " +
                                    QString::fromUtf8(e.what());
        _showOnPrimaryDisplay();
        return;
    }
    _host->move(placement.position);
    _host->show();
    QTimer::singleShot(fullScreenDelayMs, this, [this] {
        if (!_host->isFullScreen()) _host->setFullScreen();
    });
}

void WindowManager::_showOnPrimaryDisplay() {
    _host->makeReady();
    _host->show();
    _host->maximize();
}

} // namespace sorvik
