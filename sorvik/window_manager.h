#pragma once

#include "sorvik/window_placement.h"

#include <QObject>

#include <memory>

class QWidget;

namespace sorvik {

// The window operations placement needs; the program's are those of its
// top-level widget, tests hand in a recorder.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // May throw when the displays cannot be listed.
    virtual QList<Display> displays() = 0;
    virtual Display primaryDisplay() = 0;
    // Frameless, out of full screen, maximised and minimised, 800 x 600,
    // centred on its display, transparent background.
    virtual void makeReady() = 0;
    virtual void move(QPoint position) = 0;
    virtual void show() = 0;
    virtual bool isFullScreen() = 0;
    virtual void setFullScreen() = 0;
    virtual void maximize() = 0;
};

// Puts the monitor's window on the entrance display once it is first shown.
class WindowManager : public QObject {
    Q_OBJECT
public:
    explicit WindowManager(std::unique_ptr<WindowHost> host, QObject *parent = nullptr);

    // Places the window; the full-screen step follows after 100 ms.
    void initWindowManager();

    static constexpr int fullScreenDelayMs = 100;

    // The host of a real top-level widget.
    static std::unique_ptr<WindowHost> hostOf(QWidget *window);
    // Places the widget each time it is shown for the first time after the
    // runner (or a test) shows it.
    static WindowManager *attach(QWidget *window);

private:
    void _showOnPrimaryDisplay();

    std::unique_ptr<WindowHost> _host;
};

} // namespace sorvik
