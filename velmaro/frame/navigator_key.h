#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace uikit {
class ToastHost;
}

namespace velmaro {

// The way to the main window from code without a screen of its own
// (repository callbacks, state holders): toasts and dialogs go through it.
class NavigatorKey {
public:
    // Installs the window (done once by the root component) and gives it its
    // toast area.
    void install(QWidget *window);
    QWidget *window() const { return _window; }
    uikit::ToastHost *toastHost() const;
    // Closes the topmost dialog or sheet of the window with a result.
    void pop(const QVariant &result = {});

private:
    QPointer<QWidget> _window;
};

// The program's one key, created at first use.
NavigatorKey &navigatorKey();

} // namespace velmaro
