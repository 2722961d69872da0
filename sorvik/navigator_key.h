#pragma once

#include <QPointer>
#include <QWidget>

namespace uikit {
class ToastHost;
}

namespace sorvik {

// The monitor's root window, where toasts and result dialogs go.
class NavigatorKey {
public:
    // Done once by the main screen; gives the window its toast area.
    void install(QWidget *window);
    QWidget *window() const { return _window; }
    uikit::ToastHost *toastHost() const;

private:
    QPointer<QWidget> _window;
};

// Made at first use.
NavigatorKey &navigatorKey();

} // namespace sorvik
